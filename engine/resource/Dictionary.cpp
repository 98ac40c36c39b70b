/*
 * Flattens the top level of a property list into a sorted string map. Loading runs from
 * PropertyList::loadFile through createWithPlist, and the lookups then work on the map alone.
 */
#include "engine/resource/Dictionary.h"

#include "engine/base/Log.h"
#include "engine/resource/PropertyList.h"

namespace engine {

Dictionary* Dictionary::create() {
    auto* dictionary = new Dictionary();
    dictionary->autorelease();
    return dictionary;
}

Dictionary* Dictionary::createWithContentsOfFile(const std::string& name) {
    const PlistValue root = PropertyList::loadFile(name);
    if (root.isNone()) return nullptr;  // loadFile has said why
    if (!root.isDict()) {
        logWarning("dictionary " + name + ": the property list's root is not a dict");
        return nullptr;
    }
    return createWithPlist(root);
}

Dictionary* Dictionary::createWithPlist(const PlistValue& root) {
    if (!root.isDict()) return nullptr;
    Dictionary* dictionary = create();
    // Entries are taken in file order, so of two plain values with the same key the later one
    // overwrites the earlier.
    for (const PlistEntry& entry : root.entries())
        if (!entry.value.isContainer()) dictionary->m_values[entry.key] = entry.value.text();
    return dictionary;
}

// The pointer refers into the map: it stays valid while other keys come and go, but not after its
// own key is removed. valueForKey returns a copy instead.
const std::string* Dictionary::objectForKey(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

std::string Dictionary::valueForKey(std::string_view key) const {
    const std::string* value = objectForKey(key);
    return value ? *value : std::string();
}

void Dictionary::setObject(const std::string& value, const std::string& key) { m_values[key] = value; }

// Removing an absent key does nothing.
void Dictionary::removeObjectForKey(std::string_view key) {
    const auto it = m_values.find(key);
    if (it != m_values.end()) m_values.erase(it);
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> result;
    result.reserve(m_values.size());
    for (const auto& [key, value] : m_values) result.push_back(key);
    return result;
}

} // namespace engine
