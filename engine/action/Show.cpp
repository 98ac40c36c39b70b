/*
 * Turns the target's visibility on; having no state, a clone is simply new.
 */
#include "engine/action/Show.h"

#include "engine/node/Node.h"

namespace engine {

Show* Show::create() { return createAutoreleased<Show>(); }

void Show::execute() { m_target->setVisible(true); }

Show* Show::clone() const { return create(); }

} // namespace engine
