// StoredValue: a stored number read back held to the range its rules allow.
#pragma once

#include <climits>
#include <string_view>

namespace StoredValue {

// The integer stored under `key` (`fallback` when absent), held to [low, high]. The store is
// outside input: a file with a good checksum may still hold a stage of INT_MIN. A value outside
// the range reads as the nearer end of it, with one warning naming `owner` and the key; nothing
// is written, so the file keeps what it held until the player changes that value.
int readInteger(std::string_view owner, std::string_view key, int fallback, int low, int high = INT_MAX);

// The same check for a value already read (a fallback computed at load, a list's size).
int heldToRange(std::string_view owner, std::string_view key, int value, int low, int high);

} // namespace StoredValue
