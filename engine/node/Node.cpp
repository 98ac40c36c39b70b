/*
 * Implements the scene tree: ownership of children, their sorted order, transforms, inherited
 * colour and opacity, lifecycle and drawing. A parent retains its children, and the running state
 * spreads down through onEnter() and onExit(), which also resume and pause the node's timers and
 * actions. Drawing walks the tree from the top, multiplying cached local transforms into world
 * ones, and uses the child order directly, so each change of z must keep the list sorted. Actions,
 * timers and listeners live in engine services keyed by the node and are removed when it is
 * destroyed.
 */
#include "engine/node/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {
namespace {

// Shared by all parents and only ever increased, so siblings of equal z have distinct arrival
// numbers that give their order.
uint64_t s_arrivalCounter = 0;
uint32_t s_drawCounter = 0;
// The nodes that leave state when drawn and are in a running scene, and a frame's scratch list.
std::vector<Node*> s_leavingDrawnState;
std::vector<Node*> s_undrawnReached;

// Fills the gap with the last entry instead of shifting the rest, so the list keeps no particular
// order. A node that is not listed is ignored.
void forgetDrawnState(Node* node) {
    const auto it = std::find(s_leavingDrawnState.begin(), s_leavingDrawnState.end(), node);
    if (it == s_leavingDrawnState.end()) return;
    *it = s_leavingDrawnState.back();
    s_leavingDrawnState.pop_back();
}

// A service that already exists, or null: nodes outlive the engine's services while the engine
// shuts down (and autoreleased nodes may outlive the engine), and must not bring them back.
template <class T>
T* existingService() {
    Engine* engine = Engine::current();
    return engine && engine->hasService<T>() ? &engine->service<T>() : nullptr;
}

// Wraps a node's timer callback so the node holds itself for the call: a callback that removes
// its node from the parent then finishes on a live object.
Node::TimerCallback holdingNode(Node* node, Node::TimerCallback callback) {
    // The reference is taken when the timer fires, not when the lambda is built. Captured in the
    // lambda, it would keep the node alive for as long as the timer is scheduled.
    return [node, callback = std::move(callback)](float dt) {
        RefPtr<Node> keep(node);
        callback(dt);
    };
}

// Product of two 0..255 factors, rounded to nearest: 100 and 130 give (13000 + 127) / 255 = 51,
// where plain division would give 50. A factor of 255 leaves the other unchanged.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((unsigned(a) * unsigned(b) + 127u) / 255u); }

} // namespace

Node::Node() = default;

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init() { return true; }

Node::~Node() {
    if (m_leavesDrawnState && m_running) forgetDrawnState(this);
    for (Node* child : m_children) {
        // The child may live on through another reference, so its parent pointer is cleared before
        // this node's reference is given up.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    if (auto* actions = existingService<ActionManager>()) actions->removeAllActionsFromTarget(this);
    if (auto* scheduler = existingService<Scheduler>()) scheduler->unscheduleAllForOwner(this);
    if (auto* events = existingService<EventDispatcher>()) events->removeListenersForNode(this);
}

// --- hierarchy ----------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the node is added, so that an onEnter() run by the add already sees the tag.
    child->m_tag = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->m_name = name;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child || child == this) return;
    if (child->m_parent) {
        logWarning("Node::addChild: the node already has a parent; ignored");
        return;
    }
    // m_children holds plain pointers. This reference is what keeps the child alive, and it is
    // given back in removeChild(), removeAllChildrenWithCleanup() or the destructor.
    child->retain();
    child->m_parent = this;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++s_arrivalCounter;
    // Kept sorted on insertion: a newcomer goes after every sibling of lower or equal z.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->m_localZOrder; });
    // With siblings at z 0, 0 and 5, a new child of z 0 goes to index 2, behind its equals and
    // before the 5.
    m_children.insert(at, child);

    // The child's displayed values still reflect its former place, so they are worked out again.
    // White and 255 are the neutral factors that leave its own colour and opacity as they are.
    child->updateDisplayedColor(m_cascadeColor ? m_displayedColor : Color3B::WHITE);
    child->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : uint8_t(255));
    // Under a running parent the child enters at once, with both calls. Otherwise it waits for the
    // parent's own onEnter() to pass the call down.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (Node* child : m_children)
        if (child->m_name == name) return child;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const { return m_children; }

// Climbs to the root, which may be the node itself. The result is null when that root is not a
// Scene, as in a subtree that has not been attached yet.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->m_parent) root = root->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

// Does nothing without a parent. The parent's reference may be the last one, so a caller that goes
// on using the node must hold its own.
void Node::removeFromParentAndCleanup(bool cleanupToo) {
    if (m_parent) m_parent->removeChild(this, cleanupToo);
}

void Node::removeChild(Node* child, bool cleanupToo) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    // Erased before the handlers run, so they see a list without the child, and a nested removal
    // of the same child finds nothing to do. The iterator is not used after this.
    m_children.erase(it);
    if (child->m_running) {
        // During exit and cleanup the child still has its parent pointer and the reference taken
        // in addChild(). The release comes last because it may destroy the child.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanupToo) child->cleanup();
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupToo) { removeChild(getChildByTag(tag), cleanupToo); }

void Node::removeChildByName(std::string_view name, bool cleanupToo) { removeChild(getChildByName(name), cleanupToo); }

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanupToo) {
    // Taken out first so that exit handlers that touch the list see it empty.
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* child : children) {
        if (child->m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanupToo) child->cleanup();
        child->m_parent = nullptr;
        child->release();
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->m_parent != this) return;
    // Children stand in order of z, then of arrival (every insertion and reorder takes a new
    // arrival and goes after its equals), so the child is found by halving; a battle's figures
    // change z every few frames among hundreds of siblings.
    const auto before = [](const Node* n, const Node* c) {
        // Must order by the same keys as the list itself, or the halving below would miss
        // children.
        return n->m_localZOrder != c->m_localZOrder ? n->m_localZOrder < c->m_localZOrder
                                                    : n->m_orderOfArrival < c->m_orderOfArrival;
    };
    auto it = std::lower_bound(m_children.begin(), m_children.end(), child, before);
    // Falls back to a linear search when the halving does not land on the child itself.
    if (it == m_children.end() || *it != child) it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    // Both searches below leave out the child's own position, so the ranges they halve stay sorted
    // although its z has already changed.
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++s_arrivalCounter;
    // After every sibling of lower or equal z: moved there by turning the run in between, which
    // is short when the z changes by a little.
    const auto higher = [](int z, const Node* n) { return z < n->m_localZOrder; };
    // Looks to the right first. With z values 0 1 2 3, moving the first child to z 2 finds the 3,
    // and the rotation gives 1 2 2 3 with the moved child as the second 2.
    const auto after = std::upper_bound(std::next(it), m_children.end(), localZOrder, higher);
    if (after != std::next(it)) {
        std::rotate(it, std::next(it), after);
        return;
    }
    // Nothing to the right has a z this low, so the child stays or moves left. With 1 2 3, moving
    // the last child to z 1 gives 1 1 2, the moved child second.
    const auto at = std::upper_bound(m_children.begin(), it, localZOrder, higher);
    std::rotate(at, it, std::next(it));
}

void Node::setLocalZOrder(int z) {
    // Figures re-set their z every frame from their height on the field; an unchanged z must not
    // shuffle them among their equals.
    if (z == m_localZOrder) return;
    // reorderChild() stores the z itself, together with a new arrival number and position. Storing
    // it here first would break the order its search depends on.
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_localZOrder = z;
}

void Node::sortChildrenIfNeeded() {
    // Children are sorted as they are inserted; nothing is ever left to sort.
    m_childrenDirty = false;
}

// --- transform ----------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    m_scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// Only this node's own matrix is cached. World transforms are multiplied up on request, so
// descendants need no marking when an ancestor moves.
void Node::markTransformDirty() { m_transformDirty = true; }

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    float cosR = 1.f, sinR = 0.f;
    // Skips the trigonometry for unturned nodes and keeps the factors at exactly 1 and 0.
    if (m_rotation != 0.f) {
        const float radians = m_rotation * std::numbers::pi_v<float> / 180.f;
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    // Scale, then turn clockwise, both about the anchor point; the anchor then sits at the
    // position (or, when the anchor is ignored for positioning, the lower-left corner does).
    AffineTransform t;
    // At 90 degrees and scale 1 this gives a = 0 and b = -1, so the point (1, 0) goes to (0, -1):
    // with y up, a clockwise turn.
    t.a = cosR * m_scaleX;
    t.b = -sinR * m_scaleX;
    t.c = sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 pivot = m_position;
    if (m_ignoreAnchorPointForPosition) pivot += anchor;
    // Chosen so that the anchor maps onto the pivot. For size 100 x 50, anchor 0.5, 0.5, scale 2
    // and position (200, 100), tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50.
    t.tx = pivot.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = pivot.y - (t.b * anchor.x + t.d * anchor.y);
    m_transform = t;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left because it applies after everything below it.
    // Swapping the operands would apply the root first.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

// When a scale of 0 in the chain makes the matrix singular, inverse() gives the identity, and
// convertToNodeSpace() then returns the world point unchanged.
AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Node space has its origin at the lower-left corner. Subtracting the anchor moves the origin
    // there, and convertToWorldSpaceAR() adds it back before transforming.
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// The result is in the parent's space and upright: a 100 x 50 node turned by 90 degrees reports a
// box of about 50 x 100. Children that stick out are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect{0.f, 0.f, m_contentSize.width, m_contentSize.height});
}

// --- colour and opacity -------------------------------------------------------------------

void Node::setColor(const Color3B& color) {
    m_color = color;
    // The parent's displayed colour already includes what it inherited itself, so one level up is
    // enough. A parent that does not cascade counts as white.
    updateDisplayedColor(m_parent && m_parent->m_cascadeColor ? m_parent->m_displayedColor : Color3B::WHITE);
}

void Node::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    updateDisplayedOpacity(m_parent && m_parent->m_cascadeOpacity ? m_parent->m_displayedOpacity : uint8_t(255));
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (m_cascadeColor == enabled) return;
    m_cascadeColor = enabled;
    // Switching the cascade off must push white to the children, or they would keep the tint they
    // had inherited.
    const Color3B pass = enabled ? m_displayedColor : Color3B::WHITE;
    for (Node* child : m_children) child->updateDisplayedColor(pass);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (m_cascadeOpacity == enabled) return;
    m_cascadeOpacity = enabled;
    const uint8_t pass = enabled ? m_displayedOpacity : uint8_t(255);
    for (Node* child : m_children) child->updateDisplayedOpacity(pass);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor = {multiply(m_color.r, parentColor.r), multiply(m_color.g, parentColor.g),
                        multiply(m_color.b, parentColor.b)};
    // The update stops at a node that does not cascade, because its children's colours do not
    // depend on its own.
    if (m_cascadeColor)
        for (Node* child : m_children) child->updateDisplayedColor(m_displayedColor);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Works from the node's own opacity, not the last displayed one, so repeated updates do not
    // darken it: own 128 under a displayed 128 gives 64 each time.
    m_displayedOpacity = multiply(m_opacity, parentOpacity);
    if (m_cascadeOpacity)
        for (Node* child : m_children) child->updateDisplayedOpacity(m_displayedOpacity);
}

// --- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a paused node is added as paused, and resume(), which onEnter() calls, is
    // what sets it going. Unlike this call, the stop and query methods go through
    // existingService() and do nothing once the manager is gone.
    ActionManager::getInstance().addAction(action, this, m_paused);
    return action;
}

void Node::stopAllActions() {
    if (auto* actions = existingService<ActionManager>()) actions->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // No target is passed, so the action is identified by its pointer alone.
    if (auto* actions = existingService<ActionManager>()) actions->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (auto* actions = existingService<ActionManager>()) actions->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (auto* actions = existingService<ActionManager>()) actions->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    auto* actions = existingService<ActionManager>();
    return actions ? actions->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    auto* actions = existingService<ActionManager>();
    return actions ? actions->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ---------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda calls the virtual update(), so an override in a subclass is what runs. Its plain
    // this pointer is covered by the reference holdingNode() takes around the call.
    Scheduler::getInstance().scheduleUpdate(this, priority, holdingNode(this, [this](float dt) { update(dt); }),
                                            m_paused);
}

void Node::unscheduleUpdate() {
    if (auto* scheduler = existingService<Scheduler>()) scheduler->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedulePauseTimeUpdate(TimerCallback callback, const std::string& key, int priority) {
    Scheduler::getInstance().schedulePauseTimeUpdate(this, key, priority, holdingNode(this, std::move(callback)),
                                                     m_paused);
}

void Node::unschedulePauseTimeUpdate(const std::string& key) {
    if (auto* scheduler = existingService<Scheduler>()) scheduler->unschedulePauseTimeUpdate(this, key);
}

bool Node::isPauseTimeUpdateScheduled(const std::string& key) const {
    auto* scheduler = existingService<Scheduler>();
    return scheduler && scheduler->isPauseTimeUpdateScheduled(this, key);
}

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(TimerCallback callback, float interval, unsigned repeat, float delay, const std::string& key) {
    Scheduler::getInstance().schedule(this, key, holdingNode(this, std::move(callback)), interval, repeat, delay,
                                      m_paused);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    Scheduler::getInstance().scheduleOnce(this, key, holdingNode(this, std::move(callback)), delay, m_paused);
}

void Node::unschedule(const std::string& key) {
    if (auto* scheduler = existingService<Scheduler>()) scheduler->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    auto* scheduler = existingService<Scheduler>();
    return scheduler && scheduler->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (auto* scheduler = existingService<Scheduler>()) scheduler->unscheduleAllForOwner(this);
}

void Node::pause() {
    // The flag is kept as well as passed on, because later runAction() and schedule calls read it
    // to add their entries in the same state. Children are not paused with the node.
    m_paused = true;
    if (auto* scheduler = existingService<Scheduler>()) scheduler->pauseOwner(this);
    if (auto* actions = existingService<ActionManager>()) actions->pauseTarget(this);
}

void Node::resume() {
    m_paused = false;
    if (auto* scheduler = existingService<Scheduler>()) scheduler->resumeOwner(this);
    if (auto* actions = existingService<ActionManager>()) actions->resumeTarget(this);
}

// --- lifecycle ----------------------------------------------------------------------------

void Node::onEnter() {
    // Tested against m_running so that a repeated onEnter() does not list the node twice.
    if (m_leavesDrawnState && !m_running) s_leavingDrawnState.push_back(this);
    // Set before the children enter: a child that a handler adds to this node now enters at once
    // through addChild(), since the copy below does not include it.
    m_running = true;
    // Entering overrides an earlier pause(), so a node meant to stay paused has to be paused after
    // it has entered.
    resume();
    // A copy: an enter handler may add or remove siblings.
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    // A handler may have removed a later sibling, or it may have entered already. The checks skip
    // both, and the references in the copy keep removed nodes valid until the loop ends.
    for (const auto& child : children)
        if (child->m_parent == this && !child->m_running) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    // Children added by a handler during this loop got the call from addChild() already, and as
    // they are not in the copy they do not get it twice.
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& child : children)
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& child : children)
        if (child->m_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& child : children)
        if (child->m_parent == this && child->m_running) child->onExit();
    // Comes after the children have left, so they exit while this node still counts as running.
    pause();
    // Must come before m_running is cleared, since the test relies on it to tell whether the node
    // is listed.
    if (m_leavesDrawnState && m_running) forgetDrawnState(this);
    m_running = false;
}

// Stops the actions and timers of the whole subtree but leaves parents, children and the running
// state alone. Removal without cleanup skips this, so a node that is to be added again keeps its
// actions and timers, paused by onExit().
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& child : children) child->cleanup();
}

// --- drawing ------------------------------------------------------------------------------

void Node::resetDrawOrderCounter() { s_drawCounter = 0; }

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!m_visible) return;
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    size_t i = 0;
    // Relies on the sorted list: the first child with z 0 or more ends this loop and starts the
    // one after draw(). With children at -1, 0 and 3, the -1 lies beneath this node and the others
    // on top.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i) m_children[i]->visit(renderer, world);
    // Numbers follow the actual drawing order, so a higher number means drawn later since the last
    // resetDrawOrderCounter().
    m_drawOrder = ++s_drawCounter;
    draw(renderer, world);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, world);
}

void Node::draw(Renderer&, const AffineTransform&) {}

// Walks the visible nodes as visit() does, without drawing, and lets each one leave the state that
// drawing would have left.
void Node::visitUndrawn() {
    if (!m_visible) return;
    for (Node* child : m_children) child->visitUndrawn();
    leaveDrawnState();
}

void Node::visitScenesUndrawn(Node* outgoing, Node* running) {
    s_undrawnReached.clear();
    // Climbs from the few listed nodes instead of walking both trees. The climb ends at a hidden
    // node or at the root, and a node counts when that root is one of the two scenes.
    for (Node* node : s_leavingDrawnState) {
        const Node* n = node;
        while (n->m_visible && n->m_parent) n = n->m_parent;
        if (!n->m_visible) continue;  // a visit stops at the first hidden node on the way down
        // A mask's stencil has no parent link to its mask, so a climb from inside it ends at the
        // stencil. The full walk, which MaskNode passes on to its stencil, then replaces the
        // shortcut.
        if (n != running && n != outgoing) {
            if (outgoing) outgoing->visitUndrawn();
            if (running) running->visitUndrawn();
            return;
        }
        // Collected first and acted on after the loop, so that when the full walk takes over
        // midway no node has left its state already and would do so twice.
        s_undrawnReached.push_back(node);
    }
    // Nothing a node leaves reaches another node, so the order is free.
    for (Node* node : s_undrawnReached) node->leaveDrawnState();
}

} // namespace engine
