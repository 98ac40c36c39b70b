// TextAtlas: digits drawn from a character map through DigitLabel; glyph i sits at
// x = i * (glyph width + 2o) + o for the character offset o.
#pragma once

#include <string>

#include "engine/node/DigitLabel.h"
#include "engine/ui/Widget.h"

namespace engine {

class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int glyphWidth, int glyphHeight,
                             char startChar);
    bool init() override;

    // A missing map logs one line; the text and offset are kept for a later map.
    void setProperty(const std::string& text, const std::string& charMapFile, int glyphWidth, int glyphHeight,
                     char startChar);
    void setStringValue(const std::string& text);
    const std::string& getStringValue() const { return m_text; }
    void setCharOffset(float offset);
    float getCharOffset() const { return m_offset; }
    DigitLabel* getLabel() const { return m_label.get(); }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    TextAtlas() = default;

private:
    void fitToLabel();
    std::string m_text;
    float m_offset = 0.f;
    RefPtr<DigitLabel> m_label;
};

} // namespace engine
