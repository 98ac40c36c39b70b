// The scene-graph node: transform, hierarchy, colour, actions, timers and drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- hierarchy ------------------------------------------------------------------------
    // Children are kept sorted by local z-order; equal z-orders keep their order of arrival.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    // The scene this node is attached to, or null.
    Scene* getScene() const;

    // `cleanup` stops the removed node's actions and timers (recursively). Removing a node
    // while its parent's children are being visited or updated is safe.
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves `child` to `localZOrder` as the newest among its equals (drawn in front of them).
    void reorderChild(Node* child, int localZOrder);
    // Same as reorderChild on the parent, but setting the z it already has changes nothing.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    // Increasing stamp given when the node is added or reordered; ties in z-order sort by it.
    uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

    // --- transform ------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2{x, m_position.y}); }
    void setPositionY(float y) { setPosition(Vec2{m_position.x, y}); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // Uniform scale; meaningful when x and y agree (returns x otherwise).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise (as the screen sees it).
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // Scenes and layers position their lower-left corner regardless of the anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // Node-to-parent transform (anchor, position, rotation, scale).
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- colour and opacity ---------------------------------------------------------------
    // With cascading on (the default for every node), a child's displayed colour and opacity
    // are its own multiplied by its parent's displayed ones.
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    void setCascadeColorEnabled(bool enabled);
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    // Recomputes displayed values from the parent's; subclasses hook it to refresh vertex colours.
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    // --- actions --------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling -----------------------------------------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    // Calls update(dt) once per frame while the node is running, lower priority first.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Called once per frame after scheduleUpdate(). Must not delete the node directly (remove it
    // from its parent instead; the removal takes effect safely).
    virtual void update(float dt);
    // Runs `callback` on every step of the director, paused or not, while the node runs and is
    // not paused itself: what must happen under a paused director (a result taken up while an
    // offer has paused the game). The same key replaces the earlier callback.
    void schedulePauseTimeUpdate(TimerCallback callback, const std::string& key, int priority = 0);
    void unschedulePauseTimeUpdate(const std::string& key);
    bool isPauseTimeUpdateScheduled(const std::string& key) const;
    // Interval timer under `key` (replacing a timer of the same key): fires every `interval`
    // seconds (0 = every frame), `repeat` extra times after the first (REPEAT_FOREVER), first
    // after `delay`.
    void schedule(TimerCallback callback, float interval, const std::string& key);
    void schedule(TimerCallback callback, float interval, unsigned repeat, float delay, const std::string& key);
    // One-shot timer under `key`; scheduling the same key again replaces the pending one.
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses / resumes this node's timers, update and actions (not its children's).
    virtual void pause();
    virtual void resume();
    // Paused by pause() or because the node is not in a running scene; its touch and key
    // listeners are skipped too.
    bool isPaused() const { return m_paused; }

    // --- lifecycle ------------------------------------------------------------------------
    // onEnter: the node joined a running scene (children first get it after the parent).
    // onExit: it left. Overrides must call the base. Neither may delete the node.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // --- drawing --------------------------------------------------------------------------
    // Draws the subtree: children with negative z, this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node alone; `transform` maps its content space into world space.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);
    // A frame nobody looks at (a simulation): walks the subtree a visit would reach and leaves
    // in each node what drawing would have left (leaveDrawnState), without drawing. An override
    // must reach the same nodes as its visit does.
    virtual void visitUndrawn();
    // The same for whole scenes, in drawScene's place: only the nodes that leave state when
    // drawn are visited, found through the list of those in a running scene; a listed node
    // that hangs below neither scene by its parents (a mask's stencil, a widget's renderer)
    // makes the frame walk both scenes whole instead.
    static void visitScenesUndrawn(Node* outgoing, Node* running);
    // Global drawing order stamp from the last visit (higher = drawn later = in front).
    uint32_t getDrawOrder() const { return m_drawOrder; }
    // Restarts the drawing order stamps; the director calls it before each frame's visit.
    static void resetDrawOrderCounter();

protected:
    Node();
    // Called after a change of the transform inputs; caches are rebuilt lazily.
    void markTransformDirty();
    void sortChildrenIfNeeded();
    // For a kind whose draw leaves state behind, from its constructor: while the node is in a
    // running scene it is listed for visitScenesUndrawn.
    void setLeavesDrawnState() { m_leavesDrawnState = true; }
    // What this node's draw leaves behind, done without drawing; nothing for most kinds.
    virtual void leaveDrawnState() {}
    void setDrawOrder(uint32_t order) { m_drawOrder = order; }

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;  // retained
    bool m_childrenDirty = false;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    float m_rotation = 0.f;
    bool m_ignoreAnchorPointForPosition = false;
    mutable AffineTransform m_transform;
    mutable bool m_transformDirty = true;

    int m_localZOrder = 0;
    uint64_t m_orderOfArrival = 0;
    int m_tag = INVALID_TAG;
    std::string m_name;
    bool m_visible = true;
    bool m_running = false;
    bool m_paused = true;  // until the node enters a running scene
    bool m_leavesDrawnState = false;
    uint32_t m_drawOrder = 0;

    Color3B m_color;
    Color3B m_displayedColor;
    uint8_t m_opacity = 255;
    uint8_t m_displayedOpacity = 255;
    bool m_cascadeColor = true;
    bool m_cascadeOpacity = true;
};

} // namespace engine
