// Widget: the base of every UI element: touch handling with (sender, event) callbacks, the
// enabled / bright / highlighted states and the hit test, plus findWidget over a widget tree.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event/Touch.h"
#include "engine/event/TouchListener.h"
#include "engine/node/Node.h"

namespace engine {


// Touches reach a widget tree through one listener owned by its root (the top widget whose
// parent is not a widget). The root picks the front-most widget under the finger that takes
// touches and sends it the whole touch; scroll panels between that widget and the root watch
// the moves and may take the touch over (the widget then gets a cancel).
//
// A hidden widget still takes touches (invisible touch areas and the menu's tab buttons rely on
// that); a hidden container hides its children from touches, and a clipping container only lets
// touches through inside its rectangle. Use setTouchEnabled(false) to make a widget untouchable.
class Widget : public Node {
public:
    // The values are the ones the game's callbacks compare against.
    enum TouchEventType { TOUCH_BEGAN = 0, TOUCH_MOVED = 1, TOUCH_ENDED = 2, TOUCH_CANCELLED = 3 };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType event)>;
    // Where a picture comes from: a file of the pack or a frame of a loaded sprite sheet.
    enum class ImageSource { File, Frame };

    static Widget* create();
    bool init() override;
    ~Widget() override;

    // One callback; setting another replaces it. It may remove or release the widget.
    void addTouchEventListener(TouchCallback callback) { m_callback = std::move(callback); }
    bool hasTouchEventListener() const { return static_cast<bool>(m_callback); }

    // Whether a pad's focus may land on this widget and the widgets under it (FocusNavigator):
    // on by default; off for controls a pad drives some other way (a battle's dashboard).
    void setPadFocusable(bool focusable) { m_padFocusable = focusable; }
    bool isPadFocusable() const { return m_padFocusable; }

    // Off by default for plain widgets, panels, images and texts; on for buttons and scroll panels.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // A disabled widget takes no touch and is drawn with its disabled look (bright off);
    // enabling it again makes it bright again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Only the look: a button shows its disabled image while not bright.
    void setBright(bool bright);
    bool isBright() const { return m_bright; }
    // The pressed look; set while a touch is held inside, or by a caller forwarding touches.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Whether a touch this widget takes is kept from the listeners behind the tree (default on).
    void setSwallowTouches(bool swallow) { m_swallowTouches = swallow; }
    bool isSwallowTouches() const { return m_swallowTouches; }

    // The widget's size is its content size; the hit area is that rectangle.
    void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;

    // How far this widget moves when its parent widget's size changes, as a share of the change
    // on each axis: 0 keeps its distance to the left (bottom) edge, 1 to the right (top) edge,
    // 0.5 keeps it centred. A layout's root sized to the screen so takes its edge controls
    // along; moves made in between are kept, since only the change is applied.
    void setParentFollow(const Vec2& share) { m_parentFollow = share; }
    const Vec2& getParentFollow() const { return m_parentFollow; }

    // Whether a world point lies in the content rectangle (through the full transform, so
    // rotated and scaled widgets test correctly).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // True when some clipping ancestor cuts the point off.
    bool isClippedAway(const Vec2& worldPoint) const;
    // Containers that clip their children (panels with clipping, scroll panels).
    virtual bool clipsChildren() const { return false; }

    // The widget's own touch handling with its own hit test, as the tree's listener calls it.
    // Callers with a touch area of their own (enlarged buttons) use the press* calls instead,
    // which skip the hit test and take the inside flag from the caller.
    virtual bool onTouchBegan(const Touch& touch);
    virtual void onTouchMoved(const Touch& touch);
    virtual void onTouchEnded(const Touch& touch);
    virtual void onTouchCancelled(const Touch& touch);
    // Begins a press if the widget is enabled and touch enabled; sends event 0.
    virtual bool pressBegan(const Touch& touch);
    // Event 1; the pressed look follows `inside`.
    virtual void pressMoved(const Touch& touch, bool inside);
    // Event 2 when released inside, 3 otherwise.
    virtual void pressEnded(const Touch& touch, bool inside);
    // Event 3 (nothing when no press is held).
    virtual void pressCancelled(const Touch& touch);
    bool isPressed() const { return m_pressed; }

    // A container between the touched widget and the root hears the touch first; returning true
    // from a move takes the touch over: the widget gets a cancel and the container the rest of
    // the touch (through its own press calls). Called on the main thread during dispatch.
    virtual bool interceptTouch(TouchEventType event, Widget* target, const Touch& touch);

    // The front-most widget of this subtree that would take a touch at `worldPoint`, or null.
    Widget* findTouchTarget(const Vec2& worldPoint);
    // The parent when it is a widget, else null.
    Widget* getWidgetParent() const;

    // Pictures, titles and bars belong to the widget and draw behind its children; they are not
    // children, so emptying a container or looking up children never sees them.
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    void visitUndrawn() override;
    void onEnter() override;
    void onExit() override;

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    Widget() = default;
    // Called after the size changes (subclasses lay out their pictures).
    virtual void onSizeChanged() {}
    // Called after bright, enabled or highlighted change.
    virtual void onLookChanged() {}
    // Pictures drawn in the widget's own drawing slot, in this order.
    void setRenderers(std::vector<Node*> renderers);
    const std::vector<RefPtr<Node>>& getRenderers() const { return m_renderers; }
    void fire(TouchEventType event);
    // Marks a press as held without a callback (a panel taking a touch over from a child).
    void setPressed(bool pressed) { m_pressed = pressed; }

private:
    bool rootTouchDown(const Touch& touch);
    void rootTouchMove(const Touch& touch);
    void rootTouchEnd(const Touch& touch, bool cancelled);
    void clearRootTouch();

    TouchCallback m_callback;
    bool m_touchEnabled = false;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_pressed = false;
    bool m_swallowTouches = true;
    bool m_padFocusable = true;
    Vec2 m_parentFollow;
    std::vector<RefPtr<Node>> m_renderers;

    // The touch a root widget is routing: one finger at a time.
    RefPtr<TouchListener> m_listener;
    int m_touchId = -1;
    RefPtr<Widget> m_touchTarget;
    std::vector<RefPtr<Widget>> m_interceptors;  // innermost first
};

// Depth first through every child (widgets or not), the root itself first; null when absent.
Widget* findWidget(Node* root, std::string_view name);

template <class T>
T* findWidgetAs(Node* root, std::string_view name) {
    return dynamic_cast<T*>(findWidget(root, name));
}

} // namespace engine
