// BattleSweep: many seeded battles fought by the scripted player, each in its own process, told in the order
// they were asked for.
#pragma once

#include "SweepOptions.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gravok::sim {

class WarmedEngine;

// What one battle came to, read off its event log.
struct BattleResult {
    static constexpr int KINDS = 9; // the monster kinds, in the catalogue's order
    static constexpr const char* KIND_NAMES[KINDS] = {"zombie", "goblin", "ghost",  "vampire",  "naga",
                                                      "laser",  "demon",  "dragon", "icedragon"};

    enum class End { Won, Lost, GaveUp, Failed };

    int index = 0; // 0-based in the sweep
    int stage = 1;
    uint64_t seed = 0;
    End end = End::Failed;
    uint64_t frames = 0; // from the battle's start to the result panel's rewards
    std::array<int, KINDS> kills{};
    int coins = 0; // paid by kills and by the result panel
    int crystals = 0;
    int jewels = 0;
    int revives = 0;     // revives bought
    std::string failure; // End::Failed: how the battle's process ended

    bool won() const { return end == End::Won; }
    int totalKills() const;
    double seconds() const { return static_cast<double>(frames) / 60.0; }

    // One line of text, for the battle's process to hand to the sweep.
    std::string encode() const;
    static bool decode(const std::string& line, BattleResult& out);
    // "won", "lost", "gaveup", "failed", and back.
    static const char* endName(End end);
    static bool endFromName(const std::string& name, End& out);
    // "battle 3/10 stage 5 seed 4: won in 62.3 s, 41 kills, ..."
    std::string describe(int total) const;
};

// What every battle of a sweep shares, from the common options.
struct BattleSetup {
    std::string assets;
    std::string store = "success";
    uint64_t seedBase = 1;
    bool acceptRevive = false;
    std::string battleLog; // every battle's log, one after the other, when not empty
};

class BattleSweep {
public:
    BattleSweep(SweepOptions options, BattleSetup setup)
        : m_options(std::move(options)), m_setup(std::move(setup)) {}

    // Plays every battle (at most `jobs` at a time; a shard's battles with --shard) and writes a
    // line per battle, or the report, to `out`; with --merge plays nothing and makes them of the
    // shards' files. 0 when every battle ran to its end, 1 when one failed or was given up, 2 when
    // a file could not be read or written.
    int run(std::FILE* out);
    const std::vector<BattleResult>& results() const { return m_results; }

    // The one battle at `stage` with `seed`, played in this process from the game's start-up on;
    // its event log goes to `log` when not null. On the engine of `warmed` when given (a forked
    // child), else on one of its own.
    static BattleResult playBattle(const SweepOptions& options, const BattleSetup& setup, int stage,
                                   uint64_t seed, std::string* log, WarmedEngine* warmed = nullptr);

private:
    // The shards' files made into the run's lines or report, as run() would have made them.
    int merge(std::FILE* out);
    // The lines (when `tellBattles`: run() tells them as the battles end), the report, the CSV
    // and the chart of m_results, and the run's status.
    int finish(std::FILE* out, bool tellBattles);
    // 1 when a battle failed or was given up, else 0.
    int unfinishedStatus() const;

    SweepOptions m_options;
    BattleSetup m_setup;
    std::vector<BattleResult> m_results;
};

} // namespace gravok::sim
