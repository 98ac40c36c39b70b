// The text tables (a property list whose root is a dict of strings) as the game reads them:
// every key looked up, its text taken as a number (counts) and as a format for one number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Util.h"
#include "engine/base/Ref.h"
#include "engine/resource/Dictionary.h"
#include "engine/resource/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    engine::PlistValue root;
    std::string error;
    if (!engine::PropertyList::tryParse(xml, root, error)) return 0;
    engine::Dictionary* table = engine::Dictionary::createWithPlist(root);
    if (!table) return 0;
    size_t seen = 0;
    for (const std::string& key : table->keys()) {
        const std::string* text = table->objectForKey(key);
        if (!text || table->valueForKey(key) != *text) __builtin_trap();
        (void)Util::leadingInteger(*text);
        const std::string formatted = Util::formatNumber(*text, -2147483647 - 1);
        // One number replaces one conversion: the text can grow by the number's width only.
        if (formatted.size() > text->size() + 11) __builtin_trap();
        ++seen;
    }
    if (seen != table->count()) __builtin_trap();
    // The table is autoreleased: left in the pool, every run would look like a leak to the fuzzer.
    engine::AutoreleasePool::current().clear();
    return 0;
}
