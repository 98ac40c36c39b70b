/*
 * Turns JSON shape descriptions into canvas pixels. A picture is drawn through drawShape, which
 * reduces a geometric shape to a distance function (negative inside, measured in pixels) and a
 * bounding box; one shared loop then turns distance into coverage and blends the fill first and
 * the outline over it. Text leaves that path early: it is rendered to one mask per line, shrunk to
 * fit and blended outline first. A picture without shapes or caption gets a tile built as JSON, so
 * it passes through the same parsing and drawing. Bad geometry is reported and the shape skipped,
 * while a bad colour is reported and the shape still drawn with what is left.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace assetgen {

namespace {

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distance to a rounded rectangle given by its centre and half sizes. With hw 10, hh 5 and
// r 2, a point 12 to the right of the centre has qx 4 and qy -3, so the result is 4 - 2 = 2 pixels
// outside.
float sdRoundRect(float px, float py, float cx, float cy, float hw, float hh, float r) {
    // A radius above the shorter half side would make the corners overlap, so it stops there and
    // the short sides become half circles.
    r = std::min({r, hw, hh});
    float qx = std::fabs(px - cx) - hw + r;
    float qy = std::fabs(py - cy) - hh + r;
    // The first term measures points beyond the inner rectangle, the second points within it; at
    // least one of them is zero.
    return length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

float sdEllipse(float px, float py, float cx, float cy, float rx, float ry) {
    float x = (px - cx);
    float y = (py - cy);
    // Nearly equal radii take the exact circle distance instead of the estimate below.
    if (std::fabs(rx - ry) < 1e-3f) {
        return length(x, y) - rx;
    }
    // A first-order distance estimate: good to a fraction of a pixel near the edge, which is
    // all antialiasing and outlines need.
    float k0 = length(x / rx, y / ry);
    float k1 = length(x / (rx * rx), y / (ry * ry));
    // At the centre both k0 and k1 are zero and the division below would give NaN; the shorter
    // radius is the true depth there.
    if (k1 <= 1e-6f) {
        return -std::min(rx, ry);
    }
    // With radii 20 and 10, a point 22 to the right of the centre has k0 1.1 and k1 0.055, which
    // gives 1.1 * 0.1 / 0.055 = 2 pixels outside.
    return k0 * (k0 - 1.f) / k1;
}

// Unsigned distance to a segment; the caller subtracts half the line width to give it thickness.
float sdSegment(float px, float py, float ax, float ay, float bx, float by) {
    float pax = px - ax;
    float pay = py - ay;
    float bax = bx - ax;
    float bay = by - ay;
    float lenSq = bax * bax + bay * bay;
    // Position of the nearest point along the segment, held between its ends. From (0,0) to
    // (10,0), the point (13,4) gives 1.3, clamped to 1, and so a distance of 5 from the end. A
    // segment of zero length is treated as a point.
    float h = lenSq > 0.f ? clamp01((pax * bax + pay * bay) / lenSq) : 0.f;
    return length(pax - bax * h, pay - bay * h);
}

// Signed distance to a closed polygon. It needs a non-empty list, since it reads v[0] and size() -
// 1; drawShape demands three corners before calling it. Squared distances are compared and the
// root is taken once at the end.
float sdPolygon(float px, float py, const std::vector<Vec2f>& v) {
    float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
    float sign = 1.f;
    // j trails i by one and starts at the last corner, so the closing edge is included.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        float ex = v[j].x - v[i].x;
        float ey = v[j].y - v[i].y;
        float wx = px - v[i].x;
        float wy = py - v[i].y;
        // The lower limit on the divisor keeps a repeated corner, an edge of zero length, from
        // dividing by zero.
        float h = clamp01((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f));
        float bx = wx - ex * h;
        float by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        bool c1 = py >= v[i].y;
        bool c2 = py < v[j].y;
        bool c3 = ex * wy > ey * wx;
        // Each edge crossed by a horizontal ray from the point flips the sign, so an odd count
        // means inside and self-overlapping areas become holes. Pairing >= with < counts a corner
        // that lies exactly on the ray once, not twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            sign = -sign;
        }
    }
    return sign * std::sqrt(d);
}

// Smallest and largest corner of a shape in canvas pixels; it limits the pixel loop and sets the
// span of a gradient.
struct Bounds {
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
};

// A fill is a plain colour or a gradient over the shape's bounds.
struct Paint {
    // Evenly spaced colours along the gradient; must not be empty, because at() reads the front
    // one.
    std::vector<Rgba> stops;
    enum class Kind { Solid, Vertical, Horizontal, Radial } kind = Kind::Solid;

    Rgba at(float px, float py, const Bounds& b) const {
        if (stops.size() == 1 || kind == Kind::Solid) {
            return stops.front();
        }
        float t = 0.f;
        // At least one pixel, so a shape without width or height cannot divide by zero.
        float w = std::max(b.x1 - b.x0, 1.f);
        float h = std::max(b.y1 - b.y0, 1.f);
        switch (kind) {
        case Kind::Vertical: t = (py - b.y0) / h; break;
        case Kind::Horizontal: t = (px - b.x0) / w; break;
        // Reaches 1 at the middle of the sides; the corners lie beyond that and are clamped to the
        // last colour.
        case Kind::Radial: t = length((px - (b.x0 + b.x1) / 2) / (w / 2), (py - (b.y0 + b.y1) / 2) / (h / 2)); break;
        case Kind::Solid: break;
        }
        // Scales to stop positions: with three stops, 0.75 becomes 1.5, halfway between the second
        // and third colours.
        t = clamp01(t) * static_cast<float>(stops.size() - 1);
        // At the very end t equals the last index; capping i one lower keeps stops[i + 1] in range
        // and lets f reach 1.
        auto i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
        float f = t - static_cast<float>(i);
        const Rgba& a = stops[i];
        const Rgba& c = stops[i + 1];
        return Rgba{a.r + (c.r - a.r) * f, a.g + (c.g - a.g) * f, a.b + (c.b - a.b) * f, a.a + (c.a - a.a) * f};
    }
};

// A missing key returns nothing silently, while a value that is not a valid colour also reports an
// error. Callers see the same empty result and apply their own default.
std::optional<Rgba> readColor(const Fields& fields, const char* key) {
    const nlohmann::json* value = fields.find(key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_string()) {
        if (auto colour = parseColor(value->get<std::string>())) {
            return colour;
        }
    }
    fields.error(std::string("\"") + key + "\" must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return std::nullopt;
}

// A gradient takes precedence over "fill"; if the gradient is broken, "fill" is not tried.
std::optional<Paint> readPaint(const Fields& shape) {
    if (shape.has("gradient")) {
        Fields gradient = shape.child("gradient");
        Paint paint;
        const nlohmann::json* colors = gradient.find("colors");
        if (colors && colors->is_array()) {
            for (const auto& c : *colors) {
                auto colour = c.is_string() ? parseColor(c.get<std::string>()) : std::nullopt;
                if (!colour) {
                    gradient.error("\"colors\" must hold colours \"#rrggbb\"");
                    return std::nullopt;
                }
                paint.stops.push_back(*colour);
            }
        }
        // Also catches a missing or non-array "colors", and guarantees the two stops that
        // Paint::at interpolates between.
        if (paint.stops.size() < 2) {
            gradient.error("\"colors\" needs at least two colours");
            return std::nullopt;
        }
        std::string direction = gradient.string("direction", "vertical");
        if (direction == "vertical") paint.kind = Paint::Kind::Vertical;
        else if (direction == "horizontal") paint.kind = Paint::Kind::Horizontal;
        else if (direction == "radial") paint.kind = Paint::Kind::Radial;
        else {
            gradient.error("\"direction\" must be vertical, horizontal or radial");
            return std::nullopt;
        }
        return paint;
    }
    if (auto colour = readColor(shape, "fill")) {
        return Paint{{*colour}, Paint::Kind::Solid};
    }
    return std::nullopt;
}

constexpr int MAX_TEXT_SIZE = 512;
constexpr float MAX_TEXT_OUTLINE = 16.f;

// Depends on nothing but the bytes of the name, unlike std::hash, whose result may differ between
// library implementations. The unsigned loop variable keeps bytes above 127 from being
// sign-extended, and the multiplication wraps by definition.
uint64_t hashName(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

std::string replaceIndex(std::string text, int index) {
    const std::string token = "{i}";
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        std::string value = std::to_string(index);
        text.replace(at, token.size(), value);
        // Continues after the inserted digits: with index 7, "f{i}_{i}" becomes "f7_7".
        at += value.size();
    }
    return text;
}

} // namespace

Rgba Painter::colorForName(const std::string& name) {
    // Hue from the hash, fixed saturation and value: bright enough for a dark outline and
    // white caption to read on it.
    float hue = static_cast<float>(hashName(name) % 360) / 60.f;
    // Chroma is value 0.75 times saturation 0.6, or 0.45; with m at 0.3, the channels end up
    // between 0.3 and 0.75.
    float c = 0.75f * 0.6f;
    // The middle channel rises and falls within each pair of sectors. For a hue of 90 degrees, hue
    // is 1.5 and x is 0.225, giving red 0.525, green 0.75 and blue 0.3.
    float x = c * (1.f - std::fabs(std::fmod(hue, 2.f) - 1.f));
    float m = 0.75f - c;
    float r = 0, g = 0, b = 0;
    // One case per 60-degree sector; hue stays below 6, so default is the sixth.
    switch (static_cast<int>(hue)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    return Rgba{r + m, g + m, b + m, 1.f};
}

// Works in two stages: the branch for the kind sets sdf and bounds, then the common code below
// picks the paint and fills pixels. shift moves positions but not sizes, and index matters to text
// alone.
void Painter::drawShape(const Fields& shape, Vec2f shift, int index) {
    std::string kind = shape.string("shape", "rect");
    auto W = static_cast<float>(m_canvas.width());
    auto H = static_cast<float>(m_canvas.height());
    float opacity = std::clamp(shape.number("opacity", 1.f), 0.f, 1.f);

    if (kind == "text") {
        TextStyle style;
        style.font = shape.string("font", "latin");
        style.size = shape.integer("size", std::max(8, static_cast<int>(H * 0.4f)));
        style.color = readColor(shape, "color").value_or(style.color);
        // The width is read just when an outline colour is present; otherwise the style keeps its
        // width of 0 and no outline is drawn.
        if (auto outline = readColor(shape, "outline")) {
            style.outline = *outline;
            style.outlineWidth = shape.number("outlineWidth", 2.f);
        }
        style.maxWidth = shape.number("maxWidth", W - 4.f);
        style.color.a *= opacity;
        style.outline.a *= opacity;
        Vec2f at = shape.vec2("at").value_or(Vec2f{W / 2, H / 2});
        drawText(replaceIndex(shape.requiredString("text"), index), Vec2f{at.x + shift.x, at.y + shift.y}, style);
        return;
    }

    std::function<float(float, float)> sdf;
    Bounds bounds;
    // Both names draw the same rectangle; the colours depend on the "gradient" field, not on the
    // kind.
    if (kind == "rect" || kind == "gradient") {
        Vec2f at = shape.vec2("at").value_or(Vec2f{0.f, 0.f});
        // Without a size, the rectangle reaches from "at" to the far corner of the canvas, before
        // shift is applied.
        Vec2f size = shape.vec2("size").value_or(Vec2f{W - at.x, H - at.y});
        float radius = shape.number("radius", 0.f);
        float cx = at.x + shift.x + size.x / 2;
        float cy = at.y + shift.y + size.y / 2;
        float hw = size.x / 2;
        float hh = size.y / 2;
        // Captured by value, as these locals are gone by the time the pixel loop calls sdf.
        sdf = [=](float px, float py) { return sdRoundRect(px, py, cx, cy, hw, hh, radius); };
        bounds = {cx - hw, cy - hh, cx + hw, cy + hh};
    } else if (kind == "ellipse" || kind == "circle") {
        Vec2f centre = shape.vec2("center").value_or(Vec2f{W / 2, H / 2});
        Vec2f radius{W / 2, H / 2};
        if (const nlohmann::json* r = shape.find("radius")) {
            // One number sets both radii, a pair sets them separately; a circle given a pair is
            // therefore drawn as an ellipse.
            if (r->is_number()) {
                radius = Vec2f{r->get<float>(), r->get<float>()};
            } else if (auto pair = shape.vec2("radius")) {
                radius = *pair;
            }
        } else if (kind == "circle") {
            radius.x = radius.y = std::min(radius.x, radius.y);
        }
        // sdEllipse divides by the radii, so zero must not get through.
        if (radius.x <= 0.f || radius.y <= 0.f) {
            shape.error("\"radius\" must be positive");
            return;
        }
        float cx = centre.x + shift.x;
        float cy = centre.y + shift.y;
        sdf = [=](float px, float py) { return sdEllipse(px, py, cx, cy, radius.x, radius.y); };
        bounds = {cx - radius.x, cy - radius.y, cx + radius.x, cy + radius.y};
    } else if (kind == "polygon") {
        std::vector<Vec2f> points;
        const nlohmann::json* list = shape.find("points");
        if (list && list->is_array()) {
            for (const auto& p : *list) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
                    // One malformed corner discards the list, so the count check below reports it
                    // instead of drawing a partial polygon.
                    points.clear();
                    break;
                }
                points.push_back(Vec2f{p[0].get<float>() + shift.x, p[1].get<float>() + shift.y});
            }
        }
        if (points.size() < 3) {
            shape.error("\"points\" must list at least three [x, y] corners");
            return;
        }
        bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
        for (const Vec2f& p : points) {
            bounds = {std::min(bounds.x0, p.x), std::min(bounds.y0, p.y), std::max(bounds.x1, p.x), std::max(bounds.y1, p.y)};
        }
        sdf = [points](float px, float py) { return sdPolygon(px, py, points); };
    } else if (kind == "line") {
        Vec2f from = shape.vec2("from").value_or(Vec2f{0.f, 0.f});
        Vec2f to = shape.vec2("to").value_or(Vec2f{W, H});
        float half = shape.number("width", 2.f) / 2;
        float ax = from.x + shift.x, ay = from.y + shift.y, bx = to.x + shift.x, by = to.y + shift.y;
        // Subtracting half the width turns the bare segment into a stroke with round ends.
        sdf = [=](float px, float py) { return sdSegment(px, py, ax, ay, bx, by) - half; };
        bounds = {std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half, std::max(ay, by) + half};
    } else {
        shape.error("unknown shape \"" + kind + "\" (rect, gradient, ellipse, circle, polygon, line, text)");
        return;
    }

    std::optional<Paint> fill = readPaint(shape);
    // A line may name its paint "color" instead of "fill", with white as the last resort.
    if (kind == "line" && !fill) {
        fill = Paint{{readColor(shape, "color").value_or(Rgba{1.f, 1.f, 1.f, 1.f})}, Paint::Kind::Solid};
    }
    std::optional<Rgba> outline = readColor(shape, "outline");
    float outlineWidth = outline ? std::clamp(shape.number("outlineWidth", 2.f), 0.f, 1000.f) : 0.f;
    // Nothing usable to paint with, perhaps because a colour failed to parse: white keeps the
    // shape visible.
    if (!fill && !outline) {
        fill = Paint{{Rgba{1.f, 1.f, 1.f, 1.f}}, Paint::Kind::Solid};
    }

    // Clamp in float first: a shape far off the picture must not overflow the conversion.
    auto column = [&](float v) { return static_cast<int>(std::clamp(v, -2.f, W + 2.f)); };
    auto row = [&](float v) { return static_cast<int>(std::clamp(v, -2.f, H + 2.f)); };
    // One pixel of margin holds the antialiased edge, then the range is cut to the canvas. For a
    // shape wholly outside, the start passes the end and the loop does not run.
    int x0 = std::max(0, column(std::floor(bounds.x0)) - 1);
    int y0 = std::max(0, row(std::floor(bounds.y0)) - 1);
    int x1 = std::min(m_canvas.width() - 1, column(std::ceil(bounds.x1)) + 1);
    int y1 = std::min(m_canvas.height() - 1, row(std::ceil(bounds.y1)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Distances are sampled at the pixel centre, hence the half.
            float px = static_cast<float>(x) + 0.5f;
            float py = static_cast<float>(y) + 0.5f;
            float d = sdf(px, py);
            // Coverage falls from 1 at half a pixel inside to 0 at half a pixel outside; exactly
            // on the edge it is 0.5.
            float inside = clamp01(0.5f - d);
            if (inside <= 0.f) continue;
            if (fill) {
                Rgba c = fill->at(px, py, bounds);
                c.a *= opacity;
                m_canvas.blend(x, y, c, inside);
            }
            if (outline && outlineWidth > 0.f) {
                // Coverage of the shape minus that of the shape shrunk by outlineWidth, so the
                // outline lies within the edge and bounds need no extra room. With width 2, a
                // depth of 1 gives 1 - 0 and is outlined; a depth of 3 gives 1 - 1 and is not.
                float band = inside - clamp01(0.5f - (d + outlineWidth));
                Rgba c = *outline;
                c.a *= opacity;
                m_canvas.blend(x, y, c, band);
            }
        }
    }
}

void Painter::drawText(const std::string& text, Vec2f centre, const TextStyle& style) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits at line breaks but always stores the final piece, so even empty text yields one line
    // and blockHeight is never built from zero lines.
    for (std::size_t at = text.find('\n'); ; at = text.find('\n', start)) {
        lines.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    // Text bigger than any picture, or an outline thicker than a glyph, is a typo; keeping them
    // in range keeps the glyph masks small.
    int size = std::clamp(style.size, 4, MAX_TEXT_SIZE);
    TextStyle clamped = style;
    clamped.outlineWidth = std::clamp(style.outlineWidth, 0.f, MAX_TEXT_OUTLINE);
    const TextStyle& s = clamped;
    auto renderAll = [&](int px) {
        std::vector<CoverageMask> masks;
        for (const std::string& line : lines) {
            masks.push_back(m_text.renderLine(line, s.font, px));
        }
        return masks;
    };
    std::vector<CoverageMask> masks = renderAll(size);
    // The outline grows the text on both sides, so its width counts twice.
    auto widest = [&]() {
        int w = 0;
        for (const CoverageMask& m : masks) w = std::max(w, m.width);
        return static_cast<float>(w) + 2.f * s.outlineWidth;
    };
    // Hinting keeps glyph widths from scaling exactly with the size, so shrink until it fits.
    while (s.maxWidth > 0.f && widest() > s.maxWidth && size > 6) {
        // Scales by the overshoot: size 40 measuring 160 against a limit of 100 gives 25. Taking
        // at least one off guarantees progress, and the floor of 6 ends the loop even if the text
        // is still too wide.
        int smaller = static_cast<int>(static_cast<float>(size) * s.maxWidth / widest());
        size = std::max(6, std::min(smaller, size - 1));
        masks = renderAll(size);
    }
    // Read after the shrinking, as the metrics must match the size the masks were rendered at.
    FontMetrics metrics = m_text.metrics(s.font, size);
    int lineHeight = std::max(metrics.lineHeight, size);
    float blockHeight = static_cast<float>(lineHeight * static_cast<int>(lines.size()));
    // Centre on the cap height rather than the line box so one-line captions sit visually
    // centred on buttons.
    float capCentre = static_cast<float>(metrics.ascender + metrics.descender) / 2.f;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const CoverageMask& mask = masks[i];
        // Spreads the lines evenly around the centre: with two lines of height 20 around y 50,
        // their middles are 40 and 60. capCentre then moves from the middle down to the baseline.
        float baselineY = centre.y - blockHeight / 2.f + static_cast<float>(lineHeight) * (static_cast<float>(i) + 0.5f) + capCentre;
        int left = static_cast<int>(std::lround(centre.x - static_cast<float>(mask.width) / 2.f));
        // mask.baseline is the baseline's row within the mask, so subtracting it gives the top
        // row.
        int top = static_cast<int>(std::lround(baselineY)) - mask.baseline;
        if (s.outlineWidth > 0.f) {
            CoverageMask grown = mask.dilated(s.outlineWidth);
            // The grown mask is larger on both sides; moving it left and up by half the gain keeps
            // it centred behind the glyphs, which are blended afterwards.
            int r = (grown.width - mask.width) / 2;
            for (int y = 0; y < grown.height; ++y)
                for (int x = 0; x < grown.width; ++x)
                    m_canvas.blend(left - r + x, top - r + y, s.outline, grown.at(x, y));
        }
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                m_canvas.blend(left + x, top + y, s.color, mask.at(x, y));
    }
}

void Painter::drawPicture(const Fields& picture, const std::string& name, int index) {
    Vec2f step = picture.vec2("step").value_or(Vec2f{0.f, 0.f});
    // A step of [4, 0] puts frame 3 twelve pixels to the right of frame 0.
    Vec2f shift{step.x * static_cast<float>(index), step.y * static_cast<float>(index)};
    const nlohmann::json* draw = picture.find("draw");
    bool bHasCaption = picture.has("caption");
    if (!draw && !bHasCaption) {
        auto W = static_cast<float>(m_canvas.width());
        auto H = static_cast<float>(m_canvas.height());
        Rgba base = colorForName(name);
        nlohmann::json tile = {{"shape", "rect"},
                               {"radius", std::min(W, H) * 0.15f},
                               {"gradient", {{"colors", nlohmann::json::array()}}},
                               {"outline", "#202020"},
                               {"outlineWidth", std::max(1.f, std::min(W, H) / 24.f)}};
        // Drops alpha and expects channels from 0 to 1; a larger value would need a third hex
        // digit and break the colour string. 0.75 becomes 191, written "bf".
        auto hex = [](const Rgba& c) {
            char buffer[10];
            std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255));
            return std::string(buffer);
        };
        tile["gradient"]["colors"].push_back(hex(Rgba{std::min(base.r * 1.25f, 1.f), std::min(base.g * 1.25f, 1.f), std::min(base.b * 1.25f, 1.f), 1.f}));
        tile["gradient"]["colors"].push_back(hex(Rgba{base.r * 0.7f, base.g * 0.7f, base.b * 0.7f, 1.f}));
        drawShape(Fields(tile, picture.where(), picture.context(), picture.report()), Vec2f{}, index);
        // Drops the extension; without a dot, rfind returns npos and substr keeps the whole name.
        std::string stem = name.substr(0, name.rfind('.'));
        TextStyle style;
        style.size = std::max(8, static_cast<int>(H * 0.3f));
        style.outlineWidth = 1.5f;
        style.maxWidth = W - 4.f;
        drawText(stem, Vec2f{W / 2, H / 2}, style);
        return;
    }
    if (draw) {
        // A malformed list is reported, but the caption below is still drawn.
        if (!draw->is_array()) {
            picture.error("\"draw\" must be an array of shapes");
        } else {
            for (std::size_t i = 0; i < draw->size(); ++i) {
                drawShape(Fields((*draw)[i], picture.where(), picture.context() + ".draw[" + std::to_string(i) + "]", picture.report()), shift, index);
            }
        }
    }
    if (bHasCaption) {
        Fields caption = picture.child("caption");
        // A copy, so the fields added here do not alter the manifest's own JSON.
        nlohmann::json text = caption.json();
        text["shape"] = "text";
        if (!text.contains("outline")) {
            text["outline"] = "#000000c0";
        }
        // Drawn after the shapes so that the caption lies on top, with the same frame shift.
        drawShape(Fields(text, picture.where(), caption.context(), picture.report()), shift, index);
    }
}

} // namespace assetgen
