// KeyValueFile: the key-value store's file format, encoded and decoded from bytes (no I/O).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using KeyValue = std::variant<int32_t, bool, float, std::string>;
// Ordered so that the same contents always encode to the same bytes.
using KeyValueEntries = std::map<std::string, KeyValue, std::less<>>;

// Layout (little-endian) in engine/storage/README.md: magic, version, entry count, the entries,
// and a CRC-32 of everything before it. Decoding treats the bytes as hostile: every length is
// checked against the remaining input and the limits below before anything is allocated.
class KeyValueFile {
public:
    static constexpr uint32_t MAGIC = 0x53564B47;  // "GKVS" on disk
    static constexpr uint16_t VERSION = 1;
    static constexpr size_t MAX_KEY_LENGTH = 1024;
    static constexpr size_t MAX_STRING_LENGTH = 1 << 20;
    static constexpr size_t MAX_ENTRIES = 1 << 16;
    static constexpr size_t MAX_FILE_SIZE = 64u << 20;

    static std::vector<uint8_t> encode(const KeyValueEntries& entries);
    // The length encode() would return, worked out without building the bytes.
    static size_t encodedSize(const KeyValueEntries& entries);
    // Fills `out` only on success; on failure `error` says what was wrong, for the log line.
    static bool decode(std::span<const uint8_t> bytes, KeyValueEntries& out, std::string& error);
};

} // namespace engine
