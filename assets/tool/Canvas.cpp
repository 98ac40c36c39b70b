/*
 * Parses hex colours and holds the float picture that shapes and text are drawn into. Pixels are
 * stored premultiplied, four floats each, row by row from the top. Drawing and copying work on
 * that form directly, while pixel() divides the alpha out again and toRgba8() builds its bytes
 * from pixel(). Coordinates off the canvas are skipped or read as clear.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Rgba> parseColor(const std::string& text) {
    if (text.empty() || text[0] != '#') {
        return std::nullopt;
    }
    std::vector<int> digits;
    for (std::size_t i = 1; i < text.size(); ++i) {
        int d = hexDigit(text[i]);
        if (d < 0) {
            return std::nullopt;
        }
        digits.push_back(d);
    }
    std::vector<float> channels;
    if (digits.size() == 3 || digits.size() == 4) {
        // A single digit stands for itself doubled, and d * 17 does that: 8 becomes 136, which is
        // 0x88, and f becomes 255. Short and long forms of a colour therefore agree.
        for (int d : digits) channels.push_back(static_cast<float>(d * 17) / 255.f);
    } else if (digits.size() == 6 || digits.size() == 8) {
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            channels.push_back(static_cast<float>(digits[i] * 16 + digits[i + 1]) / 255.f);
        }
    } else {
        return std::nullopt;
    }
    // Three channels mean that no alpha was given, and the colour is opaque.
    Rgba colour{channels[0], channels[1], channels[2], channels.size() == 4 ? channels[3] : 1.f};
    return colour;
}

Canvas::Canvas(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0.f) {}

void Canvas::blend(int x, int y, const Rgba& colour, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0.f) {
        return;
    }
    float alpha = colour.a * std::min(coverage, 1.f);
    float* p = &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4];
    float keep = 1.f - alpha;
    p[0] = colour.r * alpha + p[0] * keep;
    p[1] = colour.g * alpha + p[1] * keep;
    p[2] = colour.b * alpha + p[2] * keep;
    p[3] = alpha + p[3] * keep;
}

void Canvas::paste(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.m_height; ++sy) {
        int ty = y + sy;
        if (ty < 0 || ty >= m_height) continue;
        for (int sx = 0; sx < source.m_width; ++sx) {
            int tx = x + sx;
            if (tx < 0 || tx >= m_width) continue;
            const float* from = &source.m_pixels[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.m_width) + static_cast<std::size_t>(sx)) * 4];
            float* to = &m_pixels[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(tx)) * 4];
            // A plain copy, not a blend: clear source pixels also erase what was here.
            std::copy(from, from + 4, to);
        }
    }
}

// Grows the rectangle ring by ring. Any pixels within `count` of it are overwritten, so the caller
// must leave that much room around each frame.
void Canvas::extrude(int x, int y, int w, int h, int count) {
    if (w <= 0 || h <= 0) return;
    auto at = [&](int px, int py) -> float* {
        return &m_pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(px)) * 4];
    };
    for (int k = 1; k <= count; ++k) {
        for (int ty = y - k; ty < y + h + k; ++ty) {
            for (int tx = x - k; tx < x + w + k; ++tx) {
                if (tx < 0 || ty < 0 || tx >= m_width || ty >= m_height) continue;
                // With x = 10, w = 4 and k = 1, tx runs from 9 to 14 and the ring's columns are 9
                // and 14.
                bool bRing = tx == x - k || tx == x + w + k - 1 || ty == y - k || ty == y + h + k - 1;
                if (!bRing) continue;
                // Clamping finds the nearest pixel inside the rectangle, so column 9 copies column
                // 10 and each corner repeats the corner pixel. Sources lie inside and targets
                // outside, so the frame itself never changes.
                int sx = std::clamp(tx, x, x + w - 1);
                int sy = std::clamp(ty, y, y + h - 1);
                if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height) continue;
                const float* from = at(sx, sy);
                std::copy(from, from + 4, at(tx, ty));
            }
        }
    }
}

Canvas::Box Canvas::opaqueBounds() const {
    int x0 = m_width, y0 = m_height, x1 = -1, y1 = -1;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // Below half a step of 8-bit alpha the pixel would be written as fully clear.
            if (m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4 + 3] < 0.5f / 255.f) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    // x1 is still -1 when no pixel counted. Otherwise both edges are inclusive, hence the + 1
    // below: a lone pixel at (5, 3) gives a box of 1 x 1.
    if (x1 < 0) return Box{};
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Canvas Canvas::cropped(const Box& box) const {
    Canvas out(box.w, box.h);
    for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x) {
            int sx = box.x + x, sy = box.y + y;
            // The result always has the size of the box; parts of it beyond this canvas stay
            // clear.
            if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height) continue;
            const float* from = &m_pixels[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(sx)) * 4];
            std::copy(from, from + 4, &out.m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(box.w) + static_cast<std::size_t>(x)) * 4]);
        }
    }
    return out;
}

Rgba Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return Rgba{0.f, 0.f, 0.f, 0.f};
    }
    const float* p = &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4];
    // Clear pixels return early because the division below would be by zero. For the rest it
    // restores the straight colour: a stored red of 0.5 at alpha 0.5 comes back as 1.
    if (p[3] <= 0.f) {
        return Rgba{0.f, 0.f, 0.f, 0.f};
    }
    return Rgba{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::vector<uint8_t> Canvas::toRgba8() const {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    auto quantise = [](float v) {
        // Rounds to the nearest step, so 0.5 becomes 128. The clamp comes first because float
        // rounding can leave a divided channel slightly above 1, which would not fit in a byte.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            Rgba c = pixel(x, y);
            uint8_t* out = &bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4];
            out[0] = quantise(c.r);
            out[1] = quantise(c.g);
            out[2] = quantise(c.b);
            out[3] = quantise(c.a);
        }
    }
    return bytes;
}

} // namespace assetgen
