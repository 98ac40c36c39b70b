/*
 * Parses the campaign part of the command line, one option per call, and supplies the names and
 * help text that go with it. takeOne() compares the argument with each option in turn; a match
 * reads its value if it needs one, checks it and stores it in `out`. Numbers share one range
 * check, while policies, revive and pay have their own small grammars. Whatever is refused leaves
 * one line in `error` that quotes the text given.
 */
#include "CampaignOptions.h"

#include "OptionText.h"

#include <algorithm>

namespace gravok::sim {

// Built on the first call and kept, so the returned reference stays valid. A name listed here must
// also be known to CampaignPolicy::create(), which returns null for others.
const std::vector<std::string>& CampaignOptions::policyNames() {
    static const std::vector<std::string> names = {"cheapest-first", "tutorial-then-life", "save-for-guns"};
    return names;
}

const char* CampaignOptions::reviveName(Revive revive) {
    switch (revive) {
    case Revive::Once:
        return "once";
    case Revive::Always:
        return "always";
    case Revive::Never:
        // Leaves the switch for the return below, so a value outside the enum also reads as
        // "never".
        break;
    }
    return "never";
}

CampaignOptions::Taken CampaignOptions::takeOne(const std::vector<std::string>& arguments, size_t& i,
                                                const std::string& arg, bool hasInlineValue, std::string value,
                                                CampaignOptions& out, std::string& error) {
    // Called only inside a matched branch, so an argument that is not a campaign option never
    // consumes the one after it.
    const auto takeValue = [&] { return app::takeOptionValue(arguments, i, hasInlineValue, arg, value, error); };
    const auto takeInt = [&](int low, int high, int& target) -> Taken {
        if (!takeValue()) return Taken::Bad;
        if (app::parseWholeNumber(value, low, high, target)) return Taken::Yes;
        error = arg + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not \"" + value + "\"";
        return Taken::Bad;
    };
    if (arg == "--campaign") {
        out.active = true;
        return Taken::Yes;
    }
    if (arg == "--campaigns") return takeInt(1, MAX_CAMPAIGNS, out.campaigns);
    // Starts at 2, so the 0 that stands for "no such end" can only come from leaving the option
    // out.
    if (arg == "--until-stage") return takeInt(2, 10000, out.untilStage);
    if (arg == "--until-minutes") return takeInt(1, 100000, out.untilMinutes);
    if (arg == "--day-minutes") return takeInt(1, 24 * 60, out.dayMinutes);
    if (arg == "--story") {
        out.story = true;
        return Taken::Yes;
    }
    if (arg == "--policy") {
        if (!takeValue()) return Taken::Bad;
        // A repeated --policy replaces the earlier list instead of adding to it.
        out.policies.clear();
        // With "cheapest-first,save-for-guns" (28 characters) the first comma is at 14 and the
        // next name starts at 15; no further comma gives 28, and start becomes 29, which ends the
        // loop. The <= lets an empty value or a trailing comma yield an empty name, which is
        // refused as unknown.
        for (size_t start = 0; start <= value.size();) {
            const size_t comma = std::min(value.find(',', start), value.size());
            const std::string name = value.substr(start, comma - start);
            const auto& known = policyNames();
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                error = "--policy wants a list of cheapest-first, tutorial-then-life, save-for-guns, not \"" + name +
                        "\"";
                return Taken::Bad;
            }
            // A name given twice is kept once, at its first place, so its campaigns are not played
            // twice.
            if (std::find(out.policies.begin(), out.policies.end(), name) == out.policies.end())
                out.policies.push_back(name);
            start = comma + 1;
        }
        return Taken::Yes;
    }
    if (arg == "--revive") {
        if (!takeValue()) return Taken::Bad;
        if (value == "never" || value == "once" || value == "always") {
            out.revive = value == "never" ? Revive::Never : value == "once" ? Revive::Once : Revive::Always;
            return Taken::Yes;
        }
        error = "--revive wants never, once or always, not \"" + value + "\"";
        return Taken::Bad;
    }
    if (arg == "--pay") {
        if (!takeValue()) return Taken::Bad;
        if (value == "none") {
            out.packs = 0;
            return Taken::Yes;
        }
        // rfind from position 0 tests the prefix only, and substr(6) skips "packs:", so "packs:3"
        // stores 3. "packs:0" is refused; zero packs is written "none".
        if (value.rfind("packs:", 0) == 0 && app::parseWholeNumber(value.substr(6), 1, MAX_PACKS, out.packs))
            return Taken::Yes;
        error = "--pay wants none or packs:N (N from 1 to " + std::to_string(MAX_PACKS) + "), not \"" + value + "\"";
        return Taken::Bad;
    }
    return Taken::No;
}

// The defaults and policy names are typed out in this text, so a change to the fields' initial
// values, DEFAULT_BATTLES or policyNames() has to be repeated here.
std::string CampaignOptions::usage() {
    return "campaigns (a fresh profile played from the title, each campaign in its own process):\n"
           "  --campaign         play campaigns; --battles N battles each (default 100), --skill X, --jobs N,\n"
           "                     --report, --csv FILE, --chart FILE and --max-seconds N (a battle) as above\n"
           "  --policy LIST      the spending policies, comma-separated: cheapest-first, tutorial-then-life,\n"
           "                     save-for-guns (default all three); each plays every seed\n"
           "  --campaigns N      seeds per policy: --seed, --seed + 1, ... (default 1)\n"
           "  --until-stage S    end once stage S is reached    --until-minutes M  end after M minutes of play\n"
           "  --revive never|once|always  pay for a revive never (default), once a battle, at every death\n"
           "  --pay none|packs:N  buy no pack (default), or the first N packs the menu asks for\n"
           "  --day-minutes M    play time of one calendar day; the next day brings its sign-in (default 30)\n"
           "  --story            every screen and tap of a single campaign; --writable DIR keeps its profile\n";
}

} // namespace gravok::sim
