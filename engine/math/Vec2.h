// 2D vector and point type used for every position in the engine and the game.
#pragma once

#include <cmath>

namespace engine {

// Keeps two floats passed by value, with operators that return new vectors and compound forms that
// change the vector in place. Length, distance and interpolation build on them. Equality is exact,
// so positions that differ only by rounding compare unequal.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing lengths, without the square root.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies counter-clockwise of this vector, with y up: (1,0) cross (0,1) is 1.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    // A zero vector has no direction, so it comes back as zero rather than being divided by its
    // length.
    Vec2 normalized() const {
        const float len = length();
        return len > 0.f ? Vec2{x / len, y / len} : Vec2{};
    }
    // Angle in radians from the +x axis, counter-clockwise.
    float angle() const { return std::atan2(y, x); }
    static Vec2 forAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }
    // t is not clamped: between 0 and 10, 0.5 gives 5 and 1.5 overshoots to 15.
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

using Point = Vec2;

} // namespace engine
