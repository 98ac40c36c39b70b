// 2D affine transform (a b c d tx ty): x' = a x + c y + tx, y' = b x + d y + ty.
#pragma once

#include <cmath>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace engine {

struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0.f, 0.f, sy, 0.f, 0.f}; }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // (this * other): apply `other` first, then this one.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
                b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    constexpr float determinant() const { return a * d - b * c; }

    // Identity when there is no inverse (a scale of 0 on some axis); check determinant() first
    // where that matters.
    AffineTransform inverse() const {
        const float det = determinant();
        if (det == 0.f) return {};
        const float inv = 1.f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    Rect applyToRect(const Rect& r) const {
        const Vec2 p0 = apply({r.getMinX(), r.getMinY()}), p1 = apply({r.getMaxX(), r.getMinY()});
        const Vec2 p2 = apply({r.getMinX(), r.getMaxY()}), p3 = apply({r.getMaxX(), r.getMaxY()});
        const float x0 = std::fmin(std::fmin(p0.x, p1.x), std::fmin(p2.x, p3.x));
        const float x1 = std::fmax(std::fmax(p0.x, p1.x), std::fmax(p2.x, p3.x));
        const float y0 = std::fmin(std::fmin(p0.y, p1.y), std::fmin(p2.y, p3.y));
        const float y1 = std::fmax(std::fmax(p0.y, p1.y), std::fmax(p2.y, p3.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const AffineTransform&) const = default;
};

} // namespace engine
