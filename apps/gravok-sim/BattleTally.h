// BattleTally: a battle's figures read off its event log as the lines are written.
#pragma once

#include "BattleSweep.h"
#include "core/BattleLog.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gravok::sim {

// Kills by kind from `monster_died`, coins from `monster_reward` and `reward`, crystals and the
// jewel from `reward`, revives bought from `reviveResult success=1`. The battle ends at the
// result panel's `reward` line; its length runs from `battleStart` to that line. Keeps the whole
// log too when given a string for it.
class BattleTally final : public BattleLog::Sink {
public:
    explicit BattleTally(std::string* log = nullptr) : m_log(log) {}

    void writeLine(std::string_view line) override;
    // Forgets the battle told so far: the next battle of a campaign starts from nothing.
    void reset();

    bool done() const { return m_done; }
    bool started() const { return m_started; }
    uint64_t startFrame() const { return m_startFrame; }
    BattleResult& result() { return m_result; }
    // Of the coins, those the kills paid (the rest the result panel).
    int killCoins() const { return m_killCoins; }

private:
    std::string* m_log;
    BattleResult m_result;
    int m_killCoins = 0;
    uint64_t m_startFrame = 0;
    bool m_started = false;
    bool m_done = false;
};

} // namespace gravok::sim
