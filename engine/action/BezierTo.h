// BezierTo: moves a node along a cubic Bezier curve given in its parent's space.
#pragma once

#include "engine/action/BezierBy.h"

namespace engine {

// The control points and the end are absolute; the node ends exactly on the end point.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierTo* clone() const override;

protected:
    BezierConfig m_config;
    Vec2 m_start;
};

} // namespace engine
