// ActionManager: holds the running actions of every node and steps them once per frame.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Engine;
class Node;

// Actions are retained while they run; targets are not (a node removes its actions when it is
// destroyed) but are retained around each step so an action may remove its own target. Adding
// or removing actions from inside an action's step is safe; actions added during update() get
// their first step on the next frame. Main thread only.
class ActionManager {
public:
    explicit ActionManager(Engine& engine);
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    static ActionManager& getInstance();

    // Starts `action` on `target`. A paused target's actions wait until it is resumed.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    // The first action with `tag` / every action with `tag`.
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    // Called by the director before a frame's timers and updates: actions they start belong to
    // the end of this frame and get no time from it.
    void beginFrame() { m_holdNew = true; }
    // Steps every action of every target that is not paused, in order of arrival.
    void update(float dt);

private:
    struct Entry;
    Entry* find(const Node* target) const;
    void stopAndRelease(Action* action);
    void removeByTag(int tag, const Node* target, bool all);
    void sweep();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<const Node*, Entry*> m_byTarget;
    // Swept entries and their map nodes, kept for the next targets (their slots keep their room).
    std::vector<std::unique_ptr<Entry>> m_spareEntries;
    std::vector<std::unordered_map<const Node*, Entry*>::node_type> m_spareNodes;
    std::vector<Entry*> m_freshEntries;  // entries holding slots added during this frame
    bool m_updating = false;
    bool m_holdNew = false;
    bool m_needsSweep = false;
};

} // namespace engine
