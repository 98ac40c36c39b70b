// Builds a picture manifest: sprite sheets with their property lists, single pictures,
// character-map digit pictures and text bitmap fonts.
#pragma once

#include "Canvas.h"
#include "Fields.h"
#include "PackWriter.h"
#include "TextRenderer.h"

#include <optional>
#include <string>

namespace assetgen {

class SheetBuilder {
public:
    SheetBuilder(PackWriter& out, TextRenderer& text, Report& report) : m_out(out), m_text(text), m_report(report) {}

    // `where` is the manifest's path relative to the sources, used in every message.
    void build(const nlohmann::json& manifest, const std::string& where);

    // Expands "%d" or "%0Nd" in a sequence frame name; any other '%' use is refused.
    static std::optional<std::string> formatIndexedName(const std::string& pattern, int index);
    // The path of `file` as seen from the folder of `from` (both pack paths).
    static std::string relativeTo(const std::string& file, const std::string& from);

private:
    void buildSheet(const Fields& sheet);
    void buildPicture(const Fields& picture);
    void buildDigits(const Fields& digits);
    void buildBitmapFont(const Fields& font);
    bool writePng(const Fields& entry, const std::string& path, const Canvas& canvas);
    // Crops a frame drawn at its untrimmed size to what it really covers; `size` becomes the
    // trimmed size and `offset` the trimmed centre's distance from the untrimmed one (y up).
    static void trimFrame(Canvas& picture, Size2i& size, Vec2f& offset);
    // The frame's description with every "{name}" of its "vars" replaced by the value for the
    // sequence frame at `position` (0 for the first).
    std::optional<nlohmann::json> expandVars(const Fields& frame, int position);

    PackWriter& m_out;
    TextRenderer& m_text;
    Report& m_report;
    std::string m_where;
};

} // namespace assetgen
