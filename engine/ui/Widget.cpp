/*
 * Routes touches through a widget tree, runs each widget's press state, and draws the pictures a
 * widget owns outside its child list. A finger enters at the root widget's listener, which
 * searches the tree for a target, remembers it with the widgets above it, and sends later events
 * of that finger id to the same target until it ends or an ancestor takes over. Callbacks can
 * change or remove the tree in the middle of a dispatch, so local references are held and state is
 * settled before they run. Size, look and colour changes pass down from here through the
 * onSizeChanged and onLookChanged hooks and the picture list.
 */
#include "engine/ui/Widget.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchListener.h"
#include "engine/render/Renderer.h"

namespace engine {

Widget* Widget::create() { return createAutoreleased<Widget>(); }

bool Widget::init() {
    if (!Node::init()) return false;
    // Layout files place widgets by their centre unless they say otherwise.
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

Widget::~Widget() {
    // The dispatcher may still hold the listener for a moment; it must not call back into us.
    if (m_listener) {
        m_listener->onTouchDown = nullptr;
        m_listener->onTouchMove = nullptr;
        m_listener->onTouchUp = nullptr;
        m_listener->onTouchCancel = nullptr;
    }
}

void Widget::setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }

// A held press is dropped without a callback: the later move or release finds m_pressed false and
// does nothing. Bright is overwritten both ways, so a separate setBright(false) does not outlast
// setEnabled(true). The fields are written directly so that onLookChanged runs once, after all of
// them are set.
void Widget::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        m_pressed = false;
        m_highlighted = false;
    }
    m_bright = enabled;
    onLookChanged();
}

void Widget::setBright(bool bright) {
    if (m_bright == bright) return;
    m_bright = bright;
    onLookChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    onLookChanged();
}

// Only the difference in size moves the children: growing from 800 to 1000 wide shifts a child
// with a follow share of 0.5 by 100 and one with 1 by 200. Children are moved before
// onSizeChanged, so an override sees them in their new places.
void Widget::setContentSize(const Size& size) {
    const Size before = getContentSize();
    if (size == before) return;
    Node::setContentSize(size);
    const Vec2 change{size.width - before.width, size.height - before.height};
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget || widget->m_parentFollow == Vec2()) continue;
        widget->setPosition(widget->getPosition() +
                            Vec2{widget->m_parentFollow.x * change.x, widget->m_parentFollow.y * change.y});
    }
    onSizeChanged();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // A widget scaled to nothing on some axis (a dialog before it pops up) covers no point; its
    // transform has no inverse to map the finger with.
    const AffineTransform toWorld = getNodeToWorldTransform();
    if (toWorld.determinant() == 0.f) return false;
    return Rect(Vec2(), getContentSize()).containsPoint(toWorld.inverse().apply(worldPoint));
}

// The walk starts at the parent, so a widget's own clipping does not count, and it stops at the
// first ancestor that is not a widget.
bool Widget::isClippedAway(const Vec2& worldPoint) const {
    for (const Widget* w = getWidgetParent(); w; w = w->getWidgetParent())
        if (w->clipsChildren() && !w->hitTest(worldPoint)) return true;
    return false;
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(getParent()); }

// ---- the press state machine ----------------------------------------------------------------

void Widget::fire(TouchEventType event) {
    if (!m_callback) return;
    // The callback may drop the last reference to us or replace itself.
    RefPtr<Widget> keep(this);
    // Calling a copy keeps the running function and its captures alive if the callback sets a new
    // listener on this widget.
    TouchCallback callback = m_callback;
    callback(this, event);
}

bool Widget::onTouchBegan(const Touch& touch) {
    if (!hitTest(touch.getLocation()) || isClippedAway(touch.getLocation())) return false;
    return pressBegan(touch);
}

// The hit test is repeated on every move, so a finger that slides off and comes back turns the
// pressed look off and on again while the press itself stays held.
void Widget::onTouchMoved(const Touch& touch) {
    pressMoved(touch, hitTest(touch.getLocation()) && !isClippedAway(touch.getLocation()));
}

void Widget::onTouchEnded(const Touch& touch) {
    pressEnded(touch, hitTest(touch.getLocation()) && !isClippedAway(touch.getLocation()));
}

void Widget::onTouchCancelled(const Touch& touch) { pressCancelled(touch); }

bool Widget::pressBegan(const Touch&) {
    if (!m_enabled || !m_touchEnabled) return false;
    m_pressed = true;
    setHighlighted(true);
    fire(TOUCH_BEGAN);
    return true;
}

void Widget::pressMoved(const Touch&, bool inside) {
    if (!m_pressed) return;
    setHighlighted(inside);
    fire(TOUCH_MOVED);
}

void Widget::pressEnded(const Touch&, bool inside) {
    if (!m_pressed) return;
    // The press is cleared before the callback fires, so code run from it sees the widget as
    // released and a nested cancel cannot send a second final event.
    m_pressed = false;
    setHighlighted(false);
    fire(inside ? TOUCH_ENDED : TOUCH_CANCELLED);
}

void Widget::pressCancelled(const Touch&) {
    if (!m_pressed) return;
    m_pressed = false;
    setHighlighted(false);
    fire(TOUCH_CANCELLED);
}

bool Widget::interceptTouch(TouchEventType, Widget*, const Touch&) { return false; }

// ---- routing a tree's touches ---------------------------------------------------------------

Widget* Widget::findTouchTarget(const Vec2& worldPoint) {
    const bool childrenReachable = isVisible() && !(clipsChildren() && !hitTest(worldPoint));
    const auto& children = getChildren();
    auto childTarget = [&](size_t i) -> Widget* {
        auto* child = dynamic_cast<Widget*>(children[i]);
        return child ? child->findTouchTarget(worldPoint) : nullptr;
    };
    // Front to back: what is drawn last is tried first.
    size_t firstNonNegative = 0;
    while (firstNonNegative < children.size() && children[firstNonNegative]->getLocalZOrder() < 0) ++firstNonNegative;
    if (childrenReachable)
        for (size_t i = children.size(); i > firstNonNegative; --i)
            if (Widget* w = childTarget(i - 1)) return w;
    if (m_touchEnabled && m_enabled && hitTest(worldPoint)) return this;
    if (childrenReachable)
        for (size_t i = firstNonNegative; i > 0; --i)
            if (Widget* w = childTarget(i - 1)) return w;
    return nullptr;
}

void Widget::onEnter() {
    Node::onEnter();
    // Every widget gets a listener, not just the root, because its place in the tree may change;
    // rootTouchDown turns the touch away while the parent is a widget. The listener is kept for
    // the next onEnter.
    if (!m_listener) {
        m_listener = TouchListener::create();
        m_listener->onTouchDown = [this](const Touch& t) { return rootTouchDown(t); };
        m_listener->onTouchMove = [this](const Touch& t) { rootTouchMove(t); };
        m_listener->onTouchUp = [this](const Touch& t) { rootTouchEnd(t, false); };
        m_listener->onTouchCancel = [this](const Touch& t) { rootTouchEnd(t, true); };
    }
    if (!m_listener->isRegistered()) EventDispatcher::getInstance().addListener(m_listener.get(), this);
}

void Widget::onExit() {
    if (m_listener && m_listener->isRegistered()) EventDispatcher::getInstance().removeListener(m_listener.get());
    clearRootTouch();
    Node::onExit();
}

void Widget::clearRootTouch() {
    // A touch abandoned because the tree left the scene ends without a callback: game code
    // must not run while its screen is being torn down.
    if (m_touchTarget) {
        m_touchTarget->m_pressed = false;
        m_touchTarget->setHighlighted(false);
    }
    m_touchTarget.reset();
    m_interceptors.clear();
    m_touchId = -1;
}

bool Widget::rootTouchDown(const Touch& touch) {
    // Widgets inside a tree are reached through their root; one finger at a time per tree.
    if (getWidgetParent() || m_touchTarget) return false;
    RefPtr<Widget> target(findTouchTarget(touch.getLocation()));
    if (!target) return false;
    std::vector<RefPtr<Widget>> interceptors;
    for (Widget* w = target->getWidgetParent(); w; w = w->getWidgetParent()) interceptors.emplace_back(w);
    // The listener belongs to the root but the swallow choice belongs to the target, so it is
    // copied over for each new touch.
    m_listener->setSwallowTouches(target->isSwallowTouches());
    // The routing state is stored before any handler runs, so that an onExit caused by a callback
    // finds the touch and can clear it.
    m_touchTarget = target;
    m_interceptors = std::move(interceptors);
    m_touchId = touch.getId();
    for (auto& w : m_interceptors) w->interceptTouch(TOUCH_BEGAN, target.get(), touch);
    // pressBegan is called directly because findTouchTarget has already done the hit and clipping
    // tests. An override may still refuse, and the root must then be free for the next finger.
    if (!target->pressBegan(touch)) {
        clearRootTouch();
        return false;
    }
    return true;
}

void Widget::rootTouchMove(const Touch& touch) {
    // Moves of a second finger carry another id and are ignored.
    if (!m_touchTarget || touch.getId() != m_touchId) return;
    RefPtr<Widget> target = m_touchTarget;
    // Outermost panel last: a panel inside another one gets the first say.
    for (size_t i = 0; i < m_interceptors.size(); ++i) {
        RefPtr<Widget> panel = m_interceptors[i];
        if (!panel->interceptTouch(TOUCH_MOVED, target.get(), touch)) continue;
        // The old target hears its cancel before the panel becomes the target; this move is not
        // passed on to either as an ordinary move.
        target->pressCancelled(touch);
        if (!m_touchTarget) return;  // the callback took the tree off the scene
        // The panel keeps the touch to the end: an outer panel does not take it in turn.
        m_touchTarget = panel;
        m_interceptors.clear();
        return;
    }
    target->onTouchMoved(touch);
}

void Widget::rootTouchEnd(const Touch& touch, bool cancelled) {
    if (!m_touchTarget || touch.getId() != m_touchId) return;
    RefPtr<Widget> target = m_touchTarget;
    // All routing state is moved out first, so a callback that removes the tree or leads to a new
    // touch finds the root idle. After a takeover the list is empty and only the panel hears the
    // end.
    std::vector<RefPtr<Widget>> interceptors = std::move(m_interceptors);
    m_touchTarget.reset();
    m_interceptors.clear();
    m_touchId = -1;
    for (auto& w : interceptors) w->interceptTouch(cancelled ? TOUCH_CANCELLED : TOUCH_ENDED, target.get(), touch);
    if (cancelled)
        target->onTouchCancelled(touch);
    else
        target->onTouchEnded(touch);
}

// ---- pictures -------------------------------------------------------------------------------

void Widget::setRenderers(std::vector<Node*> renderers) {
    // The old references go before the new ones are taken, so a node that stays in the list must
    // also be held elsewhere, such as in a subclass's field.
    m_renderers.clear();
    for (Node* node : renderers) {
        if (!node) continue;
        m_renderers.emplace_back(node);
        // A picture added late would miss the colour and opacity already passed down, so it is
        // given the current ones here.
        node->updateDisplayedColor(getDisplayedColor());
        node->updateDisplayedOpacity(getDisplayedOpacity());
    }
}

// Pictures are not children, so the base class does not reach them. It runs first because they
// take the displayed colour it works out.
void Widget::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (auto& node : m_renderers) node->updateDisplayedColor(getDisplayedColor());
}

void Widget::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    for (auto& node : m_renderers) node->updateDisplayedOpacity(getDisplayedOpacity());
}

void Widget::draw(Renderer& renderer, const AffineTransform& transform) {
    for (auto& node : m_renderers) node->visit(renderer, transform);
}

void Widget::visitUndrawn() {
    if (!isVisible()) return;
    Node::visitUndrawn();
    for (auto& node : m_renderers) node->visitUndrawn();
}

Widget* findWidget(Node* root, std::string_view name) {
    if (!root) return nullptr;
    // A node that has the name but is not a widget does not end the search; its children are still
    // looked through. With duplicate names the first in depth-first order wins.
    if (root->getName() == name)
        if (auto* widget = dynamic_cast<Widget*>(root)) return widget;
    for (Node* child : root->getChildren())
        if (Widget* found = findWidget(child, name)) return found;
    return nullptr;
}

} // namespace engine
