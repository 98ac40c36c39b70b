/*
 * Turns JSON text into checked values, sending problems to a Report instead of throwing. Text
 * passes through parseJsonText to become a document, and Fields objects then wrap single objects
 * inside it. A getter looks its key up with find, tests the type before converting, and falls back
 * when the test fails. Fields borrows the document and the Report by reference, so both must
 * outlive it and whatever objects or child derive from it.
 */
#include "Fields.h"

#include "FileText.h"

#include <cmath>

namespace assetgen {

namespace {

// Fields keeps a reference rather than a copy, so the empty object must live as long as the
// program; a temporary would leave m_json dangling.
const nlohmann::json& emptyObject() {
    static const nlohmann::json s_empty = nlohmann::json::object();
    return s_empty;
}

} // namespace

std::optional<nlohmann::json> parseJsonText(const std::string& text, const std::string& where, Report& report) {
    // A parse error surfaces as a discarded value; a second pass through the SAX interface
    // learns where it broke, so the message points at the byte instead of just saying "bad JSON".
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_discarded()) {
        return value;
    }
    struct Locator : nlohmann::json_sax<nlohmann::json> {
        std::string message;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
            message = "malformed JSON at byte " + std::to_string(position) + " (" + ex.what() + ")";
            return false;
        }
    } locator;
    nlohmann::json::sax_parse(text, &locator, nlohmann::json::input_format_t::json, false);
    // With strict off, the second pass stops after the first complete value. For text such as {} x
    // the first parse fails on the trailing x, yet this pass meets no error and message stays
    // empty, so the plain wording is used.
    report.error(where, locator.message.empty() ? std::string("malformed JSON") : locator.message);
    return std::nullopt;
}

std::optional<nlohmann::json> readJsonFile(const std::string& path, const std::string& where, Report& report) {
    auto text = readWholeFile(path);
    if (!text) {
        report.error(where, "cannot read the file");
        return std::nullopt;
    }
    return parseJsonText(*text, where, report);
}

// A value that is not an object is reported once here and then read as an empty one, so later
// getters simply see absent keys.
Fields::Fields(const nlohmann::json& object, std::string where, std::string context, Report& report)
    : m_json(object.is_object() ? object : emptyObject()), m_where(std::move(where)),
      m_context(std::move(context)), m_report(report) {
    if (!object.is_object()) {
        error("expected an object");
    }
}

void Fields::error(const std::string& message) const {
    m_report.error(m_where, m_context.empty() ? message : m_context + ": " + message);
}

bool Fields::has(const char* key) const { return m_json.contains(key); }

// The pointer leads into the borrowed document, and nullptr means absent. A key holding JSON null
// gives a real pointer, so the typed getters report it as the wrong type.
const nlohmann::json* Fields::find(const char* key) const {
    auto it = m_json.find(key);
    return it == m_json.end() ? nullptr : &*it;
}

std::string Fields::string(const char* key, const std::string& fallback) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return fallback;
    }
    if (!value->is_string()) {
        error(std::string("\"") + key + "\" must be a string");
        return fallback;
    }
    return value->get<std::string>();
}

// string reports a wrong type itself, so only absence is handled here and a bad key gives one
// message, not two. An empty string in the manifest passes without a message.
std::string Fields::requiredString(const char* key) const {
    if (!has(key)) {
        error(std::string("\"") + key + "\" is missing");
        return {};
    }
    return string(key);
}

float Fields::number(const char* key, float fallback) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return fallback;
    }
    // is_number must come first, as get<double> throws on a string or an object.
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        error(std::string("\"") + key + "\" must be a number");
        return fallback;
    }
    return value->get<float>();
}

int Fields::integer(const char* key, int fallback) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return fallback;
    }
    // The test is on how the number was written: 3 passes, while 3.0 is stored as a float and is
    // reported.
    if (!value->is_number_integer()) {
        error(std::string("\"") + key + "\" must be an integer");
        return fallback;
    }
    return value->get<int>();
}

bool Fields::flag(const char* key, bool fallback) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return fallback;
    }
    if (!value->is_boolean()) {
        error(std::string("\"") + key + "\" must be true or false");
        return fallback;
    }
    return value->get<bool>();
}

std::optional<Vec2f> Fields::vec2(const char* key) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() || !(*value)[1].is_number()) {
        error(std::string("\"") + key + "\" must be [x, y]");
        return std::nullopt;
    }
    return Vec2f{(*value)[0].get<float>(), (*value)[1].get<float>()};
}

std::optional<Size2i> Fields::size(const char* key, bool bRequired) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        if (bRequired) {
            error(std::string("\"") + key + "\" is missing");
        }
        return std::nullopt;
    }
    // Each test guards the next: array, then two elements, then integer types, and only then the
    // values. [256, 128] passes; [0, 64] and [64.5, 64] are reported.
    if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number_integer() ||
        !(*value)[1].is_number_integer() || (*value)[0].get<int>() <= 0 || (*value)[1].get<int>() <= 0 ||
        (*value)[0].get<int>() > 4096 || (*value)[1].get<int>() > 4096) {
        error(std::string("\"") + key + "\" must be [w, h], whole pixels from 1 to 4096");
        return std::nullopt;
    }
    return Size2i{(*value)[0].get<int>(), (*value)[1].get<int>()};
}

std::vector<Fields> Fields::objects(const char* key) const {
    std::vector<Fields> result;
    const nlohmann::json* value = find(key);
    if (!value) {
        return result;
    }
    if (!value->is_array()) {
        error(std::string("\"") + key + "\" must be an array of objects");
        return result;
    }
    for (std::size_t i = 0; i < value->size(); ++i) {
        // Contexts nest as a path: item 3 of "frames" named hero reads frames[3] "hero", and a
        // list inside it continues as frames[3] "hero".layers[0].
        std::string context = (m_context.empty() ? "" : m_context + ".") + key + "[" + std::to_string(i) + "]";
        const nlohmann::json& item = (*value)[i];
        if (item.is_object() && item.contains("name") && item["name"].is_string()) {
            context += " \"" + item["name"].get<std::string>() + "\"";
        } else if (item.is_object() && item.contains("path") && item["path"].is_string()) {
            context += " \"" + item["path"].get<std::string>() + "\"";
        }
        // An item that is not an object is still added; its constructor reports it, and the result
        // keeps one entry per array element.
        result.emplace_back(item, m_where, context, m_report);
    }
    return result;
}

Fields Fields::child(const char* key) const {
    const nlohmann::json* value = find(key);
    std::string context = (m_context.empty() ? "" : m_context + ".") + key;
    // A missing child becomes an empty object without a message, so callers can go on calling
    // getters and receive fallbacks; a present child of another type is reported by the
    // constructor.
    return Fields(value ? *value : emptyObject(), m_where, context, m_report);
}

} // namespace assetgen
