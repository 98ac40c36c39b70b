// Stage: a harness with a running scene and one node on it, where most engine tests begin.
#pragma once

#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "tests/support/Harness.h"

namespace gravok::test {

struct Stage {
    explicit Stage(HarnessOptions options = {});

    Harness harness;
    engine::Scene* scene = nullptr;  // the running scene
    engine::Node* node = nullptr;    // a plain child of the scene
};

} // namespace gravok::test
