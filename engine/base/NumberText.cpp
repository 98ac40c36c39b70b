/*
 * Converts floating-point numbers to and from text with from_chars-style ranges and error codes.
 * read(), write() and writeFixed() go to the standard library when __cpp_lib_to_chars is defined,
 * and otherwise to the portable functions, which wrap strtof, strtod and snprintf. Those portable
 * functions are compiled in both cases, and none of them keeps state between calls.
 */
#include "engine/base/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

namespace {

template <class T>
std::from_chars_result readWithC(const char* first, const char* last, T& out) {
    // from_chars takes neither blanks nor a sign of '+', and reads no hexadecimal: strtod would,
    // so it only sees the characters a decimal number (or inf, nan) can be made of.
    if (first == last || std::strchr(" \t\n\v\f\r+", *first)) return {first, std::errc::invalid_argument};
    // strchr also finds the terminating zero of its set, hence the separate '\0' test. The letter
    // x is not in the set, so "0x10" reads as 0 and stops at the x.
    const char* stop = first;
    while (stop != last && *stop != '\0' && std::strchr("0123456789.eE+-infatyINFATY", *stop)) ++stop;
    // The range need not end in a zero byte but strtof and strtod require one, so they parse a
    // copy.
    const std::string text(first, stop);
    char* end = nullptr;
    // A successful strtod does not reset errno, so an old ERANGE would look like a failure.
    errno = 0;
    T value;
    if constexpr (sizeof(T) == sizeof(float))
        value = std::strtof(text.c_str(), &end);
    else
        value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // Maps the end of the parse back into the caller's range; for "12px" it points at the p.
    const char* ptr = first + (end - text.c_str());
    // As from_chars: too large or too small to hold is an error and leaves `out` alone.
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    out = value;
    return {ptr, std::errc()};
}

std::to_chars_result copyOut(char* first, char* last, const char* text, int length) {
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    // As with to_chars, no terminating zero is written and the result points one past the last
    // character.
    return {first + length, std::errc()};
}

} // namespace

std::from_chars_result NumberText::readPortable(const char* first, const char* last, float& out) {
    return readWithC(first, last, out);
}

std::from_chars_result NumberText::readPortable(const char* first, const char* last, double& out) {
    return readWithC(first, last, out);
}

std::to_chars_result NumberText::writePortable(char* first, char* last, float value) {
    char text[48];
    int length = 0;
    // The fewest significant digits that read back as the same float: nine always do.
    for (int digits = 1; digits <= 9; ++digits) {
        length = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        // NaN never equals itself, so it needs its own exit. 1234.5 fails the round trip with one
        // to four digits and stops at five, as "1234.5".
        if (std::isnan(value) || std::strtof(text, nullptr) == value) break;
    }
    return copyOut(first, last, text, length);
}

std::to_chars_result NumberText::writeFixedPortable(char* first, char* last, float value, int decimals) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return copyOut(first, last, text, length);
}

#if defined(__cpp_lib_to_chars)

// Both branches of this #if must define the same four functions.
std::from_chars_result NumberText::read(const char* first, const char* last, float& out) {
    return std::from_chars(first, last, out);
}
std::from_chars_result NumberText::read(const char* first, const char* last, double& out) {
    return std::from_chars(first, last, out);
}
std::to_chars_result NumberText::write(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result NumberText::writeFixed(char* first, char* last, float value, int decimals) {
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
}

#else

std::from_chars_result NumberText::read(const char* first, const char* last, float& out) {
    return readPortable(first, last, out);
}
std::from_chars_result NumberText::read(const char* first, const char* last, double& out) {
    return readPortable(first, last, out);
}
std::to_chars_result NumberText::write(char* first, char* last, float value) {
    return writePortable(first, last, value);
}
std::to_chars_result NumberText::writeFixed(char* first, char* last, float value, int decimals) {
    return writeFixedPortable(first, last, value, decimals);
}

#endif

} // namespace engine
