// FadeIn: fades a node up to full opacity.
#pragma once

#include "engine/action/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

} // namespace engine
