/*
 * A Label does the drawing and holds the text, font and alignment, while the widget contributes
 * touch handling, colour and size. Setters that can change the label's extent forward to it and
 * then call fitToLabel(), so the hit area follows the rendered text.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/node/Label.h"

namespace engine {

namespace {
constexpr float MIN_FONT_SIZE = 1.f;
constexpr float MAX_FONT_SIZE = 512.f;
} // namespace

Text* Text::create() { return createAutoreleased<Text>(); }

Text* Text::create(const std::string& text, const std::string& font, float fontSize) {
    Text* widget = create();
    if (!widget) return nullptr;
    widget->setFontName(font);
    widget->setFontSize(fontSize);
    // Set last, so the text is first rendered with its final font and size.
    widget->setText(text);
    return widget;
}

bool Text::init() {
    if (!Widget::init()) return false;
    m_label = Label::create("", "", 20.f);
    if (!m_label) return false;
    // With the anchor at the bottom-left, the label fills the widget's content rectangle from its
    // origin.
    m_label->setAnchorPoint({0.f, 0.f});
    setRenderers({m_label.get()});
    fitToLabel();
    return true;
}

void Text::fitToLabel() { setContentSize(m_label->getContentSize()); }

void Text::setText(const std::string& text) {
    m_label->setString(text);
    fitToLabel();
}

const std::string& Text::getText() const { return m_label->getString(); }

void Text::setFontName(const std::string& font) {
    m_label->setFontName(font);
    fitToLabel();
}

const std::string& Text::getFontName() const { return m_label->getFontName(); }

void Text::setFontSize(float size) {
    // NaN is handled apart because fmax would drop it and give 1. Otherwise 0 becomes 1 and 1000
    // becomes 512.
    float clamped = std::isnan(size) ? 20.f : std::fmin(std::fmax(size, MIN_FONT_SIZE), MAX_FONT_SIZE);
    // NaN differs from everything, so it is logged too.
    if (clamped != size) logWarning("text '" + getName() + "': font size " + std::to_string(size) + " out of range");
    m_label->setFontSize(clamped);
    fitToLabel();
}

float Text::getFontSize() const { return m_label->getFontSize(); }

void Text::setTextAreaSize(const Size& size) {
    m_label->setDimensions(size);
    fitToLabel();
}

const Size& Text::getTextAreaSize() const { return m_label->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment align) { m_label->setHorizontalAlignment(align); }

void Text::setTextVerticalAlignment(TextVAlignment align) { m_label->setVerticalAlignment(align); }

} // namespace engine
