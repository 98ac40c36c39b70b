// RemoveSelf: removes the target from its parent (with cleanup) when reached.
#pragma once

#include "engine/action/ActionInstant.h"

namespace engine {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    RemoveSelf* clone() const override;

protected:
    void execute() override;
};

} // namespace engine
