/*
 * Estimates the size of a text from its line count and its longest line, without loading a font or
 * producing pixels.
 */
#include "engine/backend/NullBackends.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool NullFontRasterizer::render(const TextRequest& request, Image& out) {
    int lines = 1, column = 0, widest = 0;
    for (unsigned char c : request.text) {
        if (c == '\n') {
            ++lines;
            column = 0;
        } else if ((c & 0xC0) != 0x80) {  // count code points, not continuation bytes
            widest = std::max(widest, ++column);
        }
    }
    const float lineHeight = std::ceil(request.fontSize * 1.2f);
    out = Image{};
    // Width and height are decided separately, a positive requested dimension winning over the
    // estimate. At font size 16, "ab\ncde" gives ceil(3 * 16 * 0.6) = 29 wide and 2 * 20 = 40
    // high; empty text is still 1 wide.
    out.width = request.dimensions.width > 0 ? static_cast<int>(request.dimensions.width)
                                             : std::max(1, static_cast<int>(std::ceil(widest * request.fontSize * 0.6f)));
    out.height = request.dimensions.height > 0 ? static_cast<int>(request.dimensions.height)
                                               : static_cast<int>(lines * lineHeight);
    return true;
}

} // namespace engine
