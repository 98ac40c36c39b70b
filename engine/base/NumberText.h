// NumberText: floating-point numbers to and from text, the same in every locale and library.
#pragma once

#include <charconv>

namespace engine {

// std::from_chars and std::to_chars for floating point where the standard library has them;
// older libraries (the browser build's) have only the integer ones, and there the portable
// forms below do the work through the C library, whose locale is always "C" there.
class NumberText {
public:
    // As std::from_chars: the number at the front of [first, last); no leading blanks, '+' or hex.
    static std::from_chars_result read(const char* first, const char* last, float& out);
    static std::from_chars_result read(const char* first, const char* last, double& out);
    // As std::to_chars: the shortest text that reads back as the same value.
    static std::to_chars_result write(char* first, char* last, float value);
    // Fixed notation with `decimals` digits after the point, rounded.
    static std::to_chars_result writeFixed(char* first, char* last, float value, int decimals);

    // The same through strtof/strtod and snprintf, built everywhere so they are tested everywhere.
    static std::from_chars_result readPortable(const char* first, const char* last, float& out);
    static std::from_chars_result readPortable(const char* first, const char* last, double& out);
    static std::to_chars_result writePortable(char* first, char* last, float value);
    static std::to_chars_result writeFixedPortable(char* first, char* last, float value, int decimals);
};

} // namespace engine
