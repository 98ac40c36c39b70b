// InputLog: the input of a run, each event with the step it came before, so that a run on the
// desktop can be played again headless frame for frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vec2.h"

namespace engine {

struct InputEvent {
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        Background,
        Foreground,
        FocusGained,
        FocusLost,
        FrameSize,  // the window's drawable size changed
    };
    // The director's frame count when it arrived: it is delivered before that count's next step.
    uint64_t frame = 0;
    Kind kind = Kind::TouchDown;
    int id = 0;   // touch id, or the KeyCode as a number
    Vec2 point;   // touches in design units; FrameSize in pixels

    bool operator==(const InputEvent&) const = default;
};

// The text form: a first line "gravok input 1", a line "seed N", a line "frame-size W H" (the
// drawable size at the start), then one line per event: "<frame> <kind> <id> <x> <y>". Numbers
// are written so they read back bit for bit.
struct InputLog {
    static constexpr size_t MAX_EVENTS = 10'000'000;
    // A day of play at 60 frames a second: an event past it is no recording of ours, and a replay
    // of it would run for ever (or, near 2^64, wrap and never play it).
    static constexpr uint64_t MAX_FRAME = 60ull * 60 * 60 * 24;
    // The largest file a replay reads: far above any day's recording, far below a machine's memory.
    static constexpr size_t MAX_FILE_BYTES = 256u << 20;

    uint64_t seed = 0;
    Vec2 frameSize;
    std::vector<InputEvent> events;

    std::string toText() const;
    // The three lines before the events, and one event's line: a recorder that writes as it
    // goes (so a crash leaves the input up to it) writes these, and toText() is the two joined.
    std::string headerText() const;
    static std::string eventLine(const InputEvent& event);
    // A log read from a file is outside input: anything malformed (an unknown kind, a frame
    // going backwards or past MAX_FRAME, a number that is not one, too many events) is refused
    // with one line in `error` and `out` left empty. A recording cut short (the recorder writes
    // as it goes, so a crash or a full disk leaves its last line unfinished) is no fault: a last
    // line without its newline is dropped, and `warning`, when given, says so; a header cut
    // short is still refused.
    static bool parse(std::string_view text, InputLog& out, std::string& error, std::string* warning = nullptr);
    static const char* kindName(InputEvent::Kind kind);
};

} // namespace engine
