// Reads and writes XML property lists: the sheets the tool writes and the tables it checks.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct PlistValue {
    enum class Type { Dict, Array, String, Integer, Real, True, False, Date, Data };
    Type type = Type::String;
    std::string text;
    // A dict's keys, in file order, with their values at the same index in `items`; an array
    // has only `items`. (Parallel lists, since a pair cannot hold the still incomplete type.)
    std::vector<std::string> keys;
    std::vector<PlistValue> items;

    static PlistValue string(std::string text) { return make(Type::String, std::move(text)); }
    static PlistValue integer(long long v) { return make(Type::Integer, std::to_string(v)); }
    static PlistValue boolean(bool v) { return make(v ? Type::True : Type::False, {}); }
    static PlistValue dict() { return make(Type::Dict, {}); }
    static PlistValue make(Type type, std::string text) {
        PlistValue value;
        value.type = type;
        value.text = std::move(text);
        return value;
    }

    PlistValue& set(const std::string& key, PlistValue value);
    const PlistValue* find(const std::string& key) const;
};

class Plist {
public:
    // Checks the document strictly: one root value inside <plist>, keys and values alternating
    // in every dict, no duplicate keys, numbers that parse, nesting at most 64 deep. On failure
    // `error` says what and where (line number).
    static std::optional<PlistValue> parse(const std::string& text, std::string& error);
    static std::string write(const PlistValue& root);
};

// "{x,y}" and "{{x,y},{w,h}}" as the sheets spell them; the parsers reject anything else.
std::string formatPair(double a, double b);
std::string formatRect(double x, double y, double w, double h);
std::optional<std::pair<double, double>> parsePair(const std::string& text);
std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> parseRect(const std::string& text);

} // namespace assetgen
