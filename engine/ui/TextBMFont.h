// TextBMFont: a text widget drawn with a bitmap font (.fnt) through BitmapLabel.
#pragma once

#include <string>

#include "engine/node/BitmapLabel.h"
#include "engine/ui/Widget.h"

namespace engine {

class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;

    // A font that cannot be read logs one line; the text is kept and shown once a font loads.
    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return m_fntFile; }
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    BitmapLabel* getLabel() const { return m_label.get(); }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    TextBMFont() = default;

private:
    void fitToLabel();
    std::string m_fntFile;
    std::string m_text;
    RefPtr<BitmapLabel> m_label;
};

} // namespace engine
