/*
 * Runs the actions of all nodes, grouped into one entry per target and found through a map from
 * target to entry. Adding an action retains it, appends a slot and starts it; update() then steps
 * the slots and drops each action that is done. Removal only nulls a slot and marks its entry,
 * because a step may add or remove actions while the loops are still walking the lists. sweep()
 * later closes the gaps and puts emptied entries and their map nodes aside for reuse, at once
 * outside an update and otherwise at its end.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/app/Engine.h"
#include "engine/node/Node.h"

namespace engine {

struct ActionManager::Entry {
    struct Slot {
        Action* action;  // retained; null once removed (slots are compacted after the update)
        bool fresh;      // added during this update: first step on the next one
    };
    // Not retained, so an entry emptied during an update can outlive its node; from then on the
    // pointer serves only as a map key.
    const Node* target = nullptr;
    std::vector<Slot> slots;
    bool paused = false;
    bool hasFresh = false;  // listed in m_freshEntries
    bool hasHoles = false;  // a slot was emptied since the last sweep
};

ActionManager::ActionManager(Engine&) {}

// Each remaining action gets its stop() before the manager's reference is given up.
ActionManager::~ActionManager() { removeAllActions(); }

ActionManager& ActionManager::getInstance() { return Engine::get().service<ActionManager>(); }

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

// Does nothing when the action or the target is null. The same action added twice takes two slots,
// each with its own reference.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* entry = find(target);
    if (!entry) {
        // A monster's actions all end between two of its decisions, so its entry goes and comes
        // back every few frames: the entries and their map nodes swept are used again.
        if (m_spareEntries.empty()) {
            m_entries.push_back(std::make_unique<Entry>());
        } else {
            m_entries.push_back(std::move(m_spareEntries.back()));
            m_spareEntries.pop_back();
        }
        entry = m_entries.back().get();
        entry->target = target;
        // A reused entry still carries the pause state of its former target. Its hasFresh is left
        // as it is, since the entry may still be listed in m_freshEntries.
        entry->paused = false;
        if (m_spareNodes.empty()) {
            m_byTarget[target] = entry;
        } else {
            auto node = std::move(m_spareNodes.back());
            m_spareNodes.pop_back();
            // A node taken out of the map lets its key be changed, so the insertion needs no new
            // allocation.
            node.key() = target;
            node.mapped() = entry;
            m_byTarget.insert(std::move(node));
        }
    }
    // The pause flag belongs to the target, so the latest call decides for the actions already
    // running on it as well.
    entry->paused = paused;
    action->retain();
    // With m_holdNew set, actions added before an update wait it out just like those added during
    // one; the end of that update clears the flag.
    const bool fresh = m_updating || m_holdNew;
    entry->slots.push_back({action, fresh});
    if (fresh && !entry->hasFresh) {
        entry->hasFresh = true;
        m_freshEntries.push_back(entry);
    }
    // Started last, when the slot already exists, so a call back into the manager from here finds
    // the action registered.
    action->startWithTarget(target);
}

// The slot must be nulled before this call: stop() may run code that reaches the manager again,
// and release() may delete the action.
void ActionManager::stopAndRelease(Action* action) {
    action->stop();
    action->release();
}

// Removes one slot at most. The action's own target leads straight to its entry; if the target was
// already cleared by stop(), or its entry does not hold the action, all entries are searched.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto removeFrom = [&](Entry& entry) {
        for (auto& slot : entry.slots)
            if (slot.action == action) {
                slot.action = nullptr;
                entry.hasHoles = true;
                m_needsSweep = true;
                stopAndRelease(action);
                return true;
            }
        return false;
    };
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
            entry->hasHoles = true;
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
            entry->hasHoles = true;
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
                entry->hasHoles = true;
                m_needsSweep = true;
                stopAndRelease(action);
            }
    if (!m_updating) sweep();
}

// Also finds actions that are waiting for their first step. The pointer returned carries no extra
// reference.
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
        RefPtr<Node> keepTarget(const_cast<Node*>(entry->target));
        // The size and the pause flag are read again on each turn, so a step that pauses its own
        // target holds back the actions after it until a later update.
        for (size_t i = 0; i < entry->slots.size() && !entry->paused; ++i) {
            Action* action = entry->slots[i].action;
            if (!action || entry->slots[i].fresh) continue;
            // The step may remove this very action; the extra reference keeps it valid for
            // isDone() and the release below.
            action->retain();
            action->step(dt);
            // If the step removed the action, the slot is already null and stop() has run, so this
            // test prevents a second stop and release.
            if (action->isDone() && entry->slots[i].action == action) {
                entry->slots[i].action = nullptr;
                entry->hasHoles = true;
                m_needsSweep = true;
                stopAndRelease(action);
            }
            action->release();
        }
    }
    m_updating = false;
    m_holdNew = false;
    // Only the entries that took actions this frame hold fresh slots.
    for (Entry* entry : m_freshEntries) {
        for (auto& slot : entry->slots) slot.fresh = false;
        entry->hasFresh = false;
    }
    m_freshEntries.clear();
    if (m_needsSweep) sweep();
}

// During an update this returns with m_needsSweep still set, and update() calls it again once its
// loops are over.
void ActionManager::sweep() {
    if (!m_needsSweep || m_updating) return;
    m_needsSweep = false;
    bool emptied = false;
    for (auto& entry : m_entries) {
        if (!entry->hasHoles) continue;
        entry->hasHoles = false;
        std::erase_if(entry->slots, [](const auto& s) { return s.action == nullptr; });
        emptied = emptied || entry->slots.empty();
    }
    if (!emptied) return;
    // Compacts in place, keeping the order. With entries A, B, C and B empty, A stays, B goes to
    // the spares, C moves to index 1, and the resize to 2 cuts off the null pointer left behind.
    size_t kept = 0;
    for (auto& entry : m_entries) {
        if (!entry->slots.empty()) {
            if (&m_entries[kept] != &entry) m_entries[kept] = std::move(entry);
            ++kept;
            continue;
        }
        // The node is extracted while entry still points to its target, before the next line moves
        // it away.
        if (auto node = m_byTarget.extract(entry->target)) m_spareNodes.push_back(std::move(node));
        m_spareEntries.push_back(std::move(entry));
    }
    m_entries.resize(kept);
}

} // namespace engine
