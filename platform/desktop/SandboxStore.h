// SandboxStore: a pretend store that answers purchases from a thread of its own, as the real one does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The desktop has no store, yet every purchase path of the game must be playable there: a
// payment is answered after a short delay through the same entry point the Java side would
// call. On the desktop the delay is wall time and the answer comes from the store's own thread,
// as a real store's does; the answer crosses to the main thread there, never here. Headless
// (gravok-sim, the tests) the delay is a number of engine frames and the answer is given on
// the main thread at the end of that frame's updates, also under a paused director (the revive
// offer pauses it while the player pays), so a seeded run gets its answers on the same frames
// every time.
class SandboxStore {
public:
    enum class Answer {
        Success, // every purchase goes through (the default)
        Decline, // every purchase fails, as a cancelled payment sheet does
        Off,     // nothing ever answers, as a store that hangs
    };
    using AnswerFunction = std::function<void(int productIndex, bool success)>;

    static constexpr std::chrono::milliseconds DEFAULT_DELAY{600};
    // The same 0.6 s at 60 frames a second.
    static constexpr int DEFAULT_DELAY_FRAMES = 36;

    // Answers from a thread of its own after `delay`; `answer` receives the results there, by
    // default JniUtil::onAddCrystal.
    explicit SandboxStore(Answer mode, std::chrono::milliseconds delay = DEFAULT_DELAY,
                          AnswerFunction answer = {});
    // Answers on the main thread `delayFrames` director steps after the purchase (0: in the
    // purchase's own step). Needs an engine when purchase() is called.
    SandboxStore(Answer mode, int delayFrames, AnswerFunction answer = {});
    ~SandboxStore();
    SandboxStore(const SandboxStore&) = delete;
    SandboxStore& operator=(const SandboxStore&) = delete;

    // Queues the answer to one purchase (nothing in Off mode). Main thread in frame mode.
    void purchase(int productIndex);
    // Drops the answers still waiting and ends the thread; after it returns no answer is in
    // flight. Must run before the engine the answers post to goes away.
    void stop();

    Answer mode() const { return m_mode; }
    bool answersInFrames() const { return m_delayFrames >= 0; }
    // Purchases waiting for their answer.
    size_t waiting() const;

    // "--store=success|decline|off"; anything else gives nothing.
    static std::optional<Answer> parseOption(const std::string& argument);
    static const char* answerName(Answer mode);

private:
    struct Request {
        std::chrono::steady_clock::time_point due;
        uint64_t dueFrame;
        int productIndex;
    };
    void run();
    // Frame mode: answers what is due at this step.
    void answerDueFrames();

    const Answer m_mode;
    const std::chrono::milliseconds m_delay;
    const int m_delayFrames = -1;          // -1: wall time on the store's thread
    const void* m_tickingEngine = nullptr; // frame mode: the engine its pause-time update is on
    AnswerFunction m_answer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Request> m_requests; // in order of arrival, so also of due time
    bool m_stopping = false;
    std::thread m_thread;
};
