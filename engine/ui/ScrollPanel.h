// ScrollPanel: a clipping panel whose inner container is dragged to scroll, keeps moving after
// the release and slows down, and stays within its bounds (or springs back into them).
#pragma once

#include "engine/ui/Layout.h"

namespace engine {

class ScrollPanel : public Layout {
public:
    enum class Direction { Vertical, Horizontal, Both };
    // How far a finger travels before the panel takes the touch from a widget inside it.
    static constexpr float DRAG_THRESHOLD = 8.f;
    // Speed lost per second after the release, units per second per second.
    static constexpr float DECELERATION = 2400.f;
    static constexpr float MAX_SPEED = 6000.f;
    // Past a bound a drag moves the content at this fraction of the finger's travel.
    static constexpr float OVERSCROLL_RESISTANCE = 0.5f;

    static ScrollPanel* create();
    bool init() override;

    // Children added to the panel go into the inner container, which is what moves.
    using Layout::addChild;
    void addChild(Node* child, int localZOrder) override;
    // Empties the inner container (the container itself stays).
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeChild(Node* child, bool cleanup = true) override;
    Layout* getInnerContainer() const { return m_inner.get(); }

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    // Never smaller than the panel; the content starts at the top-left.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setBounceEnabled(bool enabled) { m_bounce = enabled; }
    bool isBounceEnabled() const { return m_bounce; }
    void setInertiaEnabled(bool enabled) { m_inertia = enabled; }
    bool isInertiaEnabled() const { return m_inertia; }

    // The inner container's position (0, 0 is its bottom-left at the panel's bottom-left).
    Vec2 getScrollOffset() const;
    // Moves the content, clamped to the bounds; stops any gliding.
    void setScrollOffset(const Vec2& offset);
    void scrollToTop();
    bool isScrolling() const { return m_dragging || m_gliding; }
    Vec2 getVelocity() const { return m_velocity; }

    bool pressBegan(const Touch& touch) override;
    void pressMoved(const Touch& touch, bool inside) override;
    void pressEnded(const Touch& touch, bool inside) override;
    void pressCancelled(const Touch& touch) override;
    bool interceptTouch(TouchEventType event, Widget* target, const Touch& touch) override;
    void update(float dt) override;
    void onEnter() override;

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    ScrollPanel() = default;
    void onSizeChanged() override;

private:
    // Lowest and highest offsets that keep the panel covered.
    Vec2 minOffset() const;
    Vec2 maxOffset() const { return {0.f, 0.f}; }
    Vec2 clampOffset(const Vec2& offset) const;
    Vec2 axisMask() const;
    void dragBy(const Vec2& delta);
    void release();

    RefPtr<Layout> m_inner;
    Direction m_direction = Direction::Vertical;
    bool m_bounce = false;
    bool m_inertia = true;
    bool m_dragging = false;
    bool m_gliding = false;
    Vec2 m_velocity;
    Vec2 m_pendingDelta;  // travel since the last update, for the release speed
    float m_lastDt = 1.f / 60.f;
};

} // namespace engine
