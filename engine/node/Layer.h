// Layer: a full-screen grouping node for a scene's content.
#pragma once

#include "engine/node/Node.h"

namespace engine {

// Sized to the visible area when created, placed by its lower-left corner like a scene.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    Layer() = default;
};

} // namespace engine
