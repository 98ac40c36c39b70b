// Draws a manifest's placeholder description (shapes, gradients, outlines, captions) into a canvas.
#pragma once

#include "Canvas.h"
#include "Fields.h"
#include "TextRenderer.h"

#include <string>

namespace assetgen {

struct TextStyle {
    std::string font = "latin";
    int size = 16;
    Rgba color{1.f, 1.f, 1.f, 1.f};
    Rgba outline{0.f, 0.f, 0.f, 0.85f};
    float outlineWidth = 0.f;
    float maxWidth = 0.f; // shrink the text to this width when it is wider; 0 = no limit
};

class Painter {
public:
    Painter(Canvas& canvas, TextRenderer& text) : m_canvas(canvas), m_text(text) {}

    // Draws `picture`'s "draw" list and its "caption"; a picture with neither gets the default
    // look: a rounded tile in a colour of its own name, captioned with that name.
    // `index` replaces "{i}" in texts and scales "step" (the per-frame shift of a sequence).
    void drawPicture(const Fields& picture, const std::string& name, int index);

    void drawShape(const Fields& shape, Vec2f shift, int index);
    // Centres the text on `centre` (y down); "\n" starts a new line.
    void drawText(const std::string& text, Vec2f centre, const TextStyle& style);

    // A pleasant, stable colour for a name, so undescribed frames stay told apart.
    static Rgba colorForName(const std::string& name);

private:
    Canvas& m_canvas;
    TextRenderer& m_text;
};

} // namespace assetgen
