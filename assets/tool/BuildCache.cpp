/*
 * Keeps the build record as a map from source to hash and outputs, stored as a tab-separated text
 * file. load() replaces the whole map, and save() writes it in key order. The hash takes a seed,
 * so callers can chain several inputs into one value.
 */
#include "BuildCache.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace assetgen {

// FNV-1a steps with wrapping 64-bit arithmetic. Feeding one result in as the next seed equals
// hashing the joined bytes: hash("b", hash("a")) is hash("ab"). Empty input returns the seed.
uint64_t BuildCache::hash(std::string_view bytes, uint64_t seed) {
    uint64_t h = seed;
    for (unsigned char c : bytes) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

void BuildCache::load(const std::string& file) {
    m_entries.clear();
    std::ifstream in(file);
    std::string line;
    // One line per source: source TAB hash TAB output TAB output ... A damaged line only costs
    // a rebuild of that source.
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        if (fields.size() < 2) continue;
        Entry entry;
        char* end = nullptr;
        entry.hash = std::strtoull(fields[1].c_str(), &end, 16);
        // The hash must be hexadecimal to its last character: "ff" gives 255, while "fg" drops the
        // line.
        if (fields[1].empty() || *end != '\0') continue;
        entry.outputs.assign(fields.begin() + 2, fields.end());
        m_entries[fields[0]] = std::move(entry);
    }
}

bool BuildCache::save(const std::string& file) const {
    std::string temporary = file + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& [source, entry] : m_entries) {
            std::ostringstream hex;
            hex << std::hex << entry.hash;
            out << source << '\t' << hex.str();
            for (const std::string& output : entry.outputs) out << '\t' << output;
            out << '\n';
        }
        if (!out) return false;
    }
    // The inner block has closed the stream by now, so the rename moves a finished file.
    return std::rename(temporary.c_str(), file.c_str()) == 0;
}

// The pointer refers into the map: a later set() for the same source changes what it shows, and
// load() invalidates it.
const BuildCache::Entry* BuildCache::find(const std::string& source) const {
    auto it = m_entries.find(source);
    return it == m_entries.end() ? nullptr : &it->second;
}

void BuildCache::set(const std::string& source, Entry entry) { m_entries[source] = std::move(entry); }

} // namespace assetgen
