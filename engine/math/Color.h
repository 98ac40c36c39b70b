// Colours: 8-bit RGB tints, RGBA vertex colours and float RGBA for clears.
#pragma once

#include <cstdint>

namespace engine {

// Holds colours as plain values in three forms: 8-bit RGB, 8-bit RGBA and float RGBA, each
// compared member by member. A tint and a separate opacity join into a Color4B through its
// constructor from Color3B. The byte forms default to opaque white, while Color4F starts as opaque
// black.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY, ORANGE;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    constexpr Color4B(Color3B c, uint8_t pa) : r(c.r), g(c.g), b(c.b), a(pa) {}
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
    constexpr bool operator==(const Color4F&) const = default;
};

// Defined out here because a constexpr object needs a complete type, which Color3B is not yet
// inside its own braces.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};

} // namespace engine
