// The UTF-8 decoding that turns game texts into Java strings: malformed input never reaches the VM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JavaString.h"

namespace {

// Feeds a table of byte strings to JavaString::toUtf16 and compares the whole result, so the
// number of replacement characters is checked as well as their value.
TEST(JavaString, DecodesUtf8AndReplacesWhatIsNotACharacter) {
    constexpr jchar BAD = 0xFFFD;
    struct Case {
        const char* name;
        std::string utf8;
        std::vector<jchar> utf16;
    };
    // A rejected sequence gives one BAD for each of its bytes, not one in all: F4 90 80 80 becomes
    // four. A broken lead byte does not swallow what follows it, so E5 then A keeps the A.
    const Case cases[] = {
        {"ascii", "Win", {'W', 'i', 'n'}},
        {"chinese", "\xE5\x8A\xA0", {0x52A0}},
        {"four bytes become a surrogate pair", "\xF0\x9F\x94\xA5", {0xD83D, 0xDD25}},
        {"embedded nul is kept", std::string("a\0b", 3), {'a', 0, 'b'}},
        {"overlong two-byte slash", "\xC0\xAF", {BAD, BAD}},
        {"overlong three-byte nul", "\xE0\x80\x80", {BAD, BAD, BAD}},
        {"encoded surrogate", "\xED\xA0\x80", {BAD, BAD, BAD}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {BAD, BAD, BAD, BAD}},
        {"cut short at the end", "x\xE5\x8A", {'x', BAD, BAD}},
        {"continuation missing mid-text", "\xE5" "A", {BAD, 'A'}},
        {"stray continuation", "\x80z", {BAD, 'z'}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(JavaString::toUtf16(c.utf8), c.utf16) << c.name;
}

} // namespace
