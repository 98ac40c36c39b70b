// The property-list reader fed arbitrary bytes: no crash, no sanitizer finding, nesting bounded,
// and a failed parse leaves nothing behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/resource/PropertyList.h"

namespace {

// Walks the tree the way readers do; returns the depth so the bound can be checked.
int walk(const engine::PlistValue& value, int depth) {
    int deepest = depth;
    for (const engine::PlistEntry& entry : value.entries()) {
        (void)value.find(entry.key);
        deepest = std::max(deepest, walk(entry.value, depth + 1));
    }
    for (const engine::PlistValue& item : value.items()) deepest = std::max(deepest, walk(item, depth + 1));
    (void)value.asInteger();
    (void)value.asReal();
    (void)value.asBoolean();
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    engine::PlistValue value;
    std::string error;
    if (!engine::PropertyList::tryParse(xml, value, error)) {
        if (!value.isNone() || error.empty()) __builtin_trap();
        return 0;
    }
    if (walk(value, 1) > engine::PropertyList::MAX_DEPTH) __builtin_trap();
    return 0;
}
