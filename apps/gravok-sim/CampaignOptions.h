// CampaignOptions: the options of gravok-sim's campaigns, fresh profiles played from the title by named policies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gravok::sim {

// Read by SweepOptions::take from gravok-sim's command line. The sweep's --battles, --skill,
// --jobs, --report, --csv, --chart, --progress and --max-seconds apply to the campaigns too.
struct CampaignOptions {
    // At the revive offer the scripted player pays (real money, through the store) never, for the
    // first death of each battle, or for every death.
    enum class Revive { Never, Once, Always };

    bool active = false;                 // --campaign
    std::vector<std::string> policies;   // the spending policies, each over every seed
    int campaigns = 1;                   // seeds per policy: --seed, --seed + 1, ...
    int untilStage = 0;                  // ends once this stage is reached (0: no such end)
    int untilMinutes = 0;                // ends once this much play time has passed (0: no such end)
    Revive revive = Revive::Never;
    int packs = 0;                       // --pay packs:N: the first N packs the menu asks for are paid
    int dayMinutes = 30;                 // the play time of one calendar day
    bool story = false;                  // every screen and tap of a single campaign on stdout

    static constexpr int DEFAULT_BATTLES = 100;
    static constexpr int MAX_CAMPAIGNS = 10000;
    static constexpr int MAX_PACKS = 1000;
    // The named policies, in the order the report shows them.
    static const std::vector<std::string>& policyNames();
    static const char* reviveName(Revive revive);

    enum class Taken { No, Yes, Bad };
    // The campaign option `arg` (with its value inline or at arguments[i + 1], which `i` then
    // moves past): Yes when it was one and is valid, Bad with one line in `error`, No when it is
    // no campaign option.
    static Taken takeOne(const std::vector<std::string>& arguments, size_t& i, const std::string& arg,
                         bool hasInlineValue, std::string value, CampaignOptions& out, std::string& error);
    static std::string usage();
};

} // namespace gravok::sim
