// Remembers, per source, the hash it was built from and the pack files it wrote, so that an
// unchanged source is not rebuilt and files no source writes any more are removed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

class BuildCache {
public:
    struct Entry {
        uint64_t hash = 0;
        std::vector<std::string> outputs;
    };

    void load(const std::string& file);
    bool save(const std::string& file) const;

    const Entry* find(const std::string& source) const;
    void set(const std::string& source, Entry entry);
    const std::map<std::string, Entry>& entries() const { return m_entries; }

    static uint64_t hash(std::string_view bytes, uint64_t seed = 1469598103934665603ull);

private:
    std::map<std::string, Entry> m_entries;
};

} // namespace assetgen
