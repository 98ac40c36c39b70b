// Label: a TrueType text rendered by the backend's font rasteriser into a texture of its own.
#pragma once

#include <string>

#include "engine/backend/FontRasterizer.h"
#include "engine/node/Sprite.h"

namespace engine {

class Label : public Sprite {
public:
    // `fontFile` is an asset name (.ttf/.ttc); a missing font falls back to the backend's default
    // face with a log line. `dimensions` 0 x 0 sizes the label to its text.
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize,
                         const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::Left,
                         TextVAlignment vAlign = TextVAlignment::Top);

    bool initWithText(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                      TextHAlignment hAlign, TextVAlignment vAlign);

    // Each setter re-rasterises at once when the value changes, so the content size is right
    // for layout straight away.
    void setString(const std::string& text);
    const std::string& getString() const { return m_request.text; }
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return m_fontFile; }
    void setFontSize(float size);
    float getFontSize() const { return m_request.fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_request.dimensions; }
    void setHorizontalAlignment(TextHAlignment align);
    void setVerticalAlignment(TextVAlignment align);
    TextHAlignment getHorizontalAlignment() const { return m_request.hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_request.vAlign; }

    // How many times the text has been rasterised (to check that unchanged values cost nothing).
    unsigned getRasterCount() const { return m_rasterCount; }

protected:
    Label() = default;
    void rasterize();

    std::string m_fontFile;
    TextRequest m_request;
    unsigned m_rasterCount = 0;
};

} // namespace engine
