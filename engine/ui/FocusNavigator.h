// FocusNavigator: a pad moving through the buttons of the running screen, one focused at a time.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/Gamepad.h"
#include "engine/math/Rect.h"

namespace engine {

class Director;
class Node;
class Widget;

// The focus can land on every widget a finger could tap now: touch enabled and enabled, with a
// callback, inside the screen, in the running scene with every ancestor shown, the one a touch at
// its centre would reach, and not under a widget marked setPadFocusable(false). A push moves it
// to the nearest such widget that way (distance along the push, plus twice the distance across
// it); nothing that way leaves it where it is. A frame drawn over the running scene shows it.
// The focus is a weak handle: a widget that goes, or stops taking touches, drops it, and the
// next push starts again from the widget nearest the screen's centre.
class FocusNavigator final : public PadFocus {
public:
    static constexpr int FRAME_Z = 0x7fffff00;
    static constexpr float FRAME_WIDTH = 4.f;
    static constexpr float FRAME_MARGIN = 4.f;

    explicit FocusNavigator(Director& director) : m_director(director) {}
    ~FocusNavigator() override;
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    bool hasTargets() override;
    void move(PadDirection direction) override;
    bool activationPoint(Vec2& point) override;

    // The widget with the focus, null when none; what the frame is drawn around.
    Widget* focused();
    // Keeps the frame on the focused widget; the platform calls it once a frame before drawing.
    void update();
    // The focusable widgets of the running scene now, in the order of the scene graph.
    std::vector<Widget*> targets();
    // The widget's rectangle in design units (its content box through its transform).
    static Rect worldBox(const Widget* widget);

private:
    void focus(Widget* widget);
    Widget* nearestToCentre(const std::vector<Widget*>& candidates) const;

    Director& m_director;
    WeakRef<Widget> m_focus;
    WeakRef<Node> m_frame;
};

} // namespace engine
