/*
 * Runs callbacks once per frame from two lists, prioritised updates and then timers, while a
 * record per owner finds them by key and carries the pause flag. Cancelling only marks an entry
 * dead and takes it out of its owner's record; sweep() later erases dead entries and empty
 * records. While update() walks the lists nothing is erased from them: new updates wait in
 * m_pendingUpdates, new timers are appended but held back, and sweeping is put off to the end of
 * the frame.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/base/Log.h"

namespace engine {

// What one owner has scheduled. It holds live entries only: whoever marks an entry dead also
// removes it from here, while the scheduler's lists keep the object until the sweep.
struct Scheduler::Owner {
    // Used for lookup only and not dereferenced.
    const void* key = nullptr;
    bool paused = false;
    std::shared_ptr<UpdateEntry> update;
    std::unordered_map<std::string, std::shared_ptr<UpdateEntry>> pauseTimeUpdates;
    std::unordered_map<std::string, std::shared_ptr<Timer>> timers;
    bool empty() const { return !update && pauseTimeUpdates.empty() && timers.empty(); }
};

struct Scheduler::UpdateEntry {
    std::shared_ptr<Owner> owner;
    int priority = 0;
    uint64_t sequence = 0;
    Callback callback;
    bool whilePaused = false;
    bool dead = false;
};

struct Scheduler::Timer {
    std::shared_ptr<Owner> owner;
    std::string key;
    Callback callback;
    double interval = 0.0;
    double untilNext = 0.0;  // seconds until the next firing
    unsigned repeat = 0;     // firings after the first
    unsigned fired = 0;
    bool dead = false;
    bool fresh = false;  // scheduled during this update: first counts time on the next one
};

Scheduler::Scheduler(Engine&) {}

Scheduler::~Scheduler() = default;

Scheduler& Scheduler::getInstance() { return Engine::get().service<Scheduler>(); }

Scheduler::Owner* Scheduler::findOwner(const void* owner) const {
    auto it = m_owners.find(owner);
    return it == m_owners.end() ? nullptr : it->second.get();
}

Scheduler::Owner& Scheduler::ownerRecord(const void* owner, bool paused) {
    auto& slot = m_owners[owner];
    if (!slot) {
        slot = std::make_shared<Owner>();
        slot->key = owner;
    }
    // The flag belongs to the whole owner, so scheduling one more callback also pauses or resumes
    // everything the owner already has.
    slot->paused = paused;
    return *slot;
}

void Scheduler::scheduleUpdate(const void* owner, int priority, Callback callback, bool paused) {
    // An empty callback is ignored before anything is cancelled, so an existing update stays
    // scheduled.
    if (!owner || !callback) return;
    // This comes before ownerRecord() because the sweep inside can erase a record that has become
    // empty, and a reference taken earlier would dangle.
    unscheduleUpdate(owner);
    Owner& record = ownerRecord(owner, paused);
    auto entry = std::make_shared<UpdateEntry>();
    entry->priority = priority;
    entry->callback = std::move(callback);
    record.update = entry;
    addUpdate(record, std::move(entry));
}

void Scheduler::schedulePauseTimeUpdate(const void* owner, const std::string& key, int priority, Callback callback,
                                        bool paused) {
    if (!owner || !callback) return;
    // As in scheduleUpdate, the old entry goes first, since its sweep may erase the record.
    unschedulePauseTimeUpdate(owner, key);
    Owner& record = ownerRecord(owner, paused);
    auto entry = std::make_shared<UpdateEntry>();
    entry->priority = priority;
    entry->callback = std::move(callback);
    entry->whilePaused = true;
    record.pauseTimeUpdates[key] = entry;
    addUpdate(record, std::move(entry));
}

void Scheduler::unschedulePauseTimeUpdate(const void* owner, const std::string& key) {
    Owner* record = findOwner(owner);
    if (!record) return;
    const auto it = record->pauseTimeUpdates.find(key);
    if (it == record->pauseTimeUpdates.end()) return;
    it->second->dead = true;
    record->pauseTimeUpdates.erase(it);
    m_needsSweep = true;
    if (!m_updating) sweep();
}

bool Scheduler::isPauseTimeUpdateScheduled(const void* owner, const std::string& key) const {
    const Owner* record = findOwner(owner);
    return record && record->pauseTimeUpdates.count(key) != 0;
}

void Scheduler::addUpdate(Owner& record, std::shared_ptr<UpdateEntry> entry) {
    entry->owner = m_owners[record.key];
    // A fresh number each time, so an update that is scheduled again runs after the others of its
    // priority.
    entry->sequence = ++m_sequence;
    if (m_updating) {
        // Inserting would shift the list being walked; the entry joins it after this update.
        m_pendingUpdates.push_back(std::move(entry));
        return;
    }
    insertUpdate(std::move(entry));
}

void Scheduler::insertUpdate(std::shared_ptr<UpdateEntry> entry) {
    // With priorities 0, 0, 5 in the list, a new entry of priority 0 lands at index 2, behind its
    // equals and before the 5.
    auto at = std::upper_bound(m_updates.begin(), m_updates.end(), entry, [](const auto& a, const auto& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->sequence < b->sequence;
    });
    m_updates.insert(at, std::move(entry));
}

void Scheduler::unscheduleUpdate(const void* owner) {
    Owner* record = findOwner(owner);
    if (!record || !record->update) return;
    record->update->dead = true;
    record->update.reset();
    m_needsSweep = true;
    if (!m_updating) sweep();
}

bool Scheduler::isUpdateScheduled(const void* owner) const {
    const Owner* record = findOwner(owner);
    return record && record->update;
}

void Scheduler::schedule(const void* owner, const std::string& key, Callback callback, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (!owner || !callback) return;
    Owner& record = ownerRecord(owner, paused);
    if (auto it = record.timers.find(key); it != record.timers.end()) {
        // Only marked here, without a sweep: the record may be empty for a moment, and sweeping
        // would erase it while `record` is still in use.
        it->second->dead = true;
        record.timers.erase(it);
        m_needsSweep = true;
    }
    auto timer = std::make_shared<Timer>();
    timer->owner = m_owners[owner];
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = interval > 0.f ? interval : 0.0;
    // Without a positive delay the first firing waits one interval: interval 2 and delay 0 fire at
    // 2 s, not at once.
    timer->untilNext = delay > 0.f ? double(delay) : timer->interval;
    timer->repeat = repeat;
    // A timer added by an update callback is already within the count that update() takes before
    // its timer loop, so this flag is what holds it back until the next frame.
    timer->fresh = m_updating;
    record.timers[key] = timer;
    m_timers.push_back(std::move(timer));
}

void Scheduler::scheduleOnce(const void* owner, const std::string& key, Callback callback, float delay, bool paused) {
    // A one-shot is an interval timer without repeats whose interval is its delay (so a delay of
    // 0 fires on the next frame).
    schedule(owner, key, std::move(callback), delay, 0, delay, paused);
}

// The timer must still be in m_timers, which keeps it alive once the owner's map lets go of it.
void Scheduler::killTimer(Timer& timer) {
    if (timer.dead) return;
    timer.dead = true;
    if (auto it = timer.owner->timers.find(timer.key); it != timer.owner->timers.end() && it->second.get() == &timer)
        timer.owner->timers.erase(it);
    m_needsSweep = true;
}

void Scheduler::unschedule(const void* owner, const std::string& key) {
    Owner* record = findOwner(owner);
    if (!record) return;
    if (auto it = record->timers.find(key); it != record->timers.end()) killTimer(*it->second);
    if (!m_updating) sweep();
}

bool Scheduler::isScheduled(const void* owner, const std::string& key) const {
    const Owner* record = findOwner(owner);
    return record && record->timers.count(key) != 0;
}

// The timer loop ends because killTimer() removes each live timer from the map. The record itself
// stays in m_owners until a sweep, so unscheduleAll() can call this while walking that map.
void Scheduler::clearOwner(Owner& record) {
    while (!record.timers.empty()) killTimer(*record.timers.begin()->second);
    if (record.update) {
        record.update->dead = true;
        record.update.reset();
    }
    for (auto& [key, entry] : record.pauseTimeUpdates) entry->dead = true;
    record.pauseTimeUpdates.clear();
    m_needsSweep = true;
}

void Scheduler::unscheduleAllForOwner(const void* owner) {
    Owner* record = findOwner(owner);
    if (!record) return;
    clearOwner(*record);
    if (!m_updating) sweep();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : m_owners) clearOwner(*entry.second);
    if (!m_updating) sweep();
}

void Scheduler::pauseOwner(const void* owner) {
    // An owner with nothing scheduled has no record and none is made. The pause is not remembered;
    // the next scheduling call passes its own flag.
    if (Owner* record = findOwner(owner)) record->paused = true;
}

void Scheduler::resumeOwner(const void* owner) {
    if (Owner* record = findOwner(owner)) record->paused = false;
}

bool Scheduler::isOwnerPaused(const void* owner) const {
    const Owner* record = findOwner(owner);
    return record && record->paused;
}

void Scheduler::setTimeScale(float scale) {
    if (!std::isfinite(scale)) {
        logWarning("Scheduler::setTimeScale: the scale must be a finite number; keeping the old one");
        return;
    }
    m_timeScale = scale < 0.f ? 0.f : scale;
}

void Scheduler::update(float dt, bool directorPaused) {
    m_updating = true;
    // Indices, not iterators: callbacks may append timers (never insert or erase while updating).
    // Nothing is erased before the sweep at the end either, so an entry or timer that
    // unschedules itself during its call lives on until then: the lists hold them, no copy of
    // a shared pointer (an atomic count twice per call) is needed.
    for (size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry* entry = m_updates[i].get();
        // Checked just before each call, because an earlier callback in this frame may have
        // cancelled this entry or paused its owner.
        if (entry->dead || entry->owner->paused || (directorPaused && !entry->whilePaused)) continue;
        entry->callback(dt);
    }
    const size_t timerCount = directorPaused ? 0 : m_timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* timer = m_timers[i].get();
        if (timer->dead || timer->fresh || timer->owner->paused) continue;
        timer->untilNext -= dt;
        // Catches up on a long step. With interval 1 and dt 2.5, untilNext goes from 1 to -1.5,
        // fires, -0.5, fires, 0.5 and stops. The flags are tested again each round because the
        // callback may cancel the timer or pause its owner.
        while (!timer->dead && !timer->owner->paused && timer->untilNext <= TIME_EPSILON) {
            // With repeat 2 this is true when fired is 2, which makes three firings in all.
            const bool last = timer->repeat != REPEAT_FOREVER && timer->fired >= timer->repeat;
            ++timer->fired;
            // Killed before its last call, so the callback sees the key as free and can schedule
            // it again without the new timer being removed afterwards.
            if (last) killTimer(*timer);
            // An interval timer receives its interval, not the frame time; a one-shot therefore
            // receives its delay.
            timer->callback(timer->interval > 0.0 ? float(timer->interval) : dt);
            if (timer->interval <= 0.0) {
                // Every-frame timers fire once per frame however long it was.
                timer->untilNext = 0.0;
                // Adding an interval of 0 would not lift untilNext above the tolerance, so the
                // loop has to be left here.
                break;
            }
            timer->untilNext += timer->interval;
        }
    }
    m_updating = false;
    // Done even under a paused director, so timers added in this frame count time from the next
    // one that runs timers.
    for (auto& timer : m_timers) timer->fresh = false;
    if (!m_pendingUpdates.empty()) {
        // An update both scheduled and cancelled during this frame is dead by now and does not
        // enter the list.
        for (auto& entry : m_pendingUpdates)
            if (!entry->dead) insertUpdate(std::move(entry));
        m_pendingUpdates.clear();
    }
    if (m_needsSweep) sweep();
}

void Scheduler::sweep() {
    if (m_updating) return;
    m_needsSweep = false;
    std::erase_if(m_updates, [](const auto& entry) { return entry->dead; });
    std::erase_if(m_timers, [](const auto& timer) { return timer->dead; });
    // Records go last. One emptied by its cancellations is dropped together with its pause flag.
    for (auto it = m_owners.begin(); it != m_owners.end();) {
        if (it->second->empty())
            it = m_owners.erase(it);
        else
            ++it;
    }
}

} // namespace engine
