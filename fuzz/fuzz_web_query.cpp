// The web page's address fed arbitrary bytes. The page reads its query string in JavaScript
// (index.html): every key of lower-case letters and dashes becomes "--key" or "--key=value",
// and the C++ side reads those with the desktop's option reader, playing with the defaults when
// they cannot be read. This target does what the page does to the query string (URL decoding,
// '+' as a space, the key filter) and then what the web program does with the arguments.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AppOptions.h"
#include "SandboxStore.h"

using gravok::app::AppOptions;
using gravok::app::AppOptionsParser;

namespace {

// URLSearchParams' decoding of one name or value: '+' is a space, %XX a byte, a lone % itself.
std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (unsigned byte = 0; text[i] == '%' && i + 2 < text.size() &&
                                      std::from_chars(&text[i + 1], &text[i + 3], byte, 16).ptr == &text[i + 3]) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool pageKey(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string query(reinterpret_cast<const char*>(data), size);
    if (!query.empty() && query.front() == '?') query.erase(0, 1);
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        const std::string key = decode(pair.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : decode(pair.substr(equals + 1));
        if (pageKey(key)) arguments.push_back(value.empty() ? "--" + key : "--" + key + "=" + value);
    }

    AppOptions options;
    std::string error;
    if (!AppOptionsParser::parse(AppOptionsParser::Program::Desktop, arguments, options, error)) {
        if (error.empty()) __builtin_trap();
        options = AppOptions{};
    }
    // The page always gets a store to answer its purchases.
    if (!SandboxStore::parseOption("--store=" + options.store)) __builtin_trap();
    if (options.menuTab < -1 || options.menuTab > 5) __builtin_trap();
    if (!(options.autoplay == -1.0 || (options.autoplay >= 0.0 && options.autoplay <= 1.0))) __builtin_trap();
    return 0;
}
