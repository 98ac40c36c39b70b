/*
 * Keeps one entry per target node, with a slot for each running action, and steps those of
 * unpaused targets once per update(). addAction() retains and starts an action; removal nulls its
 * slot, then stops and releases it. Nulled slots and emptied entries stay in place until sweep(),
 * which runs straight after a removal, or at the end of update() if one is in progress. An action
 * may therefore add or remove others from within its own step.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/app/Engine.h"
#include "engine/node/Node.h"

namespace engine {

// Held through unique_ptr so that the raw pointers in m_byTarget survive growth of m_entries. The
// target is not retained here.
struct ActionManager::Entry {
    struct Slot {
        Action* action;  // retained; null once removed (slots are compacted after the update)
        bool fresh;      // added during this update: first step on the next one
    };
    const Node* target = nullptr;
    std::vector<Slot> slots;
    bool paused = false;
};

ActionManager::ActionManager(Engine&) {}

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager& ActionManager::getInstance() { return Engine::get().service<ActionManager>(); }

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* entry = find(target);
    if (!entry) {
        m_entries.push_back(std::make_unique<Entry>());
        entry = m_entries.back().get();
        entry->target = target;
        m_byTarget[target] = entry;
    }
    // The paused state belongs to the target, so adding an action also pauses or resumes the ones
    // already there.
    entry->paused = paused;
    action->retain();
    // An action added from inside a step waits for the next update(); m_holdNew imposes the same
    // wait outside one, until an update() ends.
    entry->slots.push_back({action, m_updating || m_holdNew});
    action->startWithTarget(target);
}

// Callers null the slot first, so a stop() that calls back into the manager cannot find the action
// again. The release comes last because it may destroy the action.
void ActionManager::stopAndRelease(Action* action) {
    action->stop();
    action->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto removeFrom = [&](Entry& entry) {
        for (auto& slot : entry.slots)
            if (slot.action == action) {
                slot.action = nullptr;
                m_needsSweep = true;
                stopAndRelease(action);
                return true;
            }
        return false;
    };
    // The action's own target leads straight to its entry; the scan over all entries below covers
    // an action whose target was cleared or changed.
    if (Entry* entry = find(action->getTarget()); entry && removeFrom(*entry)) {
        if (!m_updating) sweep();
        return;
    }
    for (auto& entry : m_entries)
        if (removeFrom(*entry)) break;
    if (!m_updating) sweep();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->slots)
        if (Action* action = std::exchange(slot.action, nullptr)) {
            m_needsSweep = true;
            stopAndRelease(action);
        }
    if (!m_updating) sweep();
}

void ActionManager::removeByTag(int tag, const Node* target, bool all) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->slots)
        if (slot.action && slot.action->getTag() == tag) {
            Action* action = std::exchange(slot.action, nullptr);
            m_needsSweep = true;
            stopAndRelease(action);
            if (!all) break;
        }
    if (!m_updating) sweep();
}

void ActionManager::removeActionByTag(int tag, const Node* target) { removeByTag(tag, target, false); }

void ActionManager::removeAllActionsByTag(int tag, const Node* target) { removeByTag(tag, target, true); }

void ActionManager::removeAllActions() {
    for (auto& entry : m_entries)
        for (auto& slot : entry->slots)
            if (Action* action = std::exchange(slot.action, nullptr)) {
                m_needsSweep = true;
                stopAndRelease(action);
            }
    if (!m_updating) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Entry* entry = find(target))
        for (const auto& slot : entry->slots)
            if (slot.action && slot.action->getTag() == tag) return slot.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<size_t>(
        std::count_if(entry->slots.begin(), entry->slots.end(), [](const auto& s) { return s.action != nullptr; }));
}

// Pausing needs an entry: a target with no actions is left untouched, and the flag goes away when
// sweep() drops the entry.
void ActionManager::pauseTarget(const Node* target) {
    if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Entry* entry = find(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Entry* entry = find(target);
    return entry && entry->paused;
}

void ActionManager::update(float dt) {
    m_updating = true;
    // Entries and slots are only appended or nulled while updating, so indices stay valid.
    for (size_t e = 0; e < m_entries.size(); ++e) {
        Entry* entry = m_entries[e].get();
        if (entry->paused) continue;
        // A target whose actions were all removed may be gone already; only a target with a
        // live action is known to exist.
        const bool live = std::any_of(entry->slots.begin(), entry->slots.end(),
                                      [](const auto& s) { return s.action && !s.fresh; });
        if (!live) continue;
        // Holds the node for the whole loop, since a step may drop the last other reference to it.
        RefPtr<Node> keepTarget(const_cast<Node*>(entry->target));
        // Size and pause flag are read again each turn: a step may append slots, or pause this
        // target and so skip its remaining actions.
        for (size_t i = 0; i < entry->slots.size() && !entry->paused; ++i) {
            Action* action = entry->slots[i].action;
            if (!action || entry->slots[i].fresh) continue;
            // The extra reference keeps the action valid for isDone() if its own step removes it.
            // Its slot is then null, so the comparison below avoids a second stop and release.
            action->retain();
            action->step(dt);
            if (action->isDone() && entry->slots[i].action == action) {
                entry->slots[i].action = nullptr;
                m_needsSweep = true;
                stopAndRelease(action);
            }
            action->release();
        }
    }
    m_updating = false;
    m_holdNew = false;
    for (auto& entry : m_entries)
        for (auto& slot : entry->slots) slot.fresh = false;
    if (m_needsSweep) sweep();
}

void ActionManager::sweep() {
    if (!m_needsSweep || m_updating) return;
    m_needsSweep = false;
    for (auto& entry : m_entries)
        std::erase_if(entry->slots, [](const auto& s) { return s.action == nullptr; });
    // Map and list must lose the entry together, or find() would return a freed pointer.
    std::erase_if(m_entries, [this](const std::unique_ptr<Entry>& entry) {
        if (!entry->slots.empty()) return false;
        m_byTarget.erase(entry->target);
        return true;
    });
}

} // namespace engine
