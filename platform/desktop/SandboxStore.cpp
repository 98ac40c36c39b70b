/*
 * Queues purchases and answers them in order after a fixed delay, in one of two ways. With wall
 * time, run() sleeps on its own thread until the first request is due, and m_mutex guards the
 * queue and the stop flag. With frames, a pause-time update calls answerDueFrames(), and the queue
 * is changed on the main thread without the lock. Both end by calling m_answer, and stop() closes
 * either way for good: later purchases are ignored.
 */
#include "SandboxStore.h"

#include "core/JniUtil.h"
#include "engine/app/Engine.h"
#include "engine/director/Director.h"
#include "engine/scheduler/Scheduler.h"

namespace {
constexpr const char* TICK_KEY = "sandbox store";
// After the game's own pause-time updates, so an answer given at frame n is applied at n + 1
// in every run.
constexpr int TICK_PRIORITY = 1 << 20;
} // namespace

SandboxStore::SandboxStore(Answer mode, std::chrono::milliseconds delay, AnswerFunction answer)
    : m_mode(mode), m_delay(delay),
      m_answer(answer ? std::move(answer) : AnswerFunction(&JniUtil::onAddCrystal)) {
    // Started in the body, once all members are initialised, because run() uses them at once. Off
    // needs no thread.
    if (m_mode != Answer::Off) m_thread = std::thread([this] { run(); });
}

// A negative count becomes 0, since -1 marks wall time and would leave a store with no thread and
// no update to answer.
SandboxStore::SandboxStore(Answer mode, int delayFrames, AnswerFunction answer)
    : m_mode(mode), m_delay(0), m_delayFrames(delayFrames < 0 ? 0 : delayFrames),
      m_answer(answer ? std::move(answer) : AnswerFunction(&JniUtil::onAddCrystal)) {}

SandboxStore::~SandboxStore() {
    stop();
}

void SandboxStore::purchase(int productIndex) {
    if (m_mode == Answer::Off) return;
    if (answersInFrames()) {
        if (m_stopping || !engine::Engine::current()) return;
        // Bought at frame 100 with a delay of 36, a purchase is due at frame 136.
        const uint64_t due =
            engine::Director::getInstance().getFrameCount() + static_cast<uint64_t>(m_delayFrames);
        m_requests.push_back({{}, due, productIndex});
        // A new engine (a restart) needs the update again.
        if (m_tickingEngine != engine::Engine::current()) {
            engine::Scheduler::getInstance().schedulePauseTimeUpdate(
                this, TICK_KEY, TICK_PRIORITY, [this](float) { answerDueFrames(); }, false);
            m_tickingEngine = engine::Engine::current();
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return;
        m_requests.push_back({std::chrono::steady_clock::now() + m_delay, 0, productIndex});
    }
    m_wake.notify_all();
}

void SandboxStore::answerDueFrames() {
    const uint64_t frame = engine::Director::getInstance().getFrameCount();
    // In order of purchase: all of them have the same delay.
    while (!m_requests.empty() && m_requests.front().dueFrame <= frame) {
        const int productIndex = m_requests.front().productIndex;
        // Removed before the answer is called, so the answer may itself purchase or stop the store
        // without upsetting this loop.
        m_requests.erase(m_requests.begin());
        m_answer(productIndex, m_mode == Answer::Success);
    }
}

void SandboxStore::stop() {
    if (answersInFrames()) {
        m_stopping = true;
        m_requests.clear();
        // The update captures `this`, so it must go while the store lives; if its engine is gone
        // or replaced, there is nothing to remove from the current one.
        if (m_tickingEngine && m_tickingEngine == engine::Engine::current())
            engine::Scheduler::getInstance().unschedulePauseTimeUpdate(this, TICK_KEY);
        m_tickingEngine = nullptr;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that run() cannot test the flag, miss the wake-up and then sleep
        // on.
        m_stopping = true;
        m_requests.clear();
    }
    m_wake.notify_all();
    // A second stop() finds nothing to join. The answer function must not call stop() on the
    // store's thread, which cannot join itself.
    if (m_thread.joinable()) m_thread.join();
}

size_t SandboxStore::waiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void SandboxStore::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_requests.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const Request next = m_requests.front();
        if (std::chrono::steady_clock::now() < next.due) {
            // A purchase or stop() can end this wait early, so the loop checks everything again.
            m_wake.wait_until(lock, next.due);
            continue;
        }
        m_requests.erase(m_requests.begin());
        // The answer posts to the main thread; it is called unlocked so that it may take its
        // time without holding up new purchases. stop() joins, so it never outlives the store.
        lock.unlock();
        m_answer(next.productIndex, m_mode == Answer::Success);
        lock.lock();
    }
}

std::optional<SandboxStore::Answer> SandboxStore::parseOption(const std::string& argument) {
    static const std::string PREFIX = "--store=";
    if (argument.compare(0, PREFIX.size(), PREFIX) != 0) return std::nullopt;
    const std::string value = argument.substr(PREFIX.size());
    // The match is exact, including case: "--store=Off" gives nothing.
    for (Answer mode : {Answer::Success, Answer::Decline, Answer::Off})
        if (value == answerName(mode)) return mode;
    return std::nullopt;
}

const char* SandboxStore::answerName(Answer mode) {
    switch (mode) {
    case Answer::Success:
        return "success";
    case Answer::Decline:
        return "decline";
    case Answer::Off:
        return "off";
    }
    return "success";
}
