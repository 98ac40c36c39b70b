// Scheduler: per-frame updates and keyed interval / one-shot timers, with pausing per owner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Engine;

// Owners are opaque keys (nodes pass `this`). Updates (pause-time ones among them) run once per
// frame in priority order (lower first), equal priorities in order of scheduling; then timers
// run in order of scheduling. A timer due at time T fires on the first step whose time reaches T; when one step
// spans several intervals the timer fires once per interval. Scheduling, replacing and
// cancelling from inside a callback is safe; what is added during update() first runs on the
// next frame. Main thread only.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;
    // Same tolerance as actions: frame times that add up to a due time in exact arithmetic
    // reach it.
    static constexpr double TIME_EPSILON = 1e-6;

    explicit Scheduler(Engine& engine);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    static Scheduler& getInstance();

    // One update per owner; scheduling again changes the priority and callback.
    void scheduleUpdate(const void* owner, int priority, Callback callback, bool paused);
    void unscheduleUpdate(const void* owner);
    bool isUpdateScheduled(const void* owner) const;

    // Pause-time updates: like an update, but run on every step whether or not the director is
    // paused (the director's pause stops everything else; an owner's own pause still stops
    // these). They take their turn among the updates by priority; under a paused director they
    // are all that runs, with the step's dt. One per owner and key; scheduling the same key
    // again replaces it. The battle takes up a paid revive this way while its offer has the
    // director paused.
    void schedulePauseTimeUpdate(const void* owner, const std::string& key, int priority, Callback callback,
                                 bool paused);
    void unschedulePauseTimeUpdate(const void* owner, const std::string& key);
    bool isPauseTimeUpdateScheduled(const void* owner, const std::string& key) const;

    // Fires every `interval` seconds (0: every frame, with the frame's dt), first after `delay`,
    // then `repeat` more times (REPEAT_FOREVER). A timer with the same owner and key is replaced.
    void schedule(const void* owner, const std::string& key, Callback callback, float interval, unsigned repeat,
                  float delay, bool paused);
    // Fires once after `delay`; the same key replaces a pending one.
    void scheduleOnce(const void* owner, const std::string& key, Callback callback, float delay, bool paused);
    void unschedule(const void* owner, const std::string& key);
    bool isScheduled(const void* owner, const std::string& key) const;
    // Timers and the update of `owner`.
    void unscheduleAllForOwner(const void* owner);
    void unscheduleAll();

    // Paused owners keep their timers and update but do not advance them.
    void pauseOwner(const void* owner);
    void resumeOwner(const void* owner);
    bool isOwnerPaused(const void* owner) const;

    // Scales the dt the director hands to timers, updates and actions (1 = real time). Below 0
    // counts as 0; a scale that is not a number is refused (logged), as its NaN would stay in
    // every timer it touched.
    void setTimeScale(float scale);
    float getTimeScale() const { return m_timeScale; }

    // Runs one frame of updates and timers; `dt` is already scaled. Under a paused director
    // only the pause-time updates run.
    void update(float dt, bool directorPaused = false);

private:
    struct Owner;
    struct UpdateEntry;
    struct Timer;
    Owner& ownerRecord(const void* owner, bool paused);
    Owner* findOwner(const void* owner) const;
    void killTimer(Timer& timer);
    void clearOwner(Owner& record);
    void addUpdate(Owner& record, std::shared_ptr<UpdateEntry> entry);
    void insertUpdate(std::shared_ptr<UpdateEntry> entry);
    void sweep();

    std::unordered_map<const void*, std::shared_ptr<Owner>> m_owners;
    std::vector<std::shared_ptr<UpdateEntry>> m_updates;  // sorted by priority, then sequence
    std::vector<std::shared_ptr<Timer>> m_timers;         // in order of scheduling
    std::vector<std::shared_ptr<UpdateEntry>> m_pendingUpdates;  // scheduled while updating
    uint64_t m_sequence = 0;
    float m_timeScale = 1.f;
    bool m_updating = false;
    bool m_needsSweep = false;
};

} // namespace engine
