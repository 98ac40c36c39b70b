// The portable float conversions (the browser build's) against the standard library's.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/NumberText.h"

using engine::NumberText;

namespace {

// The expected side is computed by the library at run time, so a new case needs only its text in
// the table. Both outputs start at -7, a value none of the texts spells, which makes an untouched
// output recognisable.
TEST(NumberText, PortableReadingAgreesWithFromChars) {
    // Each text, read whole and as a prefix, must give from_chars' value, stop and error.
    const char* texts[] = {"0",     "1.5",   "-2.25", "1e3",   "3.4028235e38", "1e39",  "1e-50", "  1",
                           "+1",    "0x10",  "abc",   "12px",  ".5",           "5.",    "-",     "inf",
                           "-1e-3", "7e",    "nan",   "", "0.1"};
    for (const char* text : texts) {
        const char* end = text + std::strlen(text);
        float expected = -7.f, actual = -7.f;
        const auto want = std::from_chars(text, end, expected);
        const auto got = NumberText::readPortable(text, end, actual);
        EXPECT_EQ(got.ec, want.ec) << '"' << text << '"';
        // Stops are compared as offsets from the start: "12px" stops at 2, and "7e" at 1 because
        // an exponent without digits is not part of the number.
        EXPECT_EQ(got.ptr - text, want.ptr - text) << '"' << text << '"';
        // NaN never equals itself, so for "nan" only the error and the stop are compared.
        if (want.ec == std::errc() && !std::isnan(expected)) {
            EXPECT_EQ(actual, expected) << '"' << text << '"';
        }
        if (want.ec != std::errc()) {
            EXPECT_EQ(actual, -7.f) << "left alone on an error: \"" << text << '"';
        }

        // The double pass is not a repeat: 1e39 and 1e-50 are out of range for float but ordinary
        // doubles.
        double expectedD = -7.0, actualD = -7.0;
        const auto wantD = std::from_chars(text, end, expectedD);
        const auto gotD = NumberText::readPortable(text, end, actualD);
        EXPECT_EQ(gotD.ec, wantD.ec) << '"' << text << '"';
        if (wantD.ec == std::errc() && !std::isnan(expectedD)) {
            EXPECT_EQ(actualD, expectedD) << '"' << text << '"';
        }
    }
}

TEST(NumberText, PortableWritingReadsBackAndRoundsFixedLikeToChars) {
    for (float value : {0.f, 1.f, -0.5f, 0.1f, 1.f / 3.f, 123456.78f, 3.4028235e38f, 1e-30f, 16.6666679f}) {
        char text[64];
        const auto written = NumberText::writePortable(text, text + sizeof text, value);
        // Must hold before the text is used: the characters end at written.ptr, and no terminator
        // is relied on.
        ASSERT_EQ(written.ec, std::errc());
        float back = 0.f;
        // The library reads the text back, so a mistake in readPortable cannot hide one in
        // writePortable.
        std::from_chars(text, written.ptr, back);
        EXPECT_EQ(back, value) << std::string(text, written.ptr);

        // 64 characters are enough for the largest value here: 39 digits, a point and three
        // decimals make 43.
        char fixed[64], expected[64];
        const auto a = NumberText::writeFixedPortable(fixed, fixed + sizeof fixed, value, 3);
        const auto b = std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed, 3);
        EXPECT_EQ(std::string(fixed, a.ptr), std::string(expected, b.ptr));
    }
    // "123" needs three characters and the buffer holds two.
    char small[2];
    EXPECT_EQ(NumberText::writePortable(small, small + sizeof small, 123.f).ec, std::errc::value_too_large);
}

} // namespace
