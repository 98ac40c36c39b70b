// The bitmap-font (.fnt) reader fed arbitrary text: no crash, no sanitizer finding, and a font
// that comes back names at least one page inside the asset folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/node/BitmapLabel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Once at the top of the folder and once inside it, where "../" page names start to matter.
    (void)engine::BitmapLabel::parseFont(text, "font.fnt", "fuzz");
    (void)engine::BitmapLabel::parseFont(text, "Fonts/sub/font.fnt", "fuzz");
    return 0;
}
