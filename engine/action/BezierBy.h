// BezierBy: moves a node along a cubic Bezier curve given relative to its start.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/math/Vec2.h"

namespace engine {

// Two control points and the end point of a cubic curve that starts at the node.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The curve's points are offsets from where the node stands when the action starts; like
// MoveBy, it adds up with other moves running at the same time.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;

    // The cubic through p0..p3 at t; exactly p3 at t = 1.
    static Vec2 pointAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t);

protected:
    BezierConfig m_config;
    Vec2 m_start;
    Vec2 m_previous;
};

} // namespace engine
