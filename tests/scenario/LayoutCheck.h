// LayoutCheck: what is wrong with the layout of the screen the director runs, as a player would see it.
#pragma once

#include "engine/math/Rect.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class FontRasterizer;
class Node;
class Scene;
} // namespace engine

namespace gravok::test {

// One look at a drawn frame (the director must have drawn it: the drawing order is read from the
// last visit). Every control a finger could use now (a touch-enabled, enabled widget that shows a
// picture, a battle button, the joystick) and every text that shows something must lie inside
// the visible area, with what a clipping panel cuts off left out; no control may lie on another
// one a finger can reach; a text must fit the box it is drawn in (a wrapping label its area, a
// text on a picture that picture) and must not lie on another text. What a modal layer (a grey
// layer or veil over the whole screen) covers cannot be touched and is not looked at for
// overlaps. Each fault is one line naming the node, its rectangle and what it breaks.
struct LayoutCheckOptions {
    // Measures a label's whole text for the fit test; null leaves the fit of wrapped texts out.
    engine::FontRasterizer* fonts = nullptr;
    // Subtrees left out (the battle's world: monsters, bullets and their numbers walk off the
    // screen's edges as the camera follows the hero).
    std::function<bool(const engine::Node*)> skip;
    // An overlay a Part lays over the whole screen (the tutorial's girl and words): what it covers
    // of the screen below is its to cover; only its own pieces are looked at against each other.
    std::function<bool(const engine::Node*)> overlay;
    // Pairs a Part stacks on purpose: true when the overlap of a and b (names as in the fault
    // lines) is meant.
    std::function<bool(const std::string& a, const std::string& b)> stacked;
};

std::vector<std::string> checkLayout(engine::Scene* scene, const engine::Rect& visible,
                                     const LayoutCheckOptions& options);

} // namespace gravok::test
