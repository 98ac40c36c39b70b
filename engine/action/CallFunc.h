// CallFunc: calls a function once when reached in a sequence.
#pragma once

#include <functional>

#include "engine/action/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);
    CallFunc* clone() const override;

protected:
    void execute() override;
    std::function<void()> m_function;
};

} // namespace engine
