/*
 * Brings up the harness, runs a new scene on its director, then adds one node.
 */
#include "tests/support/Stage.h"

namespace gravok::test {

Stage::Stage(HarnessOptions options) : harness(std::move(options)) {
    scene = engine::Scene::create();
    harness.director().runWithScene(scene);
    node = engine::Node::create();
    scene->addChild(node);
}

} // namespace gravok::test
