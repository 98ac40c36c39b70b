/*
 * Measures bracket depth in one pass over the raw bytes, without building a value or recursing.
 */
#include "engine/base/JsonDepth.h"

#include <algorithm>

namespace engine {

int jsonNestingDepth(std::string_view bytes, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : bytes) {
        if (inString) {
            // The character after a backslash is skipped whatever it is, so \" does not close the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace engine
