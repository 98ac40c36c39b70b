/*
 * Checks the store's byte format from both sides: what encode() writes must come back from
 * decode() unchanged, and damaged or contradictory bytes must be refused with a fitting reason.
 * Simple damage is made by cutting or flipping an encoded file, which leaves its checksum stale.
 * Deeper faults are put together with FileBuilder, which gathers header fields and body bytes and
 * adds a matching checksum at the end. A refused file must also leave the caller's entries
 * untouched.
 */
#include "engine/storage/KeyValueFile.h"

#include <climits>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>

namespace engine {
namespace {

// Builds store files by hand so that each malformed case can carry a valid checksum and reach
// the checks behind it.
class FileBuilder {
public:
    // The count is written as given and not compared with the entries added, so a case can claim
    // too many or too few. Nothing is laid out until bytes() is called.
    FileBuilder& header(uint32_t count, uint16_t version = KeyValueFile::VERSION, uint16_t flags = 0) {
        m_count = count;
        m_version = version;
        m_flags = flags;
        return *this;
    }
    FileBuilder& u8(uint8_t v) { m_body.push_back(v); return *this; }
    // Low byte first: 0x1234 becomes 34 12. u32() builds on this and puts its low half first.
    FileBuilder& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    FileBuilder& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    FileBuilder& text(const std::string& s) { m_body.insert(m_body.end(), s.begin(), s.end()); return *this; }
    // Starts an entry with its type tag, a two-byte key length and the key; the caller appends the
    // value. The length is the key's real size, so a case with a false length writes these parts
    // by hand.
    FileBuilder& key(uint8_t tag, const std::string& k) { return u8(tag).u16(static_cast<uint16_t>(k.size())).text(k); }

    // Lays out 16 header bytes (magic, version, flags, count, body length), then the body, then
    // the checksum. The body length is the true one, so built files get past the length check.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto put32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
        put32(KeyValueFile::MAGIC);
        out.push_back(static_cast<uint8_t>(m_version));
        out.push_back(static_cast<uint8_t>(m_version >> 8));
        out.push_back(static_cast<uint8_t>(m_flags));
        out.push_back(static_cast<uint8_t>(m_flags >> 8));
        put32(m_count);
        put32(static_cast<uint32_t>(m_body.size()));
        out.insert(out.end(), m_body.begin(), m_body.end());
        // The CRC-32 covers header and body, and is worked out before its own four bytes are
        // appended.
        put32(static_cast<uint32_t>(crc32(0, out.data(), static_cast<uInt>(out.size()))));
        return out;
    }

private:
    uint32_t m_count = 0;
    uint16_t m_version = KeyValueFile::VERSION;
    uint16_t m_flags = 0;
    std::vector<uint8_t> m_body;
};

TEST(KeyValueFile, EveryTypeAndAwkwardValueSurvivesTheRoundTrip) {
    // The values sit at the edges of their types: both integer limits, an empty string, a key of
    // exactly the greatest length. "binary" is given its length of 4 because a plain literal would
    // stop at the NUL inside it.
    KeyValueEntries entries{
        {"Coin", int32_t{2000}},
        {"min", int32_t{INT_MIN}},
        {"max", int32_t{INT_MAX}},
        {"Sound", true},
        {"Music", false},
        {"ratio", 0.1f},
        {"tiny", -1.0e-38f},
        {"empty", std::string()},
        {"binary", std::string("a\0b\xff", 4)},
        {"名字", std::string("英雄 hero")},
        {std::string(KeyValueFile::MAX_KEY_LENGTH, 'k'), std::string(1000, 'v')},
    };
    const auto bytes = KeyValueFile::encode(entries);
    KeyValueEntries back;
    std::string error;
    ASSERT_TRUE(KeyValueFile::decode(bytes, back, error)) << error;
    EXPECT_EQ(back, entries);
    EXPECT_EQ(KeyValueFile::encode(back), bytes) << "the same contents must give the same bytes";
    EXPECT_EQ(KeyValueFile::encodedSize(entries), bytes.size()) << "the size limit is judged by this";

    KeyValueEntries none;
    // No entries at all is a valid file, unlike the empty input refused further down.
    ASSERT_TRUE(KeyValueFile::decode(KeyValueFile::encode({}), none, error)) << error;
    EXPECT_TRUE(none.empty());
}

TEST(KeyValueFile, NaNIsKeptBitForBit) {
    const float nan = std::nanf("");
    KeyValueEntries back;
    std::string error;
    ASSERT_TRUE(KeyValueFile::decode(KeyValueFile::encode({{"f", nan}}), back, error));
    // NaN is unequal to itself, so comparing the maps as in the round trip above would fail even
    // for a correct result. std::get also throws if the value came back as another type.
    EXPECT_TRUE(std::isnan(std::get<float>(back.at("f"))));
}

TEST(KeyValueFile, MalformedInputIsRefusedWithAReason) {
    const std::vector<uint8_t> good = KeyValueFile::encode({{"Coin", int32_t{5}}, {"Name", std::string("abc")}});
    // Changes one bit and leaves the old checksum in place. A flip in byte 0 must still be
    // reported as bad magic, so the magic is judged before the checksum.
    auto flipped = [&](size_t at) { auto b = good; b[at] ^= 0x40; return b; };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A piece of the expected message. Without it a case could pass by being refused for some
        // other reason.
        const char* reason;
    };
    // The last four bytes are the checksum, so a flip at size - 7 lands in the third-last byte of
    // the body. In the built rows tag 1 is an integer, 2 a bool, 3 a float and 4 a string. A
    // string length of 1000 with three bytes present is "cut short", while 0xFFFFFFF0 is "too
    // long": the limit is judged before the bytes that are left.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"header only", cut(16), "too short"},
        {"cut in the body", cut(good.size() - 6), "length mismatch"},
        {"one byte missing", cut(good.size() - 1), "length mismatch"},
        {"bit flip in a value", flipped(good.size() - 7), "checksum"},
        {"bit flip in the checksum", flipped(good.size() - 1), "checksum"},
        {"bad magic", flipped(0), "magic"},
        {"newer version", FileBuilder().header(0, 2).bytes(), "newer version"},
        {"unknown flags", FileBuilder().header(0, 1, 1).bytes(), "flags"},
        {"count beyond the entries", FileBuilder().header(2).key(1, "a").u32(1).bytes(), "entry count"},
        {"count lying high", FileBuilder().header(0xFFFFFFFF).key(1, "a").u32(1).bytes(), "entry count"},
        {"count lying low", FileBuilder().header(1).key(1, "a").u32(1).key(1, "b").u32(2).bytes(), "after the last entry"},
        {"empty key", FileBuilder().header(1).key(2, "").u8(1).u8(0).bytes(), "key length"},
        {"key longer than allowed", FileBuilder().header(1).key(2, std::string(KeyValueFile::MAX_KEY_LENGTH + 1, 'k')).u8(1).bytes(), "key length"},
        {"key running off the end", FileBuilder().header(1).u8(2).u16(40).text("abc").u8(0).u8(0).bytes(), "key cut short"},
        {"key with NUL", FileBuilder().header(1).key(2, std::string("a\0b", 3)).u8(1).bytes(), "NUL"},
        {"bool of 2", FileBuilder().header(1).key(2, "b").u8(2).bytes(), "neither 0 nor 1"},
        {"unknown type", FileBuilder().header(1).key(9, "x").u32(0).bytes(), "unknown value type"},
        {"type zero", FileBuilder().header(1).key(0, "x").u32(0).bytes(), "unknown value type"},
        {"integer cut short", FileBuilder().header(1).key(1, "i").u16(7).bytes(), "integer cut short"},
        {"float cut short", FileBuilder().header(1).key(3, "f").u8(7).u8(7).bytes(), "float cut short"},
        {"string length beyond the file", FileBuilder().header(1).key(4, "s").u32(1000).text("abc").bytes(), "string cut short"},
        {"string longer than allowed", FileBuilder().header(1).key(4, "s").u32(0xFFFFFFF0).text("abc").bytes(), "string too long"},
        {"key stored twice", FileBuilder().header(2).key(1, "a").u32(1).key(1, "a").u32(2).bytes(), "twice"},
    };
    for (const auto& c : cases) {
        // Starts with one entry so that partial results show. In "key stored twice" the first "a"
        // is well formed; a decoder that stored it straight into the output would leave two
        // entries.
        KeyValueEntries out{{"untouched", true}};
        std::string error;
        EXPECT_FALSE(KeyValueFile::decode(c.bytes, out, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(out.size(), 1u) << c.name << ": a failed decode must leave the output alone";
    }
}

} // namespace
} // namespace engine
