// TintTo: changes a node's colour to a tint over a duration.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/math/Color.h"

namespace engine {

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B{r, g, b}); }
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

protected:
    Color3B m_end;
    Color3B m_start;
};

} // namespace engine
