/*
 * Clamps integers from the store to a caller's range: readInteger() fetches the value and
 * heldToRange() limits it and logs any change.
 */
#include "core/StoredValue.h"

#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <algorithm>
#include <string>

namespace StoredValue {

int heldToRange(std::string_view owner, std::string_view key, int value, int low, int high) {
    // Needs low <= high. For example, 12000 held to 1..9999 becomes 9999.
    const int held = std::clamp(value, low, high);
    if (held != value)
        engine::logWarning(std::string(owner) + ": stored " + std::string(key) + " " + std::to_string(value) +
                           " is outside " + std::to_string(low) + ".." + std::to_string(high) + "; read as " +
                           std::to_string(held));
    return held;
}

int readInteger(std::string_view owner, std::string_view key, int fallback, int low, int high) {
    // An out-of-range fallback is clamped too.
    return heldToRange(owner, key, engine::KeyValueStore::getInstance().getIntegerForKey(key, fallback), low, high);
}

} // namespace StoredValue
