// FrameTrace: what the main thread spent each frame on (decodes, uploads, loads, updates), for the
// desktop's frame-time report. Off by default, and then a scope costs one test of a flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Clock;

class FrameTrace {
public:
    struct Entry {
        std::string what;  // "decode Battle/dmg_num.png", "updates"
        double seconds;
        int depth;         // 0 for a scope inside no other
    };

    // Turns tracing on, timed by `clock` (the platform's real clock), for work on the calling
    // thread; null turns it off and forgets what was noted.
    static void start(const Clock* clock);
    static void stop() { start(nullptr); }
    static bool isOn() { return s_clock != nullptr; }
    // What was noted since the last take, in the order the scopes began; then forgotten.
    static std::vector<Entry> take();
    // The first characters of a text (whole UTF-8 characters), to name it in an entry.
    static std::string_view shortened(std::string_view text, size_t bytes = 24);

    // Times the work from here to the end of the scope as `kind` `detail`. Work on another
    // thread than the one that started the trace is not noted (it does not hold up a frame).
    class Scope {
    public:
        explicit Scope(const char* kind, std::string_view detail = {});
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // Adds to the entry's text (a size, a count), when tracing.
        void note(std::string_view more);

    private:
        long m_index = -1;  // the entry, -1 when not tracing
        unsigned m_generation = 0;
        double m_start = 0.0;
    };

private:
    static const Clock* s_clock;
};

} // namespace engine
