/*
 * Runs posted tasks in two parts, a work and then a done, handing back what is ready with the
 * earliest posted first. The step runner queues both parts and runs them inside deliver(). The
 * threaded one puts a task with work in two lists that share it: workers take it from m_waiting,
 * while m_posted keeps it until delivery or clear(). One mutex guards both lists and is not held
 * while a work or done runs. Both runners count their clears, so a delivery notices when a
 * callback cleared the runner.
 */
#include "engine/backend/TaskRunner.h"

#include "engine/backend/Clock.h"

#include <algorithm>

namespace engine {

// --- StepTaskRunner -----------------------------------------------------------------------

void StepTaskRunner::post(Work work, Done done) { m_queue.push_back({std::move(work), std::move(done)}); }

void StepTaskRunner::deliver() {
    // Most frames have nothing to deliver, and even an empty deque takes memory.
    if (m_queue.empty()) return;
    std::deque<Task> tasks;
    // A task posted by a callback lands in the emptied m_queue and waits for the next deliver().
    // The local list also keeps the running callback alive if it calls clear().
    tasks.swap(m_queue);
    const uint64_t generation = m_generation;
    m_delivering = tasks.size();
    for (Task& task : tasks) {
        if (m_generation != generation) return;  // cleared from inside a callback
        // Counted down before the callbacks, so pending() leaves out the task that asks: in the
        // first of three it reads 2 plus anything posted since.
        --m_delivering;
        if (task.work) task.work();
        if (task.done) task.done();
    }
}

void StepTaskRunner::clear() {
    ++m_generation;
    m_delivering = 0;
    m_queue.clear();
}

// --- ThreadTaskRunner ---------------------------------------------------------------------

ThreadTaskRunner::ThreadTaskRunner(Options options) : m_options(std::move(options)) {
    // With no threads nothing would take work, and a lockstep deliver() would wait forever.
    m_options.threads = std::max(1u, m_options.threads);
}

ThreadTaskRunner::~ThreadTaskRunner() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void ThreadTaskRunner::post(Work work, Done done) {
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    task->done = std::move(done);
    {
        std::lock_guard lock(m_mutex);
        task->order = m_nextOrder++;
        if (!task->work) task->finished = true;
        else m_waiting.push_back(task);
        m_posted.push_back(std::move(task));
        if (m_threads.empty())
            for (unsigned i = 0; i < m_options.threads; ++i) m_threads.emplace_back(&ThreadTaskRunner::run, this);
    }
    m_wake.notify_one();
}

void ThreadTaskRunner::run() {
    if (m_options.onThreadStart) m_options.onThreadStart();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping) return;
        std::shared_ptr<Task> task = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Raised under the same lock that took the task, so clear() finds it either waiting or
        // running, never in between.
        ++m_running;
        lock.unlock();
        task->work();
        task->work = nullptr;  // what it captured goes here, off the main thread
        lock.lock();
        task->finished = true;
        --m_running;
        m_finished.notify_all();
    }
}

void ThreadTaskRunner::deliver() {
    std::vector<std::shared_ptr<Task>> ready;
    {
        std::unique_lock lock(m_mutex);
        if (m_options.lockstep) {
            const size_t due = m_posted.size();
            m_finished.wait(lock, [&] {
                return std::all_of(m_posted.begin(), m_posted.begin() + static_cast<std::ptrdiff_t>(due),
                                   [](const auto& task) { return task->finished; });
            });
            ready.assign(m_posted.begin(), m_posted.begin() + static_cast<std::ptrdiff_t>(due));
            m_posted.erase(m_posted.begin(), m_posted.begin() + static_cast<std::ptrdiff_t>(due));
        }
    }
    const uint64_t generation = m_generation;
    if (!m_options.lockstep) {
        // One finished task at a time, the earliest posted first, until the budget is spent.
        const bool budgeted = m_options.clock && m_options.deliveryBudget > 0.0;
        const double start = budgeted ? m_options.clock->now() : 0.0;
        uint64_t postedBefore = 0;
        {
            std::lock_guard lock(m_mutex);
            postedBefore = m_nextOrder;  // what a done posts waits for a later step
        }
        for (bool first = true;; first = false) {
            // A done is never cut short, so a step can overrun: with a budget of 0.004 and dones
            // of 0.003 each, the second starts at 0.003 and the third is put off at 0.006.
            if (!first && budgeted && m_options.clock->now() - start >= m_options.deliveryBudget) return;
            std::shared_ptr<Task> task;
            {
                std::lock_guard lock(m_mutex);
                // Unfinished tasks are passed over: if order 0 is still running and 1 is finished,
                // 1 is delivered now and 0 in a later step.
                const auto it = std::find_if(m_posted.begin(), m_posted.end(),
                                             [postedBefore](const auto& t) { return t->finished && t->order < postedBefore; });
                if (it == m_posted.end()) return;
                task = std::move(*it);
                m_posted.erase(it);
            }
            if (task->done) {
                Done done = std::move(task->done);
                done();
            }
            if (m_generation != generation) return;  // a done cleared the runner
        }
    }
    for (const auto& task : ready) {
        if (m_generation != generation) return;  // a done cleared the runner: the rest goes too
        if (!task->done) continue;
        Done done = std::move(task->done);
        done();
    }
}

void ThreadTaskRunner::clear() {
    ++m_generation;
    std::deque<std::shared_ptr<Task>> dropped;
    {
        std::unique_lock lock(m_mutex);
        // Emptied before the wait, so workers find nothing new to start and the wait covers only
        // work already running.
        m_waiting.clear();
        m_finished.wait(lock, [&] { return m_running == 0; });
        dropped.swap(m_posted);
    }
    // Destroyed outside the lock: a done may hold objects whose destructors post.
    for (const auto& task : dropped) task->done = nullptr;
}

size_t ThreadTaskRunner::pending() const {
    std::lock_guard lock(m_mutex);
    return m_posted.size();
}

} // namespace engine
