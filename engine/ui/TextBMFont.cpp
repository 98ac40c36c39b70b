/*
 * Text and font name are stored in the widget, and setFntFile() builds a new BitmapLabel from
 * them, so text set before a font loads is not lost.
 */
#include "engine/ui/TextBMFont.h"

#include "engine/node/BitmapLabel.h"

namespace engine {

TextBMFont* TextBMFont::create() { return createAutoreleased<TextBMFont>(); }

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* widget = create();
    if (!widget) return nullptr;
    // Text goes first, so the label is created with it already in place.
    widget->setText(text);
    widget->setFntFile(fntFile);
    return widget;
}

bool TextBMFont::init() { return Widget::init(); }

void TextBMFont::setFntFile(const std::string& fntFile) {
    m_fntFile = fntFile;
    // An empty name removes the label; the widget then draws no text and keeps its size.
    m_label = fntFile.empty() ? nullptr : BitmapLabel::create(m_text, fntFile);
    if (m_label) m_label->setAnchorPoint({0.f, 0.f});
    setRenderers({m_label.get()});
    fitToLabel();
}

void TextBMFont::setText(const std::string& text) {
    m_text = text;
    if (m_label) m_label->setString(text);
    fitToLabel();
}

void TextBMFont::fitToLabel() {
    if (m_label) setContentSize(m_label->getContentSize());
}

} // namespace engine
