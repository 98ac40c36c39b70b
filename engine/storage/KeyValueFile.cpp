/*
 * Turns a map of keys and typed values into one block of bytes and back. encode() writes a header,
 * the entries and a checksum through Writer; decode() reads the same layout through Reader and
 * refuses the whole input at the first mismatch. encodedSize() repeats the layout's arithmetic, so
 * a change to the layout has to be made in all three. encode() checks no limits: its caller must
 * keep to those decode() enforces, or the result will not load.
 */
#include "engine/storage/KeyValueFile.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include <zlib.h>

#include "engine/base/BitCast.h"

namespace engine {
namespace {

// 4 + 2 + 2 + 4 + 4 bytes, which puts the body length at offset 12, where encode() patches it.
constexpr size_t HEADER_SIZE = 16;  // magic, version, flags, count, body length
constexpr size_t TRAILER_SIZE = 4;  // CRC-32

// The tag on disk is the variant's index + 1; these pin that order.
enum Tag : uint8_t { TAG_INTEGER = 1, TAG_BOOL = 2, TAG_FLOAT = 3, TAG_STRING = 4 };
// Reordering KeyValue would give the values in existing files another type when they are read.
static_assert(std::is_same_v<std::variant_alternative_t<TAG_INTEGER - 1, KeyValue>, int32_t>);
static_assert(std::is_same_v<std::variant_alternative_t<TAG_BOOL - 1, KeyValue>, bool>);
static_assert(std::is_same_v<std::variant_alternative_t<TAG_FLOAT - 1, KeyValue>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<TAG_STRING - 1, KeyValue>, std::string>);

// Numbers go out low byte first by shifting, so the bytes do not depend on the host: u16(0x0102)
// appends 02 01.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}
    void u8(uint8_t v) { m_out.push_back(v); }
    void u16(uint16_t v) { for (int i = 0; i < 2; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i))); }
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i))); }
    void bytes(const std::string& s) { m_out.insert(m_out.end(), s.begin(), s.end()); }
    void patch32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) m_out[at + i] = static_cast<uint8_t>(v >> (8 * i)); }

private:
    std::vector<uint8_t>& m_out;
};

// Every read checks what is left first, so a short or lying length can never read past the end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    size_t left() const { return m_bytes.size() - m_pos; }
    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = m_bytes[m_pos++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = static_cast<uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        // Widened before the shift: a byte promotes to int, and shifting that by 24 could reach
        // the sign bit.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_bytes[m_pos + i]) << (8 * i);
        m_pos += 4;
        return true;
    }
    bool string(size_t length, std::string& out) {
        if (left() < length) return false;
        out.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
        m_pos += length;
        return true;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

uint32_t crc(std::span<const uint8_t> bytes) {
    uLong value = crc32(0L, Z_NULL, 0);
    // zlib takes a 32-bit length; the file limit keeps every buffer well under it.
    value = crc32(value, bytes.data(), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(value);
}

bool fail(std::string& error, const char* what) {
    error = what;
    return false;
}

} // namespace

std::vector<uint8_t> KeyValueFile::encode(const KeyValueEntries& entries) {
    std::vector<uint8_t> out;
    out.reserve(HEADER_SIZE + TRAILER_SIZE + entries.size() * 24);
    Writer w(out);
    w.u32(MAGIC);
    w.u16(VERSION);
    w.u16(0);
    w.u32(static_cast<uint32_t>(entries.size()));
    w.u32(0);  // body length, patched below
    for (const auto& [key, value] : entries) {
        w.u8(static_cast<uint8_t>(value.index() + 1));
        w.u16(static_cast<uint16_t>(key.size()));
        w.bytes(key);
        std::visit(
            [&w](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) w.u32(static_cast<uint32_t>(v));
                else if constexpr (std::is_same_v<T, bool>) w.u8(v ? 1 : 0);
                else if constexpr (std::is_same_v<T, float>) w.u32(bitCast<uint32_t>(v));
                else {
                    w.u32(static_cast<uint32_t>(v.size()));
                    w.bytes(v);
                }
            },
            value);
    }
    // Has to precede the checksum, which covers the header too. crc(out) is worked out before its
    // own four bytes are appended.
    w.patch32(12, static_cast<uint32_t>(out.size() - HEADER_SIZE));
    w.u32(crc(out));
    return out;
}

// An integer under the key "gold" takes 1 + 2 + 4 + 4 = 11 bytes, so a store holding only that is
// 31 bytes long; an empty one is 20.
size_t KeyValueFile::encodedSize(const KeyValueEntries& entries) {
    size_t size = HEADER_SIZE + TRAILER_SIZE;
    for (const auto& [key, value] : entries) {
        size += 1 + 2 + key.size();
        if (const auto* s = std::get_if<std::string>(&value)) size += 4 + s->size();
        else size += std::holds_alternative<bool>(value) ? 1 : 4;
    }
    return size;
}

bool KeyValueFile::decode(std::span<const uint8_t> bytes, KeyValueEntries& out, std::string& error) {
    // With this much present the header and trailer reads below cannot fail, which is why their
    // results are not tested, and the subtraction in the length check cannot wrap around.
    if (bytes.size() < HEADER_SIZE + TRAILER_SIZE) return fail(error, "file too short");
    if (bytes.size() > MAX_FILE_SIZE) return fail(error, "file too large");

    Reader header(bytes);
    uint32_t magic = 0, count = 0, bodyLength = 0;
    uint16_t version = 0, flags = 0;
    header.u32(magic);
    header.u16(version);
    header.u16(flags);
    header.u32(count);
    header.u32(bodyLength);
    if (magic != MAGIC) return fail(error, "not a store file (bad magic)");
    // Version and flags are tested before the checksum, so a file from a newer version is reported
    // as that and not as damaged.
    if (version != VERSION) return fail(error, version > VERSION ? "written by a newer version" : "unknown version");
    if (flags != 0) return fail(error, "unknown flags");
    // A file of 31 bytes must state a body of 11.
    if (bodyLength != bytes.size() - HEADER_SIZE - TRAILER_SIZE) return fail(error, "truncated or padded (length mismatch)");

    const size_t checked = bytes.size() - TRAILER_SIZE;
    Reader trailer(bytes.subspan(checked));
    uint32_t stored = 0;
    trailer.u32(stored);
    if (stored != crc(bytes.first(checked))) return fail(error, "checksum mismatch");

    // Each entry takes at least 5 bytes (tag, key length, a one-byte key, a bool), which bounds
    // the count before anything is parsed.
    if (count > MAX_ENTRIES || count > bodyLength / 5) return fail(error, "entry count out of range");

    // Filled apart from `out`, so an entry that fails halfway leaves the caller's map as it was.
    KeyValueEntries entries;
    // Limited to the body, so a wrong length inside an entry cannot reach into the checksum.
    Reader body(bytes.subspan(HEADER_SIZE, bodyLength));
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t tag = 0;
        uint16_t keyLength = 0;
        std::string key;
        if (!body.u8(tag) || !body.u16(keyLength)) return fail(error, "entry cut short");
        if (keyLength == 0 || keyLength > MAX_KEY_LENGTH) return fail(error, "key length out of range");
        if (!body.string(keyLength, key)) return fail(error, "key cut short");
        if (key.find('\0') != std::string::npos) return fail(error, "key holds a NUL byte");

        KeyValue value;
        switch (tag) {
        case TAG_INTEGER: {
            uint32_t v = 0;
            if (!body.u32(v)) return fail(error, "integer cut short");
            // Undoes the cast in encode(): -1 is stored as FF FF FF FF and comes back as -1.
            value = static_cast<int32_t>(v);
            break;
        }
        case TAG_BOOL: {
            uint8_t v = 0;
            if (!body.u8(v)) return fail(error, "bool cut short");
            // encode() writes only 0 or 1, so another value cannot be its output.
            if (v > 1) return fail(error, "bool is neither 0 nor 1");
            value = v == 1;
            break;
        }
        case TAG_FLOAT: {
            uint32_t v = 0;
            if (!body.u32(v)) return fail(error, "float cut short");
            value = bitCast<float>(v);
            break;
        }
        case TAG_STRING: {
            uint32_t length = 0;
            std::string s;
            if (!body.u32(length)) return fail(error, "string length cut short");
            if (length > MAX_STRING_LENGTH) return fail(error, "string too long");
            if (!body.string(length, s)) return fail(error, "string cut short");
            value = std::move(s);
            break;
        }
        default:
            return fail(error, "unknown value type");
        }
        // encode() cannot repeat a key, as it walks a map. The order of keys is not checked:
        // unsorted entries load, and are sorted when next encoded.
        if (!entries.emplace(std::move(key), std::move(value)).second) return fail(error, "key stored twice");
    }
    // Catches a count too small for the body; one too large has already failed on an entry cut
    // short.
    if (body.left() != 0) return fail(error, "bytes after the last entry");
    out = std::move(entries);
    return true;
}

} // namespace engine
