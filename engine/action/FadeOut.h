// FadeOut: fades a node down to transparent.
#pragma once

#include "engine/action/FadeTo.h"

namespace engine {

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

} // namespace engine
