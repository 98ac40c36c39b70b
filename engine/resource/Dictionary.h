// Dictionary: a string-to-string map read from a property list whose root is a dict (text tables).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class PlistValue;

class Dictionary : public Ref {
public:
    static Dictionary* create();
    // nullptr and one log line when the file is missing, malformed or not a dict. Values that
    // are not strings are kept as their text (numbers as written, booleans as "true"/"false");
    // nested dicts and arrays have no text and are left out.
    static Dictionary* createWithContentsOfFile(const std::string& name);
    // The same from a parsed root; nullptr (no log) when it is not a dict.
    static Dictionary* createWithPlist(const PlistValue& root);

    // nullptr when absent.
    const std::string* objectForKey(std::string_view key) const;
    // "" when absent.
    std::string valueForKey(std::string_view key) const;
    void setObject(const std::string& value, const std::string& key);
    void removeObjectForKey(std::string_view key);
    size_t count() const { return m_values.size(); }
    // Sorted.
    std::vector<std::string> keys() const;

private:
    Dictionary() = default;

    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace engine
