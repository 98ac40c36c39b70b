// Hide: makes the target invisible when reached.
#pragma once

#include "engine/action/ActionInstant.h"

namespace engine {

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    Hide* clone() const override;

protected:
    void execute() override;
};

} // namespace engine
