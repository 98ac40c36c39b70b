// PropertyList: reads XML property lists (dict, array, string, integer, real, true/false,
// date, data) into a small value tree, with bounded nesting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PlistEntry;

// One value of a property list. Scalars keep their text as written (trimmed for numbers), so a
// reader that wants a string gets exactly what the file said.
class PlistValue {
public:
    enum class Type : uint8_t { None, Dict, Array, String, Integer, Real, Boolean, Date, Data };

    PlistValue() = default;
    static PlistValue makeString(Type type, std::string text);
    static PlistValue makeBoolean(bool value);
    static PlistValue makeDict();
    static PlistValue makeArray();

    Type type() const { return m_type; }
    bool isNone() const { return m_type == Type::None; }
    bool isDict() const { return m_type == Type::Dict; }
    bool isArray() const { return m_type == Type::Array; }
    bool isContainer() const { return isDict() || isArray(); }

    // The value of `key` in a dict (the last one when a key repeats), nullptr when absent or
    // when this is not a dict.
    const PlistValue* find(std::string_view key) const;
    // Entries of a dict in file order (empty for other types).
    const std::vector<PlistEntry>& entries() const;
    // Items of an array (empty for other types).
    const std::vector<PlistValue>& items() const;
    void append(PlistValue value);
    void insert(std::string key, PlistValue value);

    // Text of a scalar ("true"/"false" for booleans; "" for containers and None).
    const std::string& text() const { return m_text; }
    // Typed reads with a default for values that are absent, of another type or out of range.
    // Integers and reals convert to each other; a string holding a number does not.
    int64_t asInteger(int64_t fallback = 0) const;
    double asReal(double fallback = 0.0) const;
    bool asBoolean(bool fallback = false) const;

private:
    Type m_type = Type::None;
    bool m_boolean = false;
    std::string m_text;
    std::vector<PlistEntry> m_entries;
    std::vector<PlistValue> m_items;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

class PropertyList {
public:
    // Deeper input is refused instead of recursing further.
    static constexpr int MAX_DEPTH = 64;

    // Parses without logging; on failure returns false, leaves `out` None and says why in `error`.
    static bool tryParse(std::string_view xml, PlistValue& out, std::string& error);
    // Parses; malformed input gives one warning naming `sourceName` and a None value.
    static PlistValue parse(std::string_view xml, std::string_view sourceName = "<memory>");
    // Reads an asset through Files; missing or malformed gives one warning and a None value.
    static PlistValue loadFile(const std::string& name);
};

} // namespace engine
