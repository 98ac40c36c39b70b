// LayoutReader: builds a widget tree from a layout file (JSON, see README.md).
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Widget.h"

namespace engine {

class LayoutReader {
public:
    // Real layouts nest a dozen levels; anything far deeper is refused before parsing.
    static constexpr int MAX_JSON_NESTING = 96;
    // Widgets deeper than this are dropped with one log line (their parent is kept).
    static constexpr int MAX_WIDGET_DEPTH = 32;
    // At most this many widgets per file; the rest are dropped with one log line.
    static constexpr int MAX_WIDGETS = 5000;

    // Reads `file` from the pack, loads the sprite sheets it lists, builds the tree. Null (one
    // log line) when the file is missing or is not a layout at all.
    static Widget* createFromFile(const std::string& file);
    // The same from bytes; `sourceName` names the file in log lines.
    static Widget* createFromData(std::string_view bytes, const std::string& sourceName, bool loadSheets = true);
};

} // namespace engine
