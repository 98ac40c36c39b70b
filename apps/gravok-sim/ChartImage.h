// ChartImage: a small RGB canvas with rectangles, lines and a built-in pixel font, saved as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gravok::sim {

// Enough to draw a report's chart without a window or a font file: the sweep runs headless.
class ChartImage {
public:
    struct Colour {
        uint8_t r = 0, g = 0, b = 0;
    };

    ChartImage(int width, int height, Colour background);
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Everything is clipped to the canvas; y grows downwards.
    void fillRect(int x, int y, int w, int h, Colour colour);
    void line(int x0, int y0, int x1, int y1, Colour colour, int thickness = 1);
    // Digits, capital letters, blank and % . - / ( ) in a 5 x 7 font, `scale` pixels a dot.
    // Lower-case letters are drawn as capitals; other characters as blanks.
    void text(int x, int y, const std::string& text, Colour colour, int scale = 1);
    static int textWidth(const std::string& text, int scale = 1) {
        return static_cast<int>(text.size()) * 6 * scale;
    }

    // The smallest round number (1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten) that
    // is at least `value`: an axis stays close to the data and its quarters stay readable.
    static double niceCeiling(double value);

    Colour at(int x, int y) const;
    // An 8-bit RGB PNG; false when the file cannot be written.
    bool writePng(const std::string& path) const;
    std::string encodePng() const;

private:
    void dot(int x, int y, Colour colour);

    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels; // RGB rows, top first
};

} // namespace gravok::sim
