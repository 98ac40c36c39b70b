// Background work seam: where loading work runs, and on which step its results come back.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class Clock;

class TaskRunner {
public:
    using Work = std::function<void()>;
    using Done = std::function<void()>;

    virtual ~TaskRunner() = default;
    virtual const char* name() const = 0;
    // Main thread. `work` runs in the background: it may read files through Files, parse and
    // call the decoders, and touch nothing else of the engine (no node, no cache, no pool).
    // `done` then runs on the main thread when the director delivers, at a fixed point of a
    // later step; never inside post(), never in the step that posted it. Either may be empty.
    virtual void post(Work work, Done done) = 0;
    // Main thread, once a step (the director): runs the `done` of every result that is ready,
    // in order of posting. What a `done` posts waits for a later step.
    virtual void deliver() = 0;
    // Main thread: forgets every task, waiting for work that is already running, so no work
    // outlives the engine's services (the engine calls it before they go).
    virtual void clear() = 0;
    // Posted and not delivered yet.
    virtual size_t pending() const = 0;
};

// Runs each task, work and then done, on the main thread when the next step delivers, so a
// seeded run gets its results on the same frames every time. The headless backend's runner,
// and the null one an engine takes when the app names none.
class StepTaskRunner final : public TaskRunner {
public:
    const char* name() const override { return "step"; }
    void post(Work work, Done done) override;
    void deliver() override;
    void clear() override;
    size_t pending() const override { return m_queue.size() + m_delivering; }

private:
    struct Task {
        Work work;
        Done done;
    };
    std::deque<Task> m_queue;
    size_t m_delivering = 0;    // tasks of the running delivery not yet done
    uint64_t m_generation = 0;  // bumped by clear(), which also ends a running delivery
};

// Worker threads (desktop, Android). Free running, each result is delivered at the first step
// after its work is done that has room for it: with a clock and a budget, a delivery stops
// taking results once their `done`s have run that long (at least one a step), so a batch of
// arriving textures is uploaded over several frames instead of holding one. In lockstep every
// delivery first waits for all work posted before it,
// so results arrive on exactly the steps StepTaskRunner gives them: a desktop run recorded this
// way replays headless frame for frame, at the price of the main thread waiting for slow
// decodes. Threads start with the first task.
class ThreadTaskRunner final : public TaskRunner {
public:
    struct Options {
        unsigned threads = 2;
        bool lockstep = false;
        // Runs first on every worker thread (crash capture's per-thread setup, a name).
        std::function<void()> onThreadStart;
        // Free running: the main-thread time a step's delivery may take, seconds on `clock`
        // (the platform's real clock); no clock or 0, no limit. Lockstep deliveries ignore it.
        const Clock* clock = nullptr;
        double deliveryBudget = 0.0;
    };

    explicit ThreadTaskRunner(Options options);
    ~ThreadTaskRunner() override;
    ThreadTaskRunner(const ThreadTaskRunner&) = delete;
    ThreadTaskRunner& operator=(const ThreadTaskRunner&) = delete;

    const char* name() const override { return m_options.lockstep ? "threads, lockstep" : "threads"; }
    void post(Work work, Done done) override;
    void deliver() override;
    void clear() override;
    size_t pending() const override;
    void setLockstep(bool lockstep) { m_options.lockstep = lockstep; }
    bool isLockstep() const { return m_options.lockstep; }

private:
    struct Task {
        Work work;
        Done done;
        bool finished = false;  // under m_mutex
        uint64_t order = 0;     // posting order; a delivery takes only tasks posted before it
    };
    void run();

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      // workers: a task or the stop
    std::condition_variable m_finished;  // the main thread: a task finished
    std::deque<std::shared_ptr<Task>> m_waiting;  // not started
    std::deque<std::shared_ptr<Task>> m_posted;   // every task not delivered, in order of posting
    unsigned m_running = 0;
    bool m_stopping = false;
    uint64_t m_generation = 0;  // main thread: bumped by clear()
    uint64_t m_nextOrder = 0;   // under m_mutex
    std::vector<std::thread> m_threads;
};

} // namespace engine
