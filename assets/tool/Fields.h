// Typed, error-reporting access to the members of one JSON object of a manifest.
#pragma once

#include "Report.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct Vec2f {
    float x = 0.f;
    float y = 0.f;
};

struct Size2i {
    int w = 0;
    int h = 0;
};

// Reads a JSON file without throwing; a parse error is reported with its byte position.
std::optional<nlohmann::json> readJsonFile(const std::string& path, const std::string& where, Report& report);
std::optional<nlohmann::json> parseJsonText(const std::string& text, const std::string& where, Report& report);

// Every getter reports a wrongly typed member against the manifest file and the object's
// context ("frames[3] hero.png") and hands back the default, so one manifest shows all its
// faults in one run instead of one per build.
class Fields {
public:
    Fields(const nlohmann::json& object, std::string where, std::string context, Report& report);

    bool has(const char* key) const;
    const nlohmann::json* find(const char* key) const;

    std::string string(const char* key, const std::string& fallback = {}) const;
    std::string requiredString(const char* key) const;
    float number(const char* key, float fallback) const;
    int integer(const char* key, int fallback) const;
    bool flag(const char* key, bool fallback) const;
    std::optional<Vec2f> vec2(const char* key) const;
    // A [w, h] pair of positive integers; reported and empty when missing or bad.
    std::optional<Size2i> size(const char* key, bool bRequired) const;
    // An array of objects; reported when present and not an array of objects.
    std::vector<Fields> objects(const char* key) const;
    Fields child(const char* key) const;

    void error(const std::string& message) const;
    const std::string& where() const { return m_where; }
    const std::string& context() const { return m_context; }
    const nlohmann::json& json() const { return m_json; }
    Report& report() const { return m_report; }

private:
    const nlohmann::json& m_json;
    std::string m_where;
    std::string m_context;
    Report& m_report;
};

} // namespace assetgen
