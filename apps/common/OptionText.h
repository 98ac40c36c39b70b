#pragma once
// What the programs' option readers share: "--name=value" split in two, a value taken from the
// next argument, a whole number read within bounds.
#include <charconv>
#include <string>
#include <vector>

namespace gravok::app {

// "--name=value" becomes arg "--name" and its value; anything else is left as it is (false).
inline bool splitInlineValue(std::string& arg, std::string& value) {
    if (arg.rfind("--", 0) != 0) return false;
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return false;
    value = arg.substr(eq + 1);
    arg.resize(eq);
    return true;
}

// The value of option `arg` at `i`: the inline one, else the next argument (`i` moves past it).
inline bool takeOptionValue(const std::vector<std::string>& arguments, size_t& i, bool hasInlineValue,
                            const std::string& arg, std::string& value, std::string& error) {
    if (hasInlineValue) return true;
    if (i + 1 >= arguments.size()) {
        error = arg + " needs a value";
        return false;
    }
    value = arguments[++i];
    return true;
}

// The whole text as a number from low to high.
template <class T>
bool parseWholeNumber(const std::string& text, T low, T high, T& out) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

} // namespace gravok::app
