/*
 * Reads the options of a many-battle run or a campaign off the command line, checks them, and
 * gives the run's setup and help as text. take() walks the arguments once: what it does not know
 * it offers to CampaignOptions::takeOne, and what that declines stays for the common parser. Each
 * value is checked as it is met, but options that exclude each other are compared only after the
 * walk, so their order on the command line does not matter. setupText() and showsProgress() then
 * work from the filled-in fields.
 */
#include "SweepOptions.h"

#include "OptionText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace gravok::sim {

namespace {

bool parseInt(const std::string& text, int low, int high, int& out) {
    return app::parseWholeNumber(text, low, high, out);
}

// "7" or "1-100".
bool parseStages(const std::string& text, int& first, int& last) {
    // The first dash splits the range, so "5-20" gives 5 and 20, while "7" has no dash and sets
    // both ends to 7.
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!parseInt(text, 1, SweepOptions::MAX_STAGE, first)) return false;
        last = first;
        return true;
    }
    // Each end is checked against the stage limits on its own before the two are compared: "20-10"
    // passes both parses and fails on first <= last. The outputs may already be written by then,
    // which does no harm because take() gives up on false.
    return parseInt(text.substr(0, dash), 1, SweepOptions::MAX_STAGE, first) &&
           parseInt(text.substr(dash + 1), 1, SweepOptions::MAX_STAGE, last) && first <= last;
}

} // namespace

// Starts from a default-constructed `out`, so nothing from an earlier call survives. A false
// return can leave `out` partly filled, and the caller should then use only `error`. An option
// given twice keeps its last value, except --merge, whose files add up.
bool SweepOptions::take(std::vector<std::string>& arguments, SweepOptions& out, std::string& error) {
    out = SweepOptions{};
    std::vector<std::string> rest, given;
    std::string stageOption, campaignOption; // the first seen of each kind, for the errors below
    bool battlesGiven = false;
    const auto seen = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A copy, because the option's name is worked on in `arg` while arguments[i] keeps the
        // text as typed; that text is what goes into `rest` when nobody here claims it.
        std::string arg = arguments[i];
        std::string value;
        const bool hasInlineValue = app::splitInlineValue(arg, value);
        auto takeValue = [&] { return app::takeOptionValue(arguments, i, hasInlineValue, arg, value, error); };
        auto takeInt = [&](int low, int high, int& target) -> bool {
            if (!takeValue()) return false;
            if (parseInt(value, low, high, target)) return true;
            error = arg + " wants a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not \"" + value + "\"";
            return false;
        };
        auto takeFile = [&](std::string& target) -> bool {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            target = value;
            return true;
        };

        bool mine = true;
        if (arg == "--stage") {
            if (!takeValue()) return false;
            if (!parseStages(value, out.firstStage, out.lastStage)) {
                error = "--stage wants a stage or a range FIRST-LAST from 1 to " + std::to_string(MAX_STAGE) +
                        ", not \"" + value + "\"";
                return false;
            }
        } else if (arg == "--battles") {
            if (!takeInt(1, MAX_BATTLES, out.battles)) return false;
            battlesGiven = true;
        } else if (arg == "--jobs") {
            if (!takeInt(1, MAX_JOBS, out.jobs)) return false;
        } else if (arg == "--skill") {
            if (!takeValue()) return false;
            char* end = nullptr;
            const double skill = std::strtod(value.c_str(), &end);
            // An empty text has to be refused separately, since strtod then stops at the
            // terminator and *end is '\0' as after a good number. The range test is written as a
            // negated "inside" so that "nan", which strtod accepts, fails it too; "0.8x" fails
            // because `end` stops at the x.
            if (value.empty() || *end != '\0' || !(skill >= 0.0 && skill <= 1.0)) {
                error = "--skill wants a skill from 0 to 1, not \"" + value + "\"";
                return false;
            }
            out.skill = static_cast<float>(skill);
            out.skillGiven = true;
        } else if (arg == "--report") {
            out.report = true;
        } else if (arg == "--csv") {
            if (!takeFile(out.csv)) return false;
        } else if (arg == "--chart") {
            if (!takeFile(out.chart)) return false;
        } else if (arg == "--progress" || arg == "--no-progress") {
            out.progress = arg == "--progress" ? Progress::On : Progress::Off;
        } else if (arg == "--kit") {
            if (!takeValue()) return false;
            if (value != "new" && value != "stage") {
                error = "--kit wants new or stage, not \"" + value + "\"";
                return false;
            }
            out.kit = value == "new" ? Kit::New : Kit::Stage;
        } else if (arg == "--max-seconds") {
            if (!takeInt(1, 86400, out.maxSeconds)) return false;
        } else if (arg == "--shard") {
            if (!takeValue()) return false;
            const size_t slash = value.find('/');
            // N is parsed before K because it is the upper limit for K: "3/8" sets shards to 8 and
            // then accepts 3 from 1 to 8, whereas "9/8" is refused. With the two calls swapped, K
            // would be measured against the default of 1.
            if (slash == std::string::npos || !parseInt(value.substr(slash + 1), 1, MAX_SHARDS, out.shards) ||
                !parseInt(value.substr(0, slash), 1, out.shards, out.shard)) {
                error = "--shard wants K/N, the K-th of N shards (1 <= K <= N <= " + std::to_string(MAX_SHARDS) +
                        "), not \"" + value + "\"";
                return false;
            }
        } else if (arg == "--merge") {
            // The files are the arguments up to the next option.
            if (hasInlineValue) out.merge.push_back(value);
            // Only a leading "--" ends the list, so a name with a single dash in front still
            // counts as a file. For "--merge a.csv b.csv --report", i stops on b.csv and the for
            // loop moves on to --report.
            while (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0)
                out.merge.push_back(arguments[++i]);
            // An empty name is looked for as well as an empty list, since "--merge=" or a quoted
            // empty argument would put one in.
            if (out.merge.empty() || std::find(out.merge.begin(), out.merge.end(), "") != out.merge.end()) {
                error = "--merge needs the shards' files: --merge a.csv b.csv ...";
                return false;
            }
        } else {
            mine = false;
            // takeOne is handed i as well, so the option's own position is kept here to quote it
            // as typed in the "needs --campaign" error.
            const size_t at = i;
            const CampaignOptions::Taken taken =
                CampaignOptions::takeOne(arguments, i, arg, hasInlineValue, value, out.campaign, error);
            if (taken == CampaignOptions::Taken::Bad) return false;
            if (taken == CampaignOptions::Taken::No) rest.push_back(arguments[i]);
            else if (arg != "--campaign" && campaignOption.empty()) campaignOption = arguments[at];
        }
        // Remembered for one error only: these two choose what a battle by stage is like and clash
        // with --campaign, which may still come later on the line.
        if (mine && (arg == "--stage" || arg == "--kit") && stageOption.empty()) stageOption = arg;
        // The skill and the bar alone make no sweep: the skill then goes to the whole game.
        if (mine && arg != "--progress" && arg != "--no-progress" && arg != "--skill") out.active = true;
        if (mine) given.push_back(arg);
    }
    // From here on the caller's list holds only what was not taken, even when one of the checks
    // below then fails.
    arguments = std::move(rest);
    if (out.campaign.active) {
        if (!stageOption.empty()) {
            error = stageOption + " is for battles by stage; a campaign plays a fresh profile from the title";
            return false;
        }
        // A campaign has its own default length, so an explicit --battles 1 must be told apart
        // from the field's initial 1; battlesGiven does that.
        if (!battlesGiven) out.battles = CampaignOptions::DEFAULT_BATTLES;
        if (out.campaign.policies.empty()) out.campaign.policies = CampaignOptions::policyNames();
        // Shared options such as --jobs or --report have set this during the walk. Clearing it
        // leaves campaign.active as the one mark of a campaign.
        out.active = false;
    } else if (!campaignOption.empty()) {
        error = campaignOption + " needs --campaign";
        return false;
    }
    // sharded() means more than one shard, so --shard 1/1 counts as an ordinary whole run here and
    // in the report check below.
    if ((!out.merge.empty() || out.sharded()) && out.campaign.active) {
        error = "--shard and --merge are for battles by stage, not for campaigns";
        return false;
    }
    // Asks which options were typed, not what they hold, so that even one repeating its default,
    // such as --battles 1, is refused.
    if (!out.merge.empty() && (seen("--stage") || seen("--battles") || seen("--jobs") || seen("--shard") ||
                               seen("--kit") || seen("--max-seconds"))) {
        error = "--merge plays no battles: it takes no --stage, --battles, --jobs, --shard, --kit or --max-seconds";
        return false;
    }
    if (out.sharded() && (out.report || !out.chart.empty())) {
        error = "a shard writes its battles (--csv); the report and the chart come from --merge";
        return false;
    }
    return true;
}

// Builds one line such as "kit=stage skill=0.800 revive=0 store=... max-seconds=900". Shards are
// told apart by this text, so a change to its wording, order or number format makes newly written
// shard files differ from ones already on disk.
std::string SweepOptions::setupText(bool acceptRevive, const std::string& store) const {
    char skillText[16];
    // Three fixed decimals hide the float's rounding, so 0.8f prints as 0.800. A skill from 0 to 1
    // takes five characters, well within the buffer.
    std::snprintf(skillText, sizeof skillText, "%.3f", static_cast<double>(skill));
    return std::string("kit=") + (kit == Kit::New ? "new" : "stage") + " skill=" + skillText +
           " revive=" + (acceptRevive ? "1" : "0") + " store=" + store + " max-seconds=" + std::to_string(maxSeconds);
}

bool SweepOptions::showsProgress() const {
    // The terminal is asked about only in Auto, and it is stderr that counts: sending stdout to a
    // file does not turn the bar off.
    return progress == Progress::On || (progress == Progress::Auto && isatty(STDERR_FILENO));
}

std::string SweepOptions::usage() {
    return battlesUsage() + CampaignOptions::usage();
}

// The defaults quoted in this text are typed by hand and must follow the initial values in
// SweepOptions. --battle-log and --autoplay-revive have no branch in take(): main reads them from
// the common options and hands them on in BattleSetup.
std::string SweepOptions::battlesUsage() {
    return "battles (any of these plays seeded battles, each in its own process):\n"
           "  --stage S|A-B      the stage, or every stage from A to B (default 1)\n"
           "  --battles N        battles per stage (default 1); the k-th battle of the run has seed --seed + "
           "k\n"
           "  --skill X          the scripted player's skill, 0 to 1 (default 0.8; alone: the whole game's player)\n"
           "  --kit new|stage    the hero's equipment: a new player's, or everything the stage lets him buy "
           "(default)\n"
           "  --jobs N           battles played at once; the results are those of a serial run\n"
           "  --report           a table per stage: win rate, battle length, kills by kind, coins, "
           "crystals,\n"
           "                     jewels, revives bought\n"
           "  --csv FILE         the same figures as CSV      --chart FILE  win rate and coins by stage as a "
           "PNG\n"
           "  --max-seconds N    give a battle up after N seconds of game time (default 900)\n"
           "  --shard K/N        play only the K-th of N shards of the run (battle k when k % N = K - 1), with\n"
           "                     the seeds and stages of the whole run; --csv FILE then holds its battles\n"
           "  --merge FILE...    no battles: the shards' files made into the run's lines, or with --report,\n"
           "                     --csv and --chart its report, exactly as the whole run would have made them\n"
           "  --progress, --no-progress  a progress bar on stderr (default: when it is a terminal)\n"
           "  --battle-log FILE  every battle's event log, one after the other\n"
           "  --autoplay-revive  the scripted player pays for one revive a battle\n";
}

} // namespace gravok::sim
