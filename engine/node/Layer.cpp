/*
 * Sets up a node as large as the director's visible area that scales and turns about its centre.
 */
#include "engine/node/Layer.h"

#include "engine/director/Director.h"

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance().getVisibleSize());
    return true;
}

} // namespace engine
