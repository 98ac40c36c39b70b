/*
 * Turns a text request into a texture and shows it through the Sprite base. Initialisation and the
 * setters share one path: they store their value in m_request, which is the rasteriser's whole
 * input, and then call rasterize(), which replaces the texture and the sprite's rectangle. Setters
 * return early on an unchanged value, because each pass renders the full text again. The font path
 * is resolved when the font name is set, so later passes reuse the stored path.
 */
#include "engine/node/Label.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new Label();
    if (label->initWithText(text, fontFile, fontSize, dimensions, hAlign, vAlign)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool Label::initWithText(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                         TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Sprite::init()) return false;
    m_request.text = text;
    // A size of zero or less becomes 20 here, whereas setFontSize() ignores such a value and keeps
    // the current size.
    m_request.fontSize = fontSize > 0.f ? fontSize : 20.f;
    m_request.dimensions = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    m_request.hAlign = hAlign;
    m_request.vAlign = vAlign;
    m_fontFile = fontFile;
    m_request.fontPath = fontFile.empty() ? std::string() : Files::getInstance().fullPathForFilename(fontFile);
    if (!fontFile.empty() && m_request.fontPath.empty())
        logWarning("label: font " + fontFile + " not found, using the default face");
    rasterize();
    return true;
}

void Label::rasterize() {
    // Counts attempts, not textures: the pass made by initWithText() is the first, and one that
    // ends without a texture counts too.
    ++m_rasterCount;
    FrameTrace::Scope scope("text", FrameTrace::isOn() ? FrameTrace::shortened(m_request.text) : std::string_view());
    Image image;
    Texture* texture = nullptr;
    // Empty text skips the rasteriser. An empty text, a failed render and an invalid image all
    // leave texture null and end in the branch that shows nothing.
    if (!m_request.text.empty() && Engine::get().fontRasterizer().render(m_request, image) && image.valid())
        texture = Texture::createWithImage(image, std::string());
    m_texture = texture;
    if (texture) {
        const Rect rect(0.f, 0.f, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
        setTextureRect(rect);
    } else {
        // Nothing to show; keep the box when the label has fixed dimensions.
        setTextureRect(Rect(), false, m_request.dimensions);
    }
}

void Label::setString(const std::string& text) {
    if (text == m_request.text) return;
    m_request.text = text;
    rasterize();
}

void Label::setFontName(const std::string& fontFile) {
    // Compares the asset name, not the resolved path, so setting a missing font's name again
    // neither repeats the lookup nor the warning.
    if (fontFile == m_fontFile) return;
    m_fontFile = fontFile;
    m_request.fontPath = fontFile.empty() ? std::string() : Files::getInstance().fullPathForFilename(fontFile);
    if (!fontFile.empty() && m_request.fontPath.empty())
        logWarning("label: font " + fontFile + " not found, using the default face");
    rasterize();
}

void Label::setFontSize(float size) {
    if (size <= 0.f || size == m_request.fontSize) return;
    m_request.fontSize = size;
    rasterize();
}

void Label::setDimensions(const Size& dimensions) {
    // Clamped before the comparison, so a width of -5 on a label whose width is already 0 counts
    // as unchanged.
    const Size clamped(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    if (clamped == m_request.dimensions) return;
    m_request.dimensions = clamped;
    rasterize();
}

void Label::setHorizontalAlignment(TextHAlignment align) {
    if (align == m_request.hAlign) return;
    m_request.hAlign = align;
    rasterize();
}

void Label::setVerticalAlignment(TextVAlignment align) {
    if (align == m_request.vAlign) return;
    m_request.vAlign = align;
    rasterize();
}

} // namespace engine
