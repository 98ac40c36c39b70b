// Nesting check run before a JSON parse, so the recursive parser never meets input deep enough
// to exhaust the stack.
#pragma once

#include <string_view>

namespace engine {

// Depth of the deepest array or object in `bytes`, stopping as soon as it passes `limit`;
// brackets inside strings do not count.
int jsonNestingDepth(std::string_view bytes, int limit);

} // namespace engine
