/*
 * Builds a scene whose content size is read from the director once, in init, and not refreshed
 * here afterwards.
 */
#include "engine/node/Scene.h"

#include "engine/director/Director.h"

namespace engine {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance().getVisibleSize());
    return true;
}

} // namespace engine
