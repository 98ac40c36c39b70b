// An RGBA picture in premultiplied float colour that placeholder shapes and text are drawn into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// Straight (not premultiplied) colour, components 0..1.
struct Rgba {
    float r = 0.f;
    float g = 0.f;
    float b = 0.f;
    float a = 1.f;
};

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa"; empty when the text is none of these.
std::optional<Rgba> parseColor(const std::string& text);

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Lays `colour` over pixel (x, y) with the given coverage (0..1); outside pixels are ignored.
    void blend(int x, int y, const Rgba& colour, float coverage);
    // Copies `source` into this canvas at (x, y), replacing what is there (sheet packing).
    void paste(const Canvas& source, int x, int y);
    // Repeats the border pixels of the w x h rectangle at (x, y) `count` pixels outwards, so
    // that filtering at a frame's edge samples the frame rather than the empty gap beside it.
    void extrude(int x, int y, int w, int h, int count);
    Rgba pixel(int x, int y) const;

    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // The smallest box holding every pixel with any alpha; empty (w = h = 0) when none has.
    Box opaqueBounds() const;
    Canvas cropped(const Box& box) const;

    // 8-bit straight-alpha RGBA rows, top row first, as PNG stores them.
    std::vector<uint8_t> toRgba8() const;

private:
    int m_width;
    int m_height;
    std::vector<float> m_pixels; // premultiplied r, g, b, a
};

} // namespace assetgen
