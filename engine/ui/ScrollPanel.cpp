/*
 * Scrolling moves one inner container inside a clipping panel; its position is the scroll offset,
 * which rests between minOffset() and 0 on each axis. A drag comes in through the panel's own
 * press calls or through interceptTouch, which takes it from a widget inside, and both move the
 * content with dragBy. release() turns the recent travel into a velocity, and update() then glides
 * or springs back until the content rests. m_dragging and m_gliding decide which branch update()
 * takes.
 */
#include "engine/ui/ScrollPanel.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Below this speed a release or a glide comes to rest.
constexpr float REST_SPEED = 10.f;
// How much of the way back into bounds a released overscroll covers per second (exponential).
constexpr float SPRING_RATE = 12.f;
// Distance from the bound at which the spring back ends.
constexpr float SNAP_DISTANCE = 0.5f;

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
} // namespace

ScrollPanel* ScrollPanel::create() { return createAutoreleased<ScrollPanel>(); }

bool ScrollPanel::init() {
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    setClippingEnabled(true);
    m_inner = Layout::create();
    if (!m_inner) return false;
    m_inner->setName("InnerContainer");
    // Node's version is called directly, so the container becomes a child of the panel itself; the
    // override below sends later children into it.
    Node::addChild(m_inner.get(), 0);
    return true;
}

void ScrollPanel::onEnter() {
    Layout::onEnter();
    // Again on every entry: a panel taken out with cleanup loses its update.
    scheduleUpdate();
}

void ScrollPanel::addChild(Node* child, int localZOrder) {
    if (!m_inner || child == m_inner.get()) {
        Layout::addChild(child, localZOrder);
        return;
    }
    m_inner->addChild(child, localZOrder);
}

void ScrollPanel::removeAllChildrenWithCleanup(bool cleanup) { m_inner->removeAllChildrenWithCleanup(cleanup); }

void ScrollPanel::removeChild(Node* child, bool cleanup) {
    // The container's own children are removed from it, and a request to remove the container
    // itself is ignored, since the other methods dereference m_inner.
    if (child && m_inner && child->getParent() == m_inner.get())
        m_inner->removeChild(child, cleanup);
    else if (child != m_inner.get())
        Layout::removeChild(child, cleanup);
}

// ---- geometry -------------------------------------------------------------------------------

const Size& ScrollPanel::getInnerContainerSize() const { return m_inner->getContentSize(); }

void ScrollPanel::setInnerContainerSize(const Size& size) {
    const Size& panel = getContentSize();
    const Size old = m_inner->getContentSize();
    const Size fitted(std::max(size.width, panel.width), std::max(size.height, panel.height));
    m_inner->setContentSize(fitted);
    // The content's top edge stays where it was.
    const Vec2 offset = getScrollOffset();
    // Positions count from the bottom, so growth has to push the container down: from height 400
    // to 1000 at offset 0 it moves to -600, and its top stays at 400.
    m_inner->setPosition(clampOffset({offset.x, offset.y + old.height - fitted.height}));
}

void ScrollPanel::onSizeChanged() {
    Layout::onSizeChanged();
    if (!m_inner) return;
    const Size& panel = getContentSize();
    const Size inner = m_inner->getContentSize();
    m_inner->setContentSize({std::max(inner.width, panel.width), std::max(inner.height, panel.height)});
    m_inner->setPosition(clampOffset(getScrollOffset()));
}

Vec2 ScrollPanel::getScrollOffset() const { return m_inner->getPosition(); }

void ScrollPanel::setScrollOffset(const Vec2& offset) {
    m_gliding = false;
    m_velocity = {};
    m_inner->setPosition(clampOffset(offset));
}

// The top shows at the lowest y: with a panel 300 high and content 1000 high, offset -700 puts the
// content's top edge at 300.
void ScrollPanel::scrollToTop() { setScrollOffset({getScrollOffset().x, minOffset().y}); }

Vec2 ScrollPanel::minOffset() const {
    const Size& panel = getContentSize();
    const Size& inner = m_inner->getContentSize();
    // Capped at 0 so that low never exceeds high, which std::clamp in clampOffset requires.
    return {std::min(0.f, panel.width - inner.width), std::min(0.f, panel.height - inner.height)};
}

Vec2 ScrollPanel::clampOffset(const Vec2& offset) const {
    const Vec2 low = minOffset(), high = maxOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

Vec2 ScrollPanel::axisMask() const {
    switch (m_direction) {
    case Direction::Vertical: return {0.f, 1.f};
    case Direction::Horizontal: return {1.f, 0.f};
    case Direction::Both: break;
    }
    return {1.f, 1.f};
}

// ---- dragging -------------------------------------------------------------------------------

bool ScrollPanel::interceptTouch(TouchEventType event, Widget* target, const Touch& touch) {
    if (event == TOUCH_BEGAN) {
        // A finger on the content stops a glide at once.
        m_gliding = false;
        m_velocity = {};
        m_pendingDelta = {};
        return false;
    }
    if (event != TOUCH_MOVED || target == this || !isTouchEnabled() || !isEnabled()) return false;
    const Vec2 mask = axisMask();
    const Vec2 travel = touch.getLocation() - touch.getStartLocation();
    // Only travel along the scroll direction counts. In a vertical panel a move of (30, 5)
    // measures 5 and stays with the child, while (3, 9) measures 9 and is taken.
    if (length({travel.x * mask.x, travel.y * mask.y}) <= DRAG_THRESHOLD) return false;
    // The panel had no pressBegan for this touch. Without the pressed flag, pressMoved would
    // ignore the rest of it and pressEnded would skip release().
    setPressed(true);
    m_dragging = true;
    dragBy(touch.getDelta());
    return true;
}

bool ScrollPanel::pressBegan(const Touch& touch) {
    m_gliding = false;
    m_velocity = {};
    m_pendingDelta = {};
    m_dragging = false;
    return Layout::pressBegan(touch);
}

void ScrollPanel::pressMoved(const Touch& touch, bool inside) {
    if (!isPressed()) return;
    if (!m_dragging) {
        const Vec2 mask = axisMask();
        const Vec2 travel = touch.getLocation() - touch.getStartLocation();
        m_dragging = length({travel.x * mask.x, travel.y * mask.y}) > DRAG_THRESHOLD;
    }
    if (m_dragging) dragBy(touch.getDelta());
    Layout::pressMoved(touch, inside);
}

void ScrollPanel::pressEnded(const Touch& touch, bool inside) {
    // Read before the base call, which clears the pressed flag.
    const bool held = isPressed();
    Layout::pressEnded(touch, inside);
    if (held) release();
}

void ScrollPanel::pressCancelled(const Touch& touch) {
    const bool held = isPressed();
    Layout::pressCancelled(touch);
    if (held) release();
}

void ScrollPanel::dragBy(const Vec2& delta) {
    const Vec2 mask = axisMask();
    Vec2 step{delta.x * mask.x, delta.y * mask.y};
    // The finger's full travel is recorded, before resistance or clamping, so the release speed
    // reflects the finger and not the content.
    m_pendingDelta = m_pendingDelta + step;
    const Vec2 offset = getScrollOffset();
    const Vec2 low = minOffset(), high = maxOffset();
    if (!m_bounce) {
        m_inner->setPosition(clampOffset(offset + step));
        return;
    }
    // Past a bound the content follows the finger reluctantly, and never further than a panel.
    const Size& panel = getContentSize();
    // Resistance applies only when moving further out. At the upper bound 0 a step of 10 moves the
    // content 5; a step back inwards counts in full.
    auto axis = [](float at, float d, float lo, float hi, float room) {
        const bool outward = (at <= lo && d < 0.f) || (at >= hi && d > 0.f);
        return std::clamp(at + (outward ? d * OVERSCROLL_RESISTANCE : d), lo - room, hi + room);
    };
    m_inner->setPosition({axis(offset.x, step.x, low.x, high.x, panel.width),
                          axis(offset.y, step.y, low.y, high.y, panel.height)});
}

void ScrollPanel::release() {
    m_dragging = false;
    // The travel since the last frame counts towards the speed the content is let go with.
    if (m_pendingDelta.x != 0.f || m_pendingDelta.y != 0.f) {
        // m_lastDt starts at 1/60 and update() stores only positive values, so this never divides
        // by zero.
        const Vec2 latest{m_pendingDelta.x / m_lastDt, m_pendingDelta.y / m_lastDt};
        m_velocity = {(m_velocity.x + latest.x) * 0.5f, (m_velocity.y + latest.y) * 0.5f};
        m_pendingDelta = {};
    }
    const float speed = length(m_velocity);
    if (speed > MAX_SPEED) m_velocity = {m_velocity.x * MAX_SPEED / speed, m_velocity.y * MAX_SPEED / speed};
    if (!m_inertia || speed < REST_SPEED) m_velocity = {};
    const Vec2 offset = getScrollOffset();
    // Content left out of bounds needs update() even at zero speed, or it would stay overscrolled.
    m_gliding = m_velocity.x != 0.f || m_velocity.y != 0.f || !(clampOffset(offset) == offset);
}

void ScrollPanel::update(float dt) {
    // Written as a negation so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0.f)) return;
    m_lastDt = dt;
    if (m_dragging) {
        // The release speed follows the last frames of the drag, so a finger that stopped
        // before lifting lets go of a still panel.
        const Vec2 latest{m_pendingDelta.x / dt, m_pendingDelta.y / dt};
        // Each frame halves the weight of older speeds: after a finger stops, 800 falls to 400,
        // 200, then 100.
        m_velocity = {(m_velocity.x + latest.x) * 0.5f, (m_velocity.y + latest.y) * 0.5f};
        m_pendingDelta = {};
        return;
    }
    if (!m_gliding) return;
    const Vec2 offset = getScrollOffset();
    const Vec2 inBounds = clampOffset(offset);
    if (!(inBounds == offset)) {
        // Overscrolled: spring back, no more glide.
        m_velocity = {};
        // The exponential makes the spring independent of frame rate. At 1/60 s it keeps about
        // 0.82 of the overscroll, so 100 becomes about 82.
        const float keep = std::exp(-SPRING_RATE * dt);
        Vec2 next{inBounds.x + (offset.x - inBounds.x) * keep, inBounds.y + (offset.y - inBounds.y) * keep};
        // The decay alone only approaches the bound, so the last bit is snapped to end the glide.
        if (length(next - inBounds) < SNAP_DISTANCE) {
            next = inBounds;
            m_gliding = false;
        }
        m_inner->setPosition(next);
        return;
    }
    const float speed = length(m_velocity);
    // At speed 1000 and 1/60 s this gives 960, and the frame covers the average, 980 / 60, or
    // about 16.3 units.
    const float slower = std::max(0.f, speed - DECELERATION * dt);
    if (slower < REST_SPEED) {
        m_velocity = {};
        m_gliding = false;
        return;
    }
    // Distance covered while slowing down evenly over this frame.
    const float distance = (speed + slower) * 0.5f * dt;
    // speed is at least REST_SPEED here, because slower passed the check above, so the division is
    // sound.
    const Vec2 dir{m_velocity.x / speed, m_velocity.y / speed};
    m_velocity = {dir.x * slower, dir.y * slower};
    Vec2 next{offset.x + dir.x * distance, offset.y + dir.y * distance};
    const Vec2 clamped = clampOffset(next);
    if (!(clamped == next)) {
        if (m_bounce) {
            // Glide a little past the edge; the spring above brings it back.
            const Size& panel = getContentSize();
            const Vec2 room{panel.width * 0.25f, panel.height * 0.25f};
            next = {std::clamp(next.x, clamped.x - room.x, clamped.x + room.x),
                    std::clamp(next.y, clamped.y - room.y, clamped.y + room.y)};
        } else {
            next = clamped;
        }
        // Reaching a bound on one axis stops both. If the content is now past the edge, m_gliding
        // stays set and the next update springs it back.
        m_velocity = {};
    }
    m_inner->setPosition(next);
    if (m_velocity.x == 0.f && m_velocity.y == 0.f && clampOffset(next) == next) m_gliding = false;
}

} // namespace engine
