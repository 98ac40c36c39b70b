// The key-value store file decoder fed arbitrary bytes, once as they are and once with the
// length and checksum made right so that the fuzzer reaches the entry checks behind them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/storage/KeyValueFile.h"

namespace {

void decodeAndCheck(const std::vector<uint8_t>& bytes) {
    engine::KeyValueEntries entries;
    std::string error;
    if (!engine::KeyValueFile::decode(bytes, entries, error)) return;
    // Whatever decodes must survive being written and read again unchanged: a store that loads
    // once and then fails after its next flush would lose the player's progress.
    const std::vector<uint8_t> written = engine::KeyValueFile::encode(entries);
    engine::KeyValueEntries again;
    if (!engine::KeyValueFile::decode(written, again, error)) __builtin_trap();
    if (engine::KeyValueFile::encode(again) != written) __builtin_trap();
    // A commit refuses a store by this size before it encodes; it must be the real one.
    if (engine::KeyValueFile::encodedSize(entries) != written.size()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    decodeAndCheck(bytes);

    if (bytes.size() < 20) return 0;
    const auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, engine::KeyValueFile::MAGIC);
    bytes[4] = 1;
    bytes[5] = 0;
    bytes[6] = 0;
    bytes[7] = 0;
    put32(12, static_cast<uint32_t>(bytes.size() - 20));
    put32(bytes.size() - 4, static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size() - 4))));
    decodeAndCheck(bytes);
    return 0;
}
