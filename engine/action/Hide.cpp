/*
 * Calls setVisible(false) from execute() and saves no earlier visibility to restore.
 */
#include "engine/action/Hide.h"

#include "engine/node/Node.h"

namespace engine {

Hide* Hide::create() { return createAutoreleased<Hide>(); }

void Hide::execute() { m_target->setVisible(false); }

Hide* Hide::clone() const { return create(); }

} // namespace engine
