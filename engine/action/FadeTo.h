// FadeTo: changes a node's opacity to a value over a duration.
#pragma once

#include <cstdint>

#include "engine/action/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t m_end = 255;
    uint8_t m_start = 255;
};

} // namespace engine
