// Scene: the root of a node tree the director runs; sized to the visible area.
#pragma once

#include "engine/node/Node.h"

namespace engine {

// A scene takes the visible size of the moment it is created as its content size and places
// its lower-left corner at its position, whatever the anchor point.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    Scene() = default;
};

} // namespace engine
