/*
 * The widget keeps the text and character offset itself and draws through a DigitLabel that
 * setProperty() builds anew on each call. Until a label exists the setters only store their
 * values, and the next setProperty() takes its text from the argument and its offset from
 * m_offset.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/node/DigitLabel.h"

namespace engine {

TextAtlas* TextAtlas::create() { return createAutoreleased<TextAtlas>(); }

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int glyphWidth,
                             int glyphHeight, char startChar) {
    TextAtlas* widget = create();
    if (widget) widget->setProperty(text, charMapFile, glyphWidth, glyphHeight, startChar);
    return widget;
}

bool TextAtlas::init() { return Widget::init(); }

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int glyphWidth,
                            int glyphHeight, char startChar) {
    m_text = text;
    m_label = DigitLabel::create(text, charMapFile, glyphWidth, glyphHeight, startChar, m_offset);
    if (m_label) m_label->setAnchorPoint({0.f, 0.f});
    // setRenderers drops the previous label and skips null, so a failed load leaves nothing drawn.
    setRenderers({m_label.get()});
    fitToLabel();
}

void TextAtlas::setStringValue(const std::string& text) {
    m_text = text;
    if (m_label) m_label->setString(text);
    fitToLabel();
}

void TextAtlas::setCharOffset(float offset) {
    m_offset = offset;
    if (m_label) m_label->setCharOffset(offset);
    fitToLabel();
}

void TextAtlas::fitToLabel() {
    // Without a label the widget keeps its last size.
    if (m_label) setContentSize(m_label->getContentSize());
}

} // namespace engine
