/*
 * Moves a gamepad's focus among the widgets of the running scene and draws a four-bar frame round
 * the focused one. targets() walks the scene graph for widgets that a touch at their own centre
 * would reach; move() and activationPoint() choose from that list, and focused() checks the
 * remembered widget against it. The list is rebuilt on each call, and only weak handles are kept
 * in between. Choosing a widget goes through focus(), which also places the frame at once.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

constexpr Color4B FRAME_COLOUR{255, 214, 64, 235};

Widget* rootOf(Widget* widget) {
    Widget* root = widget;
    while (Widget* up = root->getWidgetParent()) root = up;
    return root;
}

// The flag is passed by value: a widget that is not pad focusable switches it off for its whole
// subtree and leaves its siblings alone. Plain nodes hand it on unchanged.
void collect(Node* node, bool focusable, std::vector<Widget*>& out) {
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget) {
        focusable = focusable && widget->isPadFocusable();
        if (focusable && widget->isTouchEnabled() && widget->isEnabled() && widget->hasTouchEventListener())
            out.push_back(widget);
    }
    for (Node* child : node->getChildren()) collect(child, focusable, out);
}

} // namespace

// The scene holds the frame as a child, so without this it would stay on screen after the
// navigator is gone.
FocusNavigator::~FocusNavigator() {
    if (Node* frame = m_frame.get()) frame->removeFromParent();
}

Rect FocusNavigator::worldBox(const Widget* widget) {
    const Size size = widget->getContentSize();
    // A rotated or mirrored widget has no fixed lowest corner, so four are needed: 100 by 20 after
    // a quarter turn gives a box 20 wide and 100 high.
    const Vec2 corners[4] = {widget->convertToWorldSpace({0.f, 0.f}), widget->convertToWorldSpace({size.width, 0.f}),
                             widget->convertToWorldSpace({0.f, size.height}),
                             widget->convertToWorldSpace({size.width, size.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<Widget*> FocusNavigator::targets() {
    std::vector<Widget*> all, out;
    Scene* scene = m_director.getRunningScene();
    if (!scene || m_director.isInTransition()) return out;
    collect(scene, true, all);
    const Size visible = m_director.getVisibleSize();
    for (Widget* w : all) {
        const Rect box = worldBox(w);
        const Vec2 centre{box.getMidX(), box.getMidY()};
        if (box.size.width <= 0.f || box.size.height <= 0.f) continue;
        if (centre.x < 0.f || centre.y < 0.f || centre.x > visible.width || centre.y > visible.height) continue;
        // Only what a finger at its centre would reach: its tree takes touches now and nothing
        // of that tree lies over it there.
        Widget* root = rootOf(w);
        if (!EventDispatcher::isNodeReachable(root, scene)) continue;
        if (root->findTouchTarget(centre) != w) continue;
        out.push_back(w);
    }
    return out;
}

bool FocusNavigator::hasTargets() { return !targets().empty(); }

// During a scene transition targets() is empty, so a call then drops the focus as well.
Widget* FocusNavigator::focused() {
    Widget* widget = m_focus.get();
    if (!widget) return nullptr;
    const std::vector<Widget*> now = targets();
    if (std::find(now.begin(), now.end(), widget) == now.end()) {
        m_focus.reset();
        return nullptr;
    }
    return widget;
}

// Gives null for an empty list, which callers rule out first. Of two equally near widgets the
// earlier one wins.
Widget* FocusNavigator::nearestToCentre(const std::vector<Widget*>& candidates) const {
    const Size visible = m_director.getVisibleSize();
    const Vec2 centre{visible.width / 2.f, visible.height / 2.f};
    Widget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Widget* w : candidates) {
        const Rect box = worldBox(w);
        const float d = std::hypot(box.getMidX() - centre.x, box.getMidY() - centre.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = w;
        }
    }
    return best;
}

void FocusNavigator::move(PadDirection direction) {
    const std::vector<Widget*> candidates = targets();
    if (candidates.empty()) return;
    Widget* from = focused();
    // Without a focus the push only places one, whichever way it points.
    if (!from) {
        focus(nearestToCentre(candidates));
        return;
    }
    const Rect fromBox = worldBox(from);
    const Vec2 origin{fromBox.getMidX(), fromBox.getMidY()};
    Widget* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Widget* w : candidates) {
        if (w == from) continue;
        const Rect box = worldBox(w);
        const float dx = box.getMidX() - origin.x, dy = box.getMidY() - origin.y;
        // y is up in design units; "up" on the pad is towards larger y.
        float along = 0.f, across = 0.f;
        switch (direction) {
        case PadDirection::Left: along = -dx; across = dy; break;
        case PadDirection::Right: along = dx; across = dy; break;
        case PadDirection::Up: along = dy; across = dx; break;
        case PadDirection::Down: along = -dy; across = dx; break;
        }
        // Skips what lies behind or level; a centre up to one unit ahead still counts as level.
        if (along <= 1.f) continue;
        // On a push to the right, a widget 100 ahead and level scores 100, one 60 ahead and 30 up
        // scores 60 + 2 * 30 = 120, so the straighter one wins.
        const float score = along + 2.f * std::fabs(across);
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    if (best) focus(best);
}

// With no focus yet, a press only places one and returns false, leaving 'point' untouched.
// Otherwise the point is the same centre that targets() tested for touches.
bool FocusNavigator::activationPoint(Vec2& point) {
    Widget* widget = focused();
    if (!widget) {
        const std::vector<Widget*> candidates = targets();
        if (!candidates.empty()) focus(nearestToCentre(candidates));
        return false;
    }
    const Rect box = worldBox(widget);
    point = {box.getMidX(), box.getMidY()};
    return true;
}

void FocusNavigator::focus(Widget* widget) {
    m_focus = WeakRef<Widget>(widget);
    update();
}

void FocusNavigator::update() {
    Widget* widget = m_focus.get();
    // Checked against the targets only when something may have changed: a frame on a widget
    // that stopped taking touches goes at the next push, not at once.
    Scene* scene = m_director.getRunningScene();
    Node* frame = m_frame.get();
    // Only the frame is hidden; the focus stays, so the frame can return if focused() has not
    // dropped it meanwhile.
    if (!widget || !scene || !EventDispatcher::isNodeReachable(rootOf(widget), scene)) {
        if (frame) frame->setVisible(false);
        return;
    }
    // The frame belongs to one scene, so a new scene needs a new frame. Tags 0 to 3 match the
    // entries of 'sides' below.
    if (!frame || frame->getParent() != scene) {
        if (frame) frame->removeFromParent();
        frame = Node::create();
        for (int side = 0; side < 4; ++side) frame->addChild(ColorLayer::create(FRAME_COLOUR, 1.f, 1.f), 0, side);
        scene->addChild(frame, FRAME_Z);
        m_frame = WeakRef<Node>(frame);
    }
    const Rect box = worldBox(widget);
    const float m = FRAME_MARGIN, w = FRAME_WIDTH;
    // With margin and width 4, a box at (100, 50) of 200 by 80 gives the outer corner (92, 42) and
    // outer size 216 by 96; the top bar starts at y 42 + 96 - 4 = 134, 4 above the box.
    const float x0 = box.getMinX() - m - w, y0 = box.getMinY() - m - w;
    const float width = box.size.width + 2.f * (m + w), height = box.size.height + 2.f * (m + w);
    const Rect sides[4] = {Rect(x0, y0, width, w), Rect(x0, y0 + height - w, width, w), Rect(x0, y0, w, height),
                           Rect(x0 + width - w, y0, w, height)};
    for (int side = 0; side < 4; ++side) {
        Node* bar = frame->getChildByTag(side);
        if (!bar) continue;
        bar->setPosition(sides[side].origin.x, sides[side].origin.y);
        bar->setContentSize(sides[side].size);
    }
    frame->setVisible(true);
}

} // namespace engine
