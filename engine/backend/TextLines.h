// TextLines: how a text rasteriser cuts UTF-8 text into the lines it draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class TextLines {
public:
    // Returns a string's width in pixels in the face being drawn.
    using Measure = std::function<float(const std::string&)>;

    // '\n' always breaks; with a width > 0, lines also break at spaces and beside CJK
    // characters to fit, and a word wider than the box breaks between characters. Trailing
    // blanks are dropped from every line.
    static std::vector<std::string> layout(const std::string& text, float width, const Measure& measure);

    // Length of the UTF-8 sequence at `i` and its code point; a stray or cut byte counts as one
    // character (U+FFFD) so that bad input still advances.
    static size_t nextCodePoint(const std::string& s, size_t i, uint32_t& codePoint);
};

} // namespace engine
