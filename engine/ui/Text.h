// Text: a TrueType text widget (font, size, colour, alignment, optional text area) on Label.
#pragma once

#include <string>

#include "engine/backend/FontRasterizer.h"
#include "engine/node/Label.h"
#include "engine/ui/Widget.h"

namespace engine {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float fontSize);
    bool init() override;

    // Every setter renders again at once, so getSize() is right straight after it.
    void setText(const std::string& text);
    const std::string& getText() const;
    void setFontName(const std::string& font);
    const std::string& getFontName() const;
    // Sizes outside 1..512 are clamped with a log line.
    void setFontSize(float size);
    float getFontSize() const;
    // A text area of 0 x 0 sizes the widget to its text; otherwise the text wraps and aligns in it.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment align);
    void setTextVerticalAlignment(TextVAlignment align);
    // The colour of the text is the widget's colour (setColor), like every node.
    Label* getLabel() const { return m_label.get(); }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    Text() = default;

private:
    void fitToLabel();
    RefPtr<Label> m_label;
};

} // namespace engine
