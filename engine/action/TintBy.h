// TintBy: shifts a node's colour by signed amounts over a duration.
#pragma once

#include <cstdint>

#include "engine/action/ActionInterval.h"
#include "engine/math/Color.h"

namespace engine {

// Each channel moves by its delta and is clamped to 0..255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    bool init(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;

protected:
    int16_t m_deltaR = 0, m_deltaG = 0, m_deltaB = 0;
    Color3B m_start;
};

} // namespace engine
