/*
 * Turns a percentage into triangles cut from the quad of a sprite that is held but not added as a
 * child. The setters store their value and mark the cached vertices and indices stale; the getters
 * rebuild them on demand, while a draw rebuilds them unconditionally. Both shapes are laid out in
 * fractions of the quad and pass through one interpolation that yields position and texture
 * coordinates together. Drawing then moves a copy into world space, colours it and submits it with
 * the sprite's own texture and blend function.
 */
#include "engine/node/RadialProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/render/Renderer.h"

namespace engine {

RadialProgress* RadialProgress::create(Sprite* sprite) {
    auto* progress = new RadialProgress();
    if (progress->initWithSprite(sprite)) {
        progress->autorelease();
        return progress;
    }
    // Not yet autoreleased here, so a failed init is undone by a plain delete.
    delete progress;
    return nullptr;
}

bool RadialProgress::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    m_anchorPoint = Vec2(0.5f, 0.5f);
    // A null sprite is accepted: init still succeeds and nothing is drawn until one is set.
    setSprite(sprite);
    return true;
}

void RadialProgress::setSprite(Sprite* sprite) {
    if (sprite == m_sprite.get()) return;
    m_sprite = sprite;
    if (m_sprite) {
        setContentSize(m_sprite->getContentSize());
        // The base versions are named so that the values just read are not written back to the
        // sprite.
        Node::setColor(m_sprite->getColor());
        Node::setOpacity(m_sprite->getOpacity());
    }
    markGeometryDirty();
}

void RadialProgress::setType(Type type) {
    if (type == m_type) return;
    m_type = type;
    markGeometryDirty();
}

void RadialProgress::setPercentage(float percentage) {
    // The finite test comes first because clamp lets NaN through; infinities also become 0, not
    // 100.
    const float clamped = std::isfinite(percentage) ? std::clamp(percentage, 0.f, 100.f) : 0.f;
    if (clamped == m_percentage) return;
    m_percentage = clamped;
    markGeometryDirty();
}

void RadialProgress::setReverseDirection(bool reverse) {
    if (reverse == m_reverse) return;
    m_reverse = reverse;
    markGeometryDirty();
}

void RadialProgress::setMidpoint(Vec2 midpoint) {
    m_midpoint = Vec2(std::clamp(midpoint.x, 0.f, 1.f), std::clamp(midpoint.y, 0.f, 1.f));
    markGeometryDirty();
}

void RadialProgress::setBarChangeRate(Vec2 rate) {
    m_barChangeRate = Vec2(std::clamp(rate.x, 0.f, 1.f), std::clamp(rate.y, 0.f, 1.f));
    markGeometryDirty();
}

void RadialProgress::setColor(const Color3B& color) {
    Node::setColor(color);
    if (m_sprite) m_sprite->setColor(color);
}

void RadialProgress::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (m_sprite) m_sprite->setOpacity(opacity);
}

// Needs a sprite, which build() checks beforehand. The colour stays zeroed until draw fills it in.
Vertex RadialProgress::pointAt(float s, float t) const {
    // Bilinear over the sprite's quad carries its trimming, flips and rotated frames along.
    const Vertex (&q)[4] = m_sprite->getQuad();
    auto mix = [](float a, float b, float k) { return a + (b - a) * k; };
    Vertex v{};
    const float bottomX = mix(q[0].x, q[1].x, s), topX = mix(q[2].x, q[3].x, s);
    const float bottomY = mix(q[0].y, q[1].y, s), topY = mix(q[2].y, q[3].y, s);
    const float bottomU = mix(q[0].u, q[1].u, s), topU = mix(q[2].u, q[3].u, s);
    const float bottomV = mix(q[0].v, q[1].v, s), topV = mix(q[2].v, q[3].v, s);
    v.x = mix(bottomX, topX, t);
    v.y = mix(bottomY, topY, t);
    v.u = mix(bottomU, topU, t);
    v.v = mix(bottomV, topV, t);
    return v;
}

const std::vector<Vertex>& RadialProgress::getVertices() const {
    if (m_geometryDirty) build();
    return m_vertices;
}

const std::vector<uint16_t>& RadialProgress::getIndices() const {
    if (m_geometryDirty) build();
    return m_indices;
}

void RadialProgress::build() const {
    m_geometryDirty = false;
    m_vertices.clear();
    m_indices.clear();
    // Leaves both lists empty, which draw takes as nothing to submit.
    if (!m_sprite || m_percentage <= 0.f) return;
    if (m_type == Type::Radial)
        buildRadial();
    else
        buildBar();
}

void RadialProgress::buildRadial() const {
    constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;
    const float sweep = m_percentage / 100.f * TWO_PI;
    // Worked out for a clockwise sweep; the reverse direction mirrors s.
    const float mx = m_reverse ? 1.f - m_midpoint.x : m_midpoint.x, my = m_midpoint.y;
    auto emit = [&](float s, float t) { m_vertices.push_back(pointAt(m_reverse ? 1.f - s : s, t)); };
    // Angle clockwise from 12 o'clock, in [0, 2 pi).
    auto angleTo = [&](float s, float t) {
        float a = std::atan2(s - mx, t - my);
        if (a < 0.f) a += TWO_PI;
        return a;
    };
    emit(mx, my);
    emit(mx, 1.f);
    // The corners the sweep passes, in clockwise order from the top edge.
    const Vec2 corners[4] = {{1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 1.f}};
    for (const Vec2& corner : corners)
        if (angleTo(corner.x, corner.y) < sweep) emit(corner.x, corner.y);
    // A full turn closes on the exact starting point instead of one rounded through sine and
    // cosine.
    if (m_percentage >= 100.f) {
        emit(mx, 1.f);
    } else {
        // Where the sweep's edge meets the border of the picture.
        const float dx = std::sin(sweep), dy = std::cos(sweep);
        // The nearest border along the edge's direction wins; near-zero components are skipped to
        // avoid dividing by them. At 25% from the middle, dx is 1 and reach 0.5, so the edge ends
        // at (1, 0.5), after the one corner passed, (1, 1).
        float reach = std::numeric_limits<float>::max();
        if (dx > 1e-6f) reach = std::min(reach, (1.f - mx) / dx);
        if (dx < -1e-6f) reach = std::min(reach, -mx / dx);
        if (dy > 1e-6f) reach = std::min(reach, (1.f - my) / dy);
        if (dy < -1e-6f) reach = std::min(reach, -my / dy);
        emit(std::clamp(mx + dx * reach, 0.f, 1.f), std::clamp(my + dy * reach, 0.f, 1.f));
    }
    // Four vertices give 0,1,2 and 0,2,3. Writing the test as i + 1 < size avoids unsigned
    // wrap-around on a short list.
    for (size_t i = 1; i + 1 < m_vertices.size(); ++i) {
        m_indices.push_back(0);
        m_indices.push_back(static_cast<uint16_t>(i));
        m_indices.push_back(static_cast<uint16_t>(i + 1));
    }
}

void RadialProgress::buildBar() const {
    const float alpha = m_percentage / 100.f;
    // Along each axis the bar covers 1 - rate * (1 - alpha) and grows out of the midpoint.
    const float lengthS = 1.f - m_barChangeRate.x * (1.f - alpha);
    const float lengthT = 1.f - m_barChangeRate.y * (1.f - alpha);
    const float s0 = m_midpoint.x * (1.f - lengthS), t0 = m_midpoint.y * (1.f - lengthT);
    m_vertices.push_back(pointAt(s0, t0));
    m_vertices.push_back(pointAt(s0 + lengthS, t0));
    m_vertices.push_back(pointAt(s0, t0 + lengthT));
    m_vertices.push_back(pointAt(s0 + lengthS, t0 + lengthT));
    m_indices = {0, 1, 2, 2, 1, 3};
}

void RadialProgress::draw(Renderer& renderer, const AffineTransform& transform) {
    // The sprite's frame may have changed since the geometry was last worked out (an animated
    // sprite), so a drawn frame always works it out again.
    build();
    if (!m_sprite || m_indices.empty()) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    std::vector<Vertex>& world = m_world;
    // Copied so that the cached vertices stay in content space for the getters.
    world.assign(m_vertices.begin(), m_vertices.end());
    for (Vertex& v : world) {
        const Vec2 p = transform.apply({v.x, v.y});
        v.x = p.x;
        v.y = p.y;
        v.color = color;
    }
    renderer.drawTriangles(m_sprite->getTexture(), m_sprite->getBlendFunc(), world.data(),
                           static_cast<uint32_t>(world.size()), m_indices.data(), static_cast<uint32_t>(m_indices.size()));
}

} // namespace engine
