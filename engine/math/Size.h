// Width and height in design units or pixels.
#pragma once

#include "engine/math/Vec2.h"

namespace engine {

// Pairs a width with a height, scales both by one factor and converts to a Vec2 for position
// arithmetic; negative sides are not rejected.
struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;
    constexpr Vec2 toVec2() const { return {width, height}; }
};

} // namespace engine
