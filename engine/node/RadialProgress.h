// RadialProgress: shows part of a sprite, revealed by a clockwise sweep from 12 o'clock (radial)
// or by a bar growing from a midpoint.
#pragma once

#include <vector>

#include "engine/node/Sprite.h"

namespace engine {

class RadialProgress : public Node {
public:
    enum class Type { Radial, Bar };

    static RadialProgress* create(Sprite* sprite);

    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }
    void setType(Type type);
    Type getType() const { return m_type; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    // Radial: counter-clockwise instead of clockwise.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return m_reverse; }
    // Bar: the point (0..1 of the sprite) the bar grows from, and how much each axis grows
    // ((1,0) a horizontal bar from the midpoint, (0,1) a vertical one).
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return m_midpoint; }
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return m_barChangeRate; }

    // Colour and opacity are the sprite's.
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    // The revealed geometry in content space: a triangle fan for the radial type (vertex 0 is
    // the centre), one quad for the bar type. Worked out when it is asked for or drawn, not on
    // every change: a cool-down sweeps its percentage every frame, also where nothing draws.
    const std::vector<Vertex>& getVertices() const;
    const std::vector<uint16_t>& getIndices() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    RadialProgress() = default;
    void markGeometryDirty() { m_geometryDirty = true; }
    void build() const;
    void buildRadial() const;
    void buildBar() const;
    // A point at (s, t) in 0..1 of the sprite's quad, with its texture coordinates.
    Vertex pointAt(float s, float t) const;

    RefPtr<Sprite> m_sprite;
    Type m_type = Type::Radial;
    float m_percentage = 0.f;
    bool m_reverse = false;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1.f, 1.f};
    mutable std::vector<Vertex> m_vertices;
    mutable std::vector<uint16_t> m_indices;
    mutable bool m_geometryDirty = true;
    std::vector<Vertex> m_world;  // a draw's vertices in world space, kept for the next frame's
};

} // namespace engine
