/*
 * Calls removeFromParentAndCleanup(true) on the target from execute(); there are no settings for a
 * clone to carry over.
 */
#include "engine/action/RemoveSelf.h"

#include "engine/node/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create() { return createAutoreleased<RemoveSelf>(); }

void RemoveSelf::execute() { m_target->removeFromParentAndCleanup(true); }

RemoveSelf* RemoveSelf::clone() const { return create(); }

} // namespace engine
