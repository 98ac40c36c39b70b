// Integer helpers for rules that read stored (outside) values: results stop at the int limits
// instead of wrapping into undefined behaviour.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace IntLimits {

// A wide result held to the int range.
inline int clampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

inline int saturatingAdd(int value, int delta) { return clampToInt(static_cast<int64_t>(value) + delta); }

// Truncation of a single-precision result toward zero, held at the int limits (a float past
// them has no int to truncate to; NaN reads as the lower limit).
inline int truncateToInt(float value) {
    if (!(value > static_cast<float>(INT_MIN))) return INT_MIN;
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

} // namespace IntLimits
