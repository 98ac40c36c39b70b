/*
 * Converts between XML property lists and a PlistValue tree, and between number pairs or
 * rectangles and their brace notation. Parsing lets pugixml build the document, checks that
 * <plist> holds a single value, then has Reader walk it recursively until the first error, which
 * is reported with its line where a position is known. A dict is two parallel lists, keys and
 * items, so order survives a round trip. Scalars keep their text as read, and writing puts that
 * text back with markup characters escaped.
 */
#include "Plist.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Caps the recursion in Reader::read, so a deeply nested document gives an error instead of
// exhausting the stack.
constexpr int MAX_DEPTH = 64;

// pugixml reports byte offsets; people want lines.
int lineOf(const std::string& text, std::ptrdiff_t offset) {
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') ++line;
    }
    return line;
}

bool isWhitespaceOnly(const char* s) {
    for (; *s; ++s) {
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    }
    return true;
}

// Holds references, so it must not outlive the strings passed in; source has to be the very text
// pugixml loaded, as node offsets index into it.
struct Reader {
    const std::string& source;
    std::string& error;

    // Returns false so that a caller can report and leave in one statement.
    bool fail(const pugi::xml_node& node, const std::string& message) {
        error = "line " + std::to_string(lineOf(source, node.offset_debug())) + ": " + message;
        return false;
    }

    // Fills out from one element and returns false at the first error, possibly leaving out half
    // filled; parse discards it then.
    bool read(const pugi::xml_node& node, PlistValue& out, int depth) {
        if (depth > MAX_DEPTH) {
            return fail(node, "nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
        }
        std::string name = node.name();
        if (name == "dict") {
            out.type = PlistValue::Type::Dict;
            std::set<std::string> seen;
            pugi::xml_node child = node.first_child();
            while (child) {
                // Stray text between entries is an error, since it usually means a lost tag;
                // whitespace and other non-element nodes are stepped over.
                if (child.type() != pugi::node_element) {
                    if (child.type() == pugi::node_pcdata && !isWhitespaceOnly(child.value())) {
                        return fail(child, "text outside a key or value in a dict");
                    }
                    child = child.next_sibling();
                    continue;
                }
                if (std::string(child.name()) != "key") {
                    return fail(child, std::string("<") + child.name() + "> where a <key> was expected");
                }
                std::string key = child.text().get();
                // find returns the first match, so a repeated key would hide its second value; it
                // is refused instead.
                if (!seen.insert(key).second) {
                    return fail(child, "duplicate key \"" + key + "\"");
                }
                // The value is the next element after the key. In "<key>a</key><key>b</key>" that
                // is the second key, which read rejects as an unknown element.
                pugi::xml_node value = child.next_sibling();
                while (value && value.type() != pugi::node_element) value = value.next_sibling();
                if (!value) {
                    return fail(child, "key \"" + key + "\" has no value");
                }
                PlistValue entry;
                if (!read(value, entry, depth + 1)) return false;
                // Key and item are added together, and just after the value was read, so keys[i]
                // always belongs to items[i] here.
                out.keys.push_back(key);
                out.items.push_back(std::move(entry));
                child = value.next_sibling();
            }
            return true;
        }
        if (name == "array") {
            out.type = PlistValue::Type::Array;
            for (pugi::xml_node child : node.children()) {
                if (child.type() != pugi::node_element) continue;
                PlistValue item;
                if (!read(child, item, depth + 1)) return false;
                out.items.push_back(std::move(item));
            }
            return true;
        }
        // Scalars keep their text exactly as written, numbers included, so no precision is lost by
        // converting.
        out.text = node.text().get();
        if (name == "string") { out.type = PlistValue::Type::String; return true; }
        if (name == "date") { out.type = PlistValue::Type::Date; return true; }
        if (name == "data") { out.type = PlistValue::Type::Data; return true; }
        if (name == "true" || name == "false") {
            out.type = name == "true" ? PlistValue::Type::True : PlistValue::Type::False;
            return true;
        }
        if (name == "integer" || name == "real") {
            out.type = name == "integer" ? PlistValue::Type::Integer : PlistValue::Type::Real;
            char* end = nullptr;
            // The conversion functions set errno on a range error but never clear it, so an old
            // value would look like a failure.
            errno = 0;
            // The converted number is thrown away; the call serves to find where parsing stops and
            // whether the value fits.
            if (name == "integer") std::strtoll(out.text.c_str(), &end, 10);
            else std::strtod(out.text.c_str(), &end);
            // "12px" stops at the p, and an integer of twenty nines sets errno. Empty text needs
            // its own test, because there end already points at the terminator.
            if (out.text.empty() || errno != 0 || *end != '\0') {
                return fail(node, "<" + name + "> \"" + out.text + "\" is not a number");
            }
            return true;
        }
        return fail(node, "unknown element <" + name + ">");
    }
};

// Quotes need no escaping because the result is placed between tags, not in attributes. Working
// character by character keeps the inserted ampersands from being escaped again.
void escape(std::ostringstream& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '&': out << "&amp;"; break;
        case '<': out << "&lt;"; break;
        case '>': out << "&gt;"; break;
        default: out << c;
        }
    }
}

// Writes a value and its children, four spaces deeper per level. A dict needs an item for each
// key, as both lists are read with the same index.
void writeValue(std::ostringstream& out, const PlistValue& value, int indent) {
    std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    switch (value.type) {
    case PlistValue::Type::Dict:
        out << pad << "<dict>\n";
        for (std::size_t i = 0; i < value.keys.size(); ++i) {
            out << pad << "    <key>";
            escape(out, value.keys[i]);
            out << "</key>\n";
            writeValue(out, value.items[i], indent + 1);
        }
        out << pad << "</dict>\n";
        break;
    case PlistValue::Type::Array:
        out << pad << "<array>\n";
        for (const PlistValue& item : value.items) writeValue(out, item, indent + 1);
        out << pad << "</array>\n";
        break;
    case PlistValue::Type::True: out << pad << "<true/>\n"; break;
    case PlistValue::Type::False: out << pad << "<false/>\n"; break;
    default: {
        const char* tag = value.type == PlistValue::Type::String ? "string"
                          : value.type == PlistValue::Type::Integer ? "integer"
                          : value.type == PlistValue::Type::Real ? "real"
                          : value.type == PlistValue::Type::Date ? "date" : "data";
        out << pad << "<" << tag << ">";
        escape(out, value.text);
        out << "</" << tag << ">\n";
    }
    }
}

std::string formatNumber(double v) {
    // Values within 1e-9 of a whole number lose the decimal point, so 3.0 becomes "3"; they must
    // fit in a long long. Others use the stream's default of six significant digits, so 1234.5678
    // becomes "1234.57".
    if (std::fabs(v - std::round(v)) < 1e-9) {
        return std::to_string(static_cast<long long>(std::llround(v)));
    }
    std::ostringstream out;
    out << v;
    return out.str();
}

// Reads comma-separated numbers between matching braces, e.g. "{1,2}" -> [1,2].
std::optional<std::vector<double>> numbersIn(const std::string& text) {
    std::vector<double> values;
    const char* p = text.c_str();
    while (*p) {
        // Braces, commas and spaces are skipped wherever they stand; checking the layout is up to
        // parsePair and parseRect.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') { ++p; continue; }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // end equals p when no number starts here, and strtod also accepts "inf" and "nan", which
        // are no use as coordinates.
        if (end == p || !std::isfinite(v)) return std::nullopt;
        values.push_back(v);
        p = end;
    }
    return values;
}

} // namespace

// Replacing a value keeps the key's position; a new key goes to the end, so the written order
// follows first insertion.
PlistValue& PlistValue::set(const std::string& key, PlistValue value) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            items[i] = std::move(value);
            return items[i];
        }
    }
    keys.push_back(key);
    items.push_back(std::move(value));
    return items.back();
}

// The pointer refers into this value, which keeps ownership; an absent key gives nullptr.
const PlistValue* PlistValue::find(const std::string& key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return &items[i];
    }
    return nullptr;
}

std::optional<PlistValue> Plist::parse(const std::string& text, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed) {
        error = "line " + std::to_string(lineOf(text, parsed.offset)) + ": malformed XML (" + parsed.description() + ")";
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "plist") {
        error = "the root element is <" + std::string(root.name()) + ">, not <plist>";
        return std::nullopt;
    }
    pugi::xml_node value;
    int count = 0;
    for (pugi::xml_node child : root.children()) {
        if (child.type() == pugi::node_element) {
            value = child;
            ++count;
        }
    }
    // An empty <plist> and one with several values are both refused, so value below is the one
    // element found.
    if (count != 1) {
        error = "<plist> must hold exactly one value, it holds " + std::to_string(count);
        return std::nullopt;
    }
    PlistValue out;
    Reader reader{text, error};
    // On failure the reader has already put its message into error.
    if (!reader.read(value, out, 1)) {
        return std::nullopt;
    }
    return out;
}

std::string Plist::write(const PlistValue& root) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out << "</plist>\n";
    return out.str();
}

std::string formatPair(double a, double b) { return "{" + formatNumber(a) + "," + formatNumber(b) + "}"; }

std::string formatRect(double x, double y, double w, double h) {
    return "{" + formatPair(x, y) + "," + formatPair(w, h) + "}";
}

std::optional<std::pair<double, double>> parsePair(const std::string& text) {
    // The shortest valid pair, "{1,2}", has five characters; a second opening brace means a
    // rectangle, which belongs to parseRect.
    if (text.size() < 5 || text.front() != '{' || text.back() != '}' || text.find('{', 1) != std::string::npos) {
        return std::nullopt;
    }
    auto values = numbersIn(text);
    if (!values || values->size() != 2) return std::nullopt;
    return std::make_pair((*values)[0], (*values)[1]);
}

std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> parseRect(const std::string& text) {
    // The shortest valid rectangle, "{{1,2},{3,4}}", has 13 characters. The outer braces are
    // tested here and the count of four numbers below.
    if (text.size() < 13 || text.rfind("{{", 0) != 0 || text.substr(text.size() - 2) != "}}") {
        return std::nullopt;
    }
    auto values = numbersIn(text);
    if (!values || values->size() != 4) return std::nullopt;
    return std::make_pair(std::make_pair((*values)[0], (*values)[1]), std::make_pair((*values)[2], (*values)[3]));
}

} // namespace assetgen
