/*
 * Holds a callable and invokes it from execute(); an empty one is accepted and does nothing.
 */
#include "engine/action/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) { return createAutoreleased<CallFunc>(std::move(function)); }

bool CallFunc::init(std::function<void()> function) {
    m_function = std::move(function);
    return true;
}

void CallFunc::execute() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_function) m_function();
}

CallFunc* CallFunc::clone() const { return create(m_function); }

} // namespace engine
