/*
 * Draws rectangles, lines and dot-matrix text into an RGB pixel buffer and writes it as a PNG
 * file, with zlib doing the compression and the checksums. Lines and text are made of filled
 * rectangles, and those of single dots, so clipping in fillRect and dot holds for all drawing, and
 * shapes may reach past the edges. There is no blending: what is drawn later replaces what was
 * there, so callers draw from back to front. Encoding only reads the buffer, so an image can be
 * written and then drawn on further.
 */
#include "ChartImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <zlib.h>

namespace gravok::sim {

namespace {

// 5 x 7 glyphs, a row a byte, the leftmost dot in bit 4.
struct Glyph {
    char c;
    uint8_t rows[7];
};

constexpr Glyph FONT[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
};

// Lower-case letters use the capital's glyph. Characters the font lacks, the space among them,
// give null, which text() turns into a gap.
const Glyph* glyphFor(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : FONT)
        if (g.c == c) return &g;
    return nullptr;
}

// PNG stores its numbers with the highest byte first, whatever the machine's own order: 1000
// becomes 00 00 03 E8.
void appendBig(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A chunk is length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, which is why those two are joined first. `type` has to have four
// characters.
void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBig(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    appendBig(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
}

} // namespace

// The smallest listed step times a power of ten that is not below the value: 37 gives 40, and 130
// gives 150. Zero and negative values, which have no logarithm to work with, give 1.
double ChartImage::niceCeiling(double value) {
    if (value <= 0) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (step * power >= value) return step * power;
    // Reached only if rounding in the logarithm makes even the step of 10 fall short.
    return 10 * power;
}

// Sizes below 1 are raised to 1, so there is at least one pixel. The buffer is sized from the
// clamped members, not the arguments, so both have to be initialised before m_pixels.
ChartImage::ChartImage(int width, int height, Colour background)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 3) {
    fillRect(0, 0, m_width, m_height, background);
}

// Dots outside the image are dropped. Pixels lie row by row, three bytes each: in an image 1000
// wide, (2, 1) starts at byte 3006.
void ChartImage::dot(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p =
        &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

// Outside the image the result is a default Colour, so callers need no bounds check of their own.
ChartImage::Colour ChartImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    const uint8_t* p =
        &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

// Clips the rectangle before the loops, so one far outside costs nothing. With x = -2 and w = 5
// the columns 0 to 2 are filled; a width or height of 0 or less draws nothing.
void ChartImage::fillRect(int x, int y, int w, int h, Colour colour) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, m_width), y1 = std::min(y + h, m_height);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            dot(i, j, colour);
}

void ChartImage::line(int x0, int y0, int x1, int y1, Colour colour, int thickness) {
    // Bresenham, with a square pen for the thickness.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    // dy is kept negative so that one error term serves both directions: adding dy pays for a step
    // in x, adding dx for one in y.
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // A pen of 3 covers one pixel to either side of the line; a pen of 2 covers the pixel itself
    // and the one before it.
    const int half = thickness / 2;
    int error = dx + dy;
    for (;;) {
        // Drawn before the end test, so both end points are included and a line of no length still
        // leaves a mark.
        fillRect(x0 - half, y0 - half, thickness, thickness, colour);
        if (x0 == x1 && y0 == y1) break;
        // Taken once for both tests, so that a step in x does not influence the decision about y.
        // When both hold, the line moves diagonally.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// (x, y) is the top left corner. Each character takes 6 x scale pixels, five dots and a gap, so at
// scale 2 the next one starts 12 further on. The place comes from the index, so a character
// without a glyph still keeps its room.
void ChartImage::text(int x, int y, const std::string& text, Colour colour, int scale) {
    for (size_t n = 0; n < text.size(); ++n) {
        const Glyph* glyph = glyphFor(text[n]);
        if (!glyph) continue;
        const int left = x + static_cast<int>(n) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (glyph->rows[row] & (0x10 >> column))
                    fillRect(left + column * scale, y + row * scale, scale, scale, colour);
    }
}

// Returns the whole file as bytes, or an empty string if compression fails. Each image row goes in
// with a leading filter byte, hence width x 3 + 1 bytes a row.
std::string ChartImage::encodePng() const {
    std::string raw;
    raw.reserve(static_cast<size_t>(m_height) * (static_cast<size_t>(m_width) * 3 + 1));
    for (int y = 0; y < m_height; ++y) {
        raw.push_back('\0'); // no filter
        raw.append(reinterpret_cast<const char*>(
                       &m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) * 3]),
                   static_cast<size_t>(m_width) * 3);
    }
    // compressBound gives the worst case, so the output has room even for data that does not
    // shrink. compress2 then replaces packedSize with the real length.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    // Without this the unused rest of the buffer would end up in the IDAT chunk and its length.
    packed.resize(packedSize);

    // The lengths are given here and for the header bytes below because a plain C string would end
    // at the first zero byte, which the header contains.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBig(header, static_cast<uint32_t>(m_width));
    appendBig(header, static_cast<uint32_t>(m_height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    // The order is part of the format: IHDR first, IEND last and empty.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

// Encodes before opening the file, so a failed encoding leaves an existing file as it was.
bool ChartImage::writePng(const std::string& path) const {
    const std::string png = encodePng();
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

} // namespace gravok::sim
