/*
 * Turns property-list XML into a tree of PlistValue and converts its scalars on request. loadFile
 * fetches the text through Files, parse logs any failure, and tryParse does the work: pugixml
 * builds a document and Reader walks it recursively from the value under the root element. Numbers
 * are checked while reading but stored as text, and are parsed again by asInteger and asReal. A
 * failed parse yields a default value, not a partly filled tree.
 */
#include "engine/resource/PropertyList.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/resource/Files.h"

namespace engine {
namespace {

// entries() and items() return references, so the empty result for a value of another type needs
// an object that outlives the call.
const std::vector<PlistEntry> NO_ENTRIES;
const std::vector<PlistValue> NO_ITEMS;

// Text made up only of whitespace gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Every text and CDATA piece of an element, in order (a string may be split by a comment).
std::string elementText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

// from_chars does not accept a leading plus, so it is removed first. The whole text must be used
// up: 12 passes, but 12px fails, as do an empty text and a number beyond 64 bits.
bool parseInteger(std::string_view text, int64_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Same rules as parseInteger, and infinities and NaN are refused as well.
bool parseReal(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto result = NumberText::read(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out);
}

// Walks the element tree into PlistValues. The first failure writes m_error and each caller just
// returns false, so the innermost message survives. The string is held by reference and must
// outlive the reader.
class Reader {
public:
    explicit Reader(std::string& error) : m_error(error) {}

    // Iterative XML parsing keeps pugixml itself off the stack; our own walk is what recurses,
    // so it stops at the depth limit.
    bool read(const pugi::xml_node& node, int depth, PlistValue& out) {
        // The value under the root element has depth 1 and each dict or array adds one, so a value
        // at exactly MAX_DEPTH is still accepted.
        if (depth > PropertyList::MAX_DEPTH) return fail("nesting deeper than " + std::to_string(PropertyList::MAX_DEPTH));
        const std::string_view name = node.name();
        if (name == "dict") return readDict(node, depth, out);
        if (name == "array") {
            out = PlistValue::makeArray();
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                // Comments and whitespace between the items are nodes too, and are passed over.
                if (child.type() != pugi::node_element) continue;
                PlistValue item;
                if (!read(child, depth + 1, item)) return false;
                out.append(std::move(item));
            }
            return true;
        }
        if (name == "string") {
            // Strings keep their surrounding whitespace; the numbers, dates and data below are
            // trimmed.
            out = PlistValue::makeString(PlistValue::Type::String, elementText(node));
            return true;
        }
        if (name == "integer") {
            const std::string text(trimmed(elementText(node)));
            int64_t value = 0;
            if (!parseInteger(text, value)) return fail("bad integer '" + text.substr(0, 32) + "'");
            // Storing the text keeps the number as written, so 007 stays 007 for readers of the
            // text while asInteger gives 7.
            out = PlistValue::makeString(PlistValue::Type::Integer, text);
            return true;
        }
        if (name == "real") {
            const std::string text(trimmed(elementText(node)));
            double value = 0;
            if (!parseReal(text, value)) return fail("bad real '" + text.substr(0, 32) + "'");
            out = PlistValue::makeString(PlistValue::Type::Real, text);
            return true;
        }
        if (name == "true" || name == "false") {
            out = PlistValue::makeBoolean(name == "true");
            return true;
        }
        if (name == "date") {
            out = PlistValue::makeString(PlistValue::Type::Date, std::string(trimmed(elementText(node))));
            return true;
        }
        if (name == "data") {
            out = PlistValue::makeString(PlistValue::Type::Data, std::string(trimmed(elementText(node))));
            return true;
        }
        return fail("unknown element <" + std::string(name.substr(0, 32)) + ">");
    }

private:
    // Keys and values are siblings in XML, so they are taken in pairs. An empty dict is valid.
    bool readDict(const pugi::xml_node& node, int depth, PlistValue& out) {
        out = PlistValue::makeDict();
        pugi::xml_node child = node.first_child();
        auto nextElement = [](pugi::xml_node n) {
            while (n && n.type() != pugi::node_element) n = n.next_sibling();
            return n;
        };
        for (child = nextElement(child); child; child = nextElement(child.next_sibling())) {
            if (std::string_view(child.name()) != "key")
                return fail("dict holds <" + std::string(std::string_view(child.name()).substr(0, 32)) + "> where a key belongs");
            std::string key = elementText(child);
            pugi::xml_node valueNode = nextElement(child.next_sibling());
            if (!valueNode) return fail("key '" + key.substr(0, 32) + "' has no value");
            // Two keys in a row mean the first lacks its value; without this test the second would
            // be reported as an unknown element.
            if (std::string_view(valueNode.name()) == "key") return fail("key '" + key.substr(0, 32) + "' has no value");
            PlistValue value;
            if (!read(valueNode, depth + 1, value)) return false;
            out.insert(std::move(key), std::move(value));
            // Steps over the value just read, so the loop goes on with the element after it, which
            // must be the next key.
            child = valueNode;
        }
        return true;
    }

    bool fail(std::string why) {
        m_error = std::move(why);
        return false;
    }

    std::string& m_error;
};

} // namespace

PlistValue PlistValue::makeString(Type type, std::string text) {
    PlistValue value;
    value.m_type = type;
    value.m_text = std::move(text);
    return value;
}

PlistValue PlistValue::makeBoolean(bool b) {
    PlistValue value;
    value.m_type = Type::Boolean;
    value.m_boolean = b;
    // The text is filled in as well, so code that reads scalars as text, such as Dictionary, gets
    // a word for booleans too.
    value.m_text = b ? "true" : "false";
    return value;
}

PlistValue PlistValue::makeDict() {
    PlistValue value;
    value.m_type = Type::Dict;
    return value;
}

PlistValue PlistValue::makeArray() {
    PlistValue value;
    value.m_type = Type::Array;
    return value;
}

// Searches from the back, so the last of several equal keys wins, as it does in Dictionary. The
// search is linear. A value that is not a dict has no entries and gives nullptr.
const PlistValue* PlistValue::find(std::string_view key) const {
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->key == key) return &it->value;
    return nullptr;
}

const std::vector<PlistEntry>& PlistValue::entries() const { return m_type == Type::Dict ? m_entries : NO_ENTRIES; }
const std::vector<PlistValue>& PlistValue::items() const { return m_type == Type::Array ? m_items : NO_ITEMS; }

// append and insert ignore a value of the wrong type, so a scalar never gains children.
void PlistValue::append(PlistValue value) {
    if (m_type == Type::Array) m_items.push_back(std::move(value));
}

void PlistValue::insert(std::string key, PlistValue value) {
    if (m_type == Type::Dict) m_entries.push_back({std::move(key), std::move(value)});
}

// A real is cut towards zero: 3.9 gives 3 and -3.9 gives -3. Strings and booleans are not
// converted and give the fallback.
int64_t PlistValue::asInteger(int64_t fallback) const {
    if (m_type == Type::Integer) {
        int64_t value = 0;
        return parseInteger(m_text, value) ? value : fallback;
    }
    if (m_type == Type::Real) {
        double value = 0;
        // Out of range of an int64 would be undefined to convert.
        if (parseReal(m_text, value) && value > -9.2e18 && value < 9.2e18) return static_cast<int64_t>(value);
    }
    return fallback;
}

double PlistValue::asReal(double fallback) const {
    if (m_type == Type::Real) {
        double value = 0;
        return parseReal(m_text, value) ? value : fallback;
    }
    if (m_type == Type::Integer) {
        int64_t value = 0;
        // Integers beyond 2 to the 53rd may be rounded, as a double cannot hold them all.
        if (parseInteger(m_text, value)) return static_cast<double>(value);
    }
    return fallback;
}

// Strict about the type: an integer 1 gives the fallback, not true.
bool PlistValue::asBoolean(bool fallback) const { return m_type == Type::Boolean ? m_boolean : fallback; }

bool PropertyList::tryParse(std::string_view xml, PlistValue& out, std::string& error) {
    // Cleared first, so each failure below leaves the caller with a default value.
    out = PlistValue();
    pugi::xml_document document;
    // By default pugixml drops text that is only whitespace. The extra flag keeps it where it is
    // an element's sole child, so a string of one space survives.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        error = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
        return false;
    }
    const pugi::xml_node root = document.document_element();
    if (!root || std::string_view(root.name()) != "plist") {
        error = "root element is not <plist>";
        return false;
    }
    pugi::xml_node valueNode = root.first_child();
    while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
    if (!valueNode) {
        error = "<plist> holds no value";
        return false;
    }
    // Read into a local and moved out only on success, because a failed read can leave a
    // half-built dict or array behind.
    PlistValue value;
    Reader reader(error);
    if (!reader.read(valueNode, 1, value)) return false;
    out = std::move(value);
    error.clear();
    return true;
}

// On failure the default value is returned after one log line; callers such as Dictionary detect
// it with isNone.
PlistValue PropertyList::parse(std::string_view xml, std::string_view sourceName) {
    PlistValue value;
    std::string error;
    if (!tryParse(xml, value, error)) logWarning("property list " + std::string(sourceName) + ": " + error);
    return value;
}

PlistValue PropertyList::loadFile(const std::string& name) {
    const std::optional<std::string> text = Files::getInstance().getStringFromFile(name);
    // Covers a file that was found but could not be read as well as a missing one. An empty file
    // goes on to parse and fails there.
    if (!text) {
        logWarning("property list " + name + ": file not found");
        return {};
    }
    return parse(*text, name);
}

} // namespace engine
