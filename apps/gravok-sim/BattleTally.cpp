/*
 * Reads a battle's figures out of its event log, one line at a time. writeLine() splits a line
 * into frame number, event name and "name=value" fields, and the event name decides which figure
 * of m_result changes. The figures build up until reset(), which has to come between two battles
 * or the second adds to the first.
 */
#include "BattleTally.h"

#include <charconv>

namespace gravok::sim {

namespace {

// The integer after " name=", -1 when the line has none.
int field(std::string_view line, std::string_view name) {
    // The leading blank keeps a name from matching the tail of a longer one.
    const std::string key = " " + std::string(name) + "=";
    const size_t at = line.find(key);
    if (at == std::string_view::npos) return -1;
    // from_chars leaves this as it is when no number follows.
    int value = -1;
    const char* begin = line.data() + at + key.size();
    std::from_chars(begin, line.data() + line.size(), value);
    return value;
}

} // namespace

void BattleTally::reset() {
    // m_log stays set, so a kept log runs on across battles.
    m_result = BattleResult{};
    m_killCoins = 0;
    m_startFrame = 0;
    m_started = false;
    m_done = false;
}

void BattleTally::writeLine(std::string_view line) {
    if (m_log) {
        m_log->append(line);
        m_log->push_back('\n');
    }
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    uint64_t frame = 0;
    std::from_chars(line.data(), line.data() + blank, frame);
    const std::string_view rest = line.substr(blank + 1);
    const std::string_view kind = rest.substr(0, rest.find(' '));
    if (kind == "battleStart") {
        m_startFrame = frame;
        m_started = true;
    } else if (kind == "monster_died") {
        const int type = field(rest, "kind");
        if (type >= 0 && type < BattleResult::KINDS) ++m_result.kills[static_cast<size_t>(type)];
    } else if (kind == "monster_reward") {
        const int coins = field(rest, "coins");
        m_result.coins += coins;
        m_killCoins += coins;
    } else if (kind == "reviveResult") {
        if (field(rest, "success") == 1) ++m_result.revives;
    } else if (kind == "reward") {
        m_result.coins += field(rest, "coins");
        m_result.crystals += field(rest, "crystals");
        if (field(rest, "jewel") >= 0) ++m_result.jewels;
        m_result.end = field(rest, "won") == 1 ? BattleResult::End::Won : BattleResult::End::Lost;
        // Start at frame 300 and reward at 4020 give 3720 frames, 62 s.
        m_result.frames = m_started ? frame - m_startFrame : frame;
        m_done = true;
    }
}

} // namespace gravok::sim
