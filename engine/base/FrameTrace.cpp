/*
 * Keeps a list of timed entries for one thread. A scope adds its entry when it begins and fills in
 * the seconds when it ends, so the list is in order of beginning and g_depth tells the nesting.
 * take() hands the list over, and a scope still open then leaves its entry at 0 seconds.
 */
#include "engine/base/FrameTrace.h"

#include <thread>

#include "engine/backend/Clock.h"

namespace engine {
namespace {

std::thread::id g_thread;
std::vector<FrameTrace::Entry> g_entries;
int g_depth = 0;
unsigned g_generation = 0;  // one per take(): a scope open across a take notes nothing

} // namespace

const Clock* FrameTrace::s_clock = nullptr;

void FrameTrace::start(const Clock* clock) {
    s_clock = clock;
    g_thread = std::this_thread::get_id();
    g_entries.clear();
    g_depth = 0;
    ++g_generation;
}

std::vector<FrameTrace::Entry> FrameTrace::take() {
    std::vector<Entry> taken;
    taken.swap(g_entries);
    ++g_generation;
    g_depth = 0;
    return taken;
}

// Cuts before a character that would be split: for the bytes 61 C3 A9 and a limit of 2, A9 is a
// continuation byte, so only 61 is kept.
std::string_view FrameTrace::shortened(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;  // not inside a character
    return text.substr(0, bytes);
}

FrameTrace::Scope::Scope(const char* kind, std::string_view detail) {
    if (!s_clock || std::this_thread::get_id() != g_thread) return;
    std::string what = kind;
    if (!detail.empty()) {
        what += ' ';
        what += detail;
    }
    // An index stays good when nested scopes make the vector grow and move its entries.
    m_index = static_cast<long>(g_entries.size());
    m_generation = g_generation;
    g_entries.push_back({std::move(what), 0.0, g_depth++});
    m_start = s_clock->now();
}

FrameTrace::Scope::~Scope() {
    // A take() inside the scope (the frame ended within it) leaves nothing to complete.
    if (m_index < 0 || !s_clock || m_generation != g_generation) return;
    g_entries[static_cast<size_t>(m_index)].seconds = s_clock->now() - m_start;
    --g_depth;
}

void FrameTrace::Scope::note(std::string_view more) {
    if (m_index < 0 || m_generation != g_generation) return;
    g_entries[static_cast<size_t>(m_index)].what += ' ';
    g_entries[static_cast<size_t>(m_index)].what += more;
}

} // namespace engine
