// SandboxStore: a pretend store that answers purchases from a thread of its own, as the real one does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The desktop has no store, yet every purchase path of the game must be playable there: a
// payment is answered after a short delay, on the store's own thread, through the same entry
// point the Java side would call. The answer crosses to the main thread there, never here.
class SandboxStore {
public:
    enum class Answer {
        Success,  // every purchase goes through (the default)
        Decline,  // every purchase fails, as a cancelled payment sheet does
        Off,      // nothing ever answers, as a store that hangs
    };
    using AnswerFunction = std::function<void(int productIndex, bool success)>;

    static constexpr std::chrono::milliseconds DEFAULT_DELAY{600};

    // `answer` receives the results on the store's thread; by default JniUtil::onAddCrystal.
    explicit SandboxStore(Answer mode, std::chrono::milliseconds delay = DEFAULT_DELAY, AnswerFunction answer = {});
    ~SandboxStore();
    SandboxStore(const SandboxStore&) = delete;
    SandboxStore& operator=(const SandboxStore&) = delete;

    // Queues the answer to one purchase (nothing in Off mode).
    void purchase(int productIndex);
    // Drops the answers still waiting and ends the thread; after it returns no answer is in
    // flight. Must run before the engine the answers post to goes away.
    void stop();

    Answer mode() const { return m_mode; }
    // Purchases waiting for their answer.
    size_t waiting() const;

    // "--store=success|decline|off"; anything else gives nothing.
    static std::optional<Answer> parseOption(const std::string& argument);
    static const char* answerName(Answer mode);

private:
    struct Request {
        std::chrono::steady_clock::time_point due;
        int productIndex;
    };
    void run();

    const Answer m_mode;
    const std::chrono::milliseconds m_delay;
    AnswerFunction m_answer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Request> m_requests;  // in order of arrival, so also of due time
    bool m_stopping = false;
    std::thread m_thread;
};
