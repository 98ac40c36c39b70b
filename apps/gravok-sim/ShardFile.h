// ShardFile: a shard's battles as CSV, one a row, and the shards of a run read back into the whole run.
#pragma once

#include "BattleSweep.h"

#include <string>
#include <vector>

namespace gravok::sim {

// A row holds everything a battle's line and the report are made of (no means: they would not
// add up exactly), its number in the whole run and the run's size, and the setup every battle
// of the run shares (SweepOptions::setupText), so that shards of different runs are refused:
//   battle,of,stage,seed,end,frames,kills_zombie,...,kills_icedragon,coins,crystals,jewels,revives,setup,failure
// A failure's words have their commas and quotes made blanks.
class ShardFile {
public:
    static std::string header();

    // The battles of one shard; each one's index is its place in the whole run of `total`.
    static bool write(const std::string& path, const std::vector<BattleResult>& battles, size_t total,
                      const std::string& setup);

    // The whole run from its shards' files, in battle order. False, with one line in `error`, when
    // a file cannot be read or is no shard file, or the files are not the shards of one run: their
    // setups or run sizes differ, a battle is in two files or in none, or the stages and seeds are
    // not a run's (each stage the same number of battles, one after the other, each seed the
    // run's first seed plus the battle's place).
    static bool read(const std::vector<std::string>& paths, std::vector<BattleResult>& run, std::string& error);
};

} // namespace gravok::sim
