/*
 * Writes a recording as text and reads it back under strict checks. Writing joins headerText with
 * one eventLine per event. parse walks the text line by line, splits each line into words, and
 * fills a local log that replaces the caller's only once every line has passed. Both directions
 * share MAGIC and the KINDS table, so a change to either also changes which recordings can be
 * read.
 */
#include "engine/event/InputLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "engine/base/NumberText.h"

namespace engine {
namespace {

constexpr std::string_view MAGIC = "gravok input 1";

// Used by kindName to write and by parse to read. A kind without an entry here is written as "?",
// which parse then refuses.
constexpr struct {
    InputEvent::Kind kind;
    const char* name;
} KINDS[] = {
    {InputEvent::Kind::TouchDown, "touch-down"},     {InputEvent::Kind::TouchMove, "touch-move"},
    {InputEvent::Kind::TouchUp, "touch-up"},         {InputEvent::Kind::TouchCancel, "touch-cancel"},
    {InputEvent::Kind::KeyDown, "key-down"},         {InputEvent::Kind::KeyUp, "key-up"},
    {InputEvent::Kind::Background, "background"},    {InputEvent::Kind::Foreground, "foreground"},
    {InputEvent::Kind::FocusGained, "focus-gained"}, {InputEvent::Kind::FocusLost, "focus-lost"},
    {InputEvent::Kind::FrameSize, "frame-size"},
};

std::string number(float value) {
    // The shortest text that reads back as the same float, whatever the locale.
    char text[32];
    const auto result = NumberText::write(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Splits one line into words separated by single spaces.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // With <= rather than <, an empty line gives one empty word and a trailing space gives an
    // empty last word. Two spaces in a row also give an empty word, so sloppy spacing fails the
    // callers' word counts. The views point into the caller's text and live no longer than it
    // does.
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

template <class T>
bool readNumber(std::string_view text, T& out) {
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = NumberText::read(text.data(), text.data() + text.size(), out);
    else
        result = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole word must be used up: "12x" stops at the x and is refused, as is an empty word or
    // a value too large for T. An unsigned T also refuses "-1".
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool readFloat(std::string_view text, float& out) {
    // Infinity and NaN are refused even where the number reader accepts them.
    return readNumber(text, out) && std::isfinite(out);
}

// For a log line: anything but plain printable ASCII shows as '?'.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c < ' ' || c > '~') c = '?';
    return out;
}

} // namespace

const char* InputLog::kindName(InputEvent::Kind kind) {
    for (const auto& k : KINDS)
        if (k.kind == kind) return k.name;
    return "?";
}

std::string InputLog::headerText() const {
    std::string text(MAGIC);
    return text + "\nseed " + std::to_string(seed) + "\nframe-size " + number(frameSize.x) + " " + number(frameSize.y) +
           "\n";
}

std::string InputLog::eventLine(const InputEvent& e) {
    // All five fields are written for every kind, because parse insists on exactly five words. A
    // touch-down of id 0 at (1.5, 2) before step 12 becomes "12 touch-down 0 1.5 2".
    return std::to_string(e.frame) + " " + kindName(e.kind) + " " + std::to_string(e.id) + " " + number(e.point.x) +
           " " + number(e.point.y) + "\n";
}

std::string InputLog::toText() const {
    std::string text = headerText();
    for (const InputEvent& e : events) text += eventLine(e);
    return text;
}

bool InputLog::parse(std::string_view text, InputLog& out, std::string& error, std::string* warning) {
    out = InputLog{};
    InputLog log;
    size_t lineNumber = 0;
    // Only whole lines count: what follows the last newline is a line the recorder did not finish.
    const size_t whole = text.rfind('\n');
    const std::string_view cut = whole == std::string_view::npos ? text : text.substr(whole + 1);
    const size_t wholeLines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!cut.empty() && wholeLines >= 3) text = text.substr(0, whole + 1);
    // Captures lineNumber by reference, so the message names the line being read at the time of
    // the failure. `out` was emptied on entry and is not touched again before success, so
    // returning this leaves it empty.
    auto fail = [&](const std::string& why) {
        error = "input log, line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != MAGIC) return fail("not an input log (it must begin with \"gravok input 1\")");
            continue;
        }
        const std::vector<std::string_view> w = words(line);
        if (lineNumber == 2) {
            if (w.size() != 2 || w[0] != "seed" || !readNumber(w[1], log.seed)) return fail("expected \"seed N\"");
            continue;
        }
        if (lineNumber == 3) {
            if (w.size() != 3 || w[0] != "frame-size" || !readFloat(w[1], log.frameSize.x) ||
                !readFloat(w[2], log.frameSize.y))
                return fail("expected \"frame-size W H\"");
            continue;
        }
        // Blank lines after the header are skipped but still counted, so line numbers in errors
        // match the file.
        if (line.empty()) continue;
        // Checked before the line is read, so a log of exactly MAX_EVENTS events passes and the
        // next non-empty line fails.
        if (log.events.size() >= MAX_EVENTS) return fail("more than " + std::to_string(MAX_EVENTS) + " events");
        InputEvent event;
        const auto* kind = std::find_if(std::begin(KINDS), std::end(KINDS),
                                        [&](const auto& k) { return w.size() > 1 && w[1] == k.name; });
        // The word count is tested first, which makes the indexing after it valid; the search
        // above guards w[1] itself because it runs earlier.
        if (w.size() != 5 || !readNumber(w[0], event.frame) || kind == std::end(KINDS) || !readNumber(w[2], event.id) ||
            !readFloat(w[3], event.point.x) || !readFloat(w[4], event.point.y))
            return fail("expected \"<frame> <kind> <id> <x> <y>\"");
        event.kind = kind->kind;
        if (event.frame > MAX_FRAME)
            return fail("frame " + std::to_string(event.frame) + " is past the last a recording may hold (" +
                        std::to_string(MAX_FRAME) + ", a day of play)");
        // Equal frames are allowed, since several events can arrive before the same step.
        if (!log.events.empty() && event.frame < log.events.back().frame) return fail("the frame goes backwards");
        log.events.push_back(event);
    }
    if (lineNumber < 3) return fail("the header is incomplete");
    // Must run before the move below, as it reads the last event's frame from log. At most 40
    // bytes of the dropped line are quoted.
    if (!cut.empty() && wholeLines >= 3 && warning)
        *warning = "input log: the recording is cut short after line " + std::to_string(wholeLines) +
                   " (the unfinished line \"" + printable(cut.substr(0, 40)) + (cut.size() > 40 ? "..." : "") +
                   "\" is dropped); it plays up to its last whole line, frame " +
                   std::to_string(log.events.empty() ? 0 : log.events.back().frame);
    out = std::move(log);
    return true;
}

} // namespace engine
