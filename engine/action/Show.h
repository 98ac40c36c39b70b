// Show: makes the target visible when reached.
#pragma once

#include "engine/action/ActionInstant.h"

namespace engine {

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    Show* clone() const override;

protected:
    void execute() override;
};

} // namespace engine
