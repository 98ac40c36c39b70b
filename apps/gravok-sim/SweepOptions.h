// SweepOptions: the options of a run of many seeded battles, taken off gravok-sim's command line.
#pragma once

#include "CampaignOptions.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace gravok::sim {

// gravok-sim reads these before the common parser sees the rest of its command line, so that the
// desktop program and the common options stay as they are. Any of them turns the run into a
// sweep: battles at one stage or a range of stages, each in its own process, with the seed base +
// k for the k-th battle (0-based, stage by stage), so a single battle can always be played again
// alone with --stage S --seed base+k.
struct SweepOptions {
    enum class Progress { Auto, On, Off };
    enum class Kit { New, Stage };

    bool active = false;
    int firstStage = 1;
    int lastStage = 1;
    int battles = 1;                    // per stage
    float skill = 0.8f;                 // the scripted player's skill, 0 to 1
    bool skillGiven = false;            // --skill alone sets the whole game's player: no sweep
    int jobs = 1;                       // battles played at the same time
    bool report = false;                // the table per stage instead of a line per battle
    std::string csv;                    // the per-stage figures as CSV
    std::string chart;                  // win rate and coins by stage as a PNG
    Progress progress = Progress::Auto; // Auto: a bar on stderr when it is a terminal
    Kit kit = Kit::Stage;               // the hero's equipment: a new player's, or all the stage allows
    int maxSeconds = 900;               // a battle still running after this much game time is given up
    // --campaign: campaigns instead of battles by stage (active stays false then); --battles is
    // the length of each, the skill, jobs, report, CSV, chart and bar apply as they do here.
    CampaignOptions campaign;
    // --shard K/N: this run plays the battles k (0-based in the whole run) with k % N == K - 1,
    // with the seeds and stages the whole run gives them, so N shards are the whole run between
    // them; --csv then writes the shard's battles, one a row, for --merge.
    int shard = 1;
    int shards = 1;
    // --merge FILE...: no battles, the lines or the report, CSV and chart of the shards' files.
    std::vector<std::string> merge;

    static constexpr int MAX_STAGE = 10000;
    static constexpr int MAX_BATTLES = 1000000;
    static constexpr int MAX_JOBS = 256;
    static constexpr int MAX_SHARDS = 100000;

    bool sharded() const { return shards > 1; }
    // The setup every battle of a run shares beside its stage and seed, as a shard file keeps it,
    // so that a merge can refuse shards of different runs.
    std::string setupText(bool acceptRevive, const std::string& store) const;

    // Removes the sweep's options from `arguments` and fills `out`; false with one line in
    // `error` on a bad value. The rest is left for the common parser.
    static bool take(std::vector<std::string>& arguments, SweepOptions& out, std::string& error);
    // Whether the progress bar goes to stderr: asked for, or by default when it is a terminal.
    bool showsProgress() const;

    // What a run of many processes tells at its end: the report's table on `out` with --report,
    // its CSV and its chart when asked for (`Report` has table(), writeCsv(path) and
    // writeChart(path)). 0, or 2 with one line on stderr when a file could not be written.
    template <class Report> int tell(const Report& summary, std::FILE* out) const {
        int status = 0;
        if (report) std::fputs(summary.table().c_str(), out);
        for (const auto& [path, write] : {std::pair{csv, &Report::writeCsv}, std::pair{chart, &Report::writeChart}})
            if (!path.empty() && !(summary.*write)(path)) {
                std::fprintf(stderr, "gravok-sim: cannot write %s\n", path.c_str());
                status = 2;
            }
        return status;
    }
    static std::string usage();

private:
    static std::string battlesUsage();
};

} // namespace gravok::sim
