/*
 * Groups campaign records by policy and turns them into a text table, three CSV files and a
 * two-panel chart. The constructor does the grouping and sums up the tries per stage; the outputs
 * then read those groups, and go back to the full set of records where columns or axes have to be
 * common to all policies. The static stage functions replay a record's battle list to say where a
 * campaign stood at a given moment, and the table and the chart both use them, so their curves and
 * figures agree. Currency columns are found from the data, so a kind that no campaign used takes
 * no room.
 */
#include "CampaignReport.h"

#include "ChartImage.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace gravok::sim {

namespace {

// The result is cut at 255 characters, so callers format one row or one cell at a time and append
// text of unknown length outside. Strings have to come in as c_str(), because a variadic call
// cannot take a std::string.
std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

using Sums = CampaignRecord::Sums;

// The kinds in the order a reader looks for them; any other kind follows, alphabetically.
const std::vector<std::string> EARN_ORDER = {"kills", "results", "sign-in", "achievements", "packs", "other"};
const std::vector<std::string> SPEND_ORDER = {"life", "strength", "mana",     "critical", "skills",
                                              "guns", "grenades", "jewels",   "refills",  "other"};

// Collects the kinds with a non-zero amount in at least one record, then lists those named in
// `order` first. With "zinc", "guns" and "life" seen and SPEND_ORDER given, the result is life,
// guns, zinc. The member pointer lets one function serve coins and crystals, earned and spent.
std::vector<std::string> kindsOf(const std::vector<CampaignRecord>& records, Sums CampaignRecord::*member,
                                 const std::vector<std::string>& order) {
    std::set<std::string> seen;
    for (const CampaignRecord& r : records)
        for (const auto& [kind, amount] : r.*member)
            if (amount != 0) seen.insert(kind);
    std::vector<std::string> kinds;
    for (const std::string& kind : order)
        if (seen.erase(kind)) kinds.push_back(kind);
    // Kinds already placed were erased above, so what is left here has no duplicates and comes out
    // sorted by the set.
    kinds.insert(kinds.end(), seen.begin(), seen.end());
    return kinds;
}

// A kind the campaign never had counts as 0, which keeps its column filled in rows and its share
// in the means.
long long amountOf(const Sums& sums, const std::string& kind) {
    const auto it = sums.find(kind);
    return it == sums.end() ? 0 : it->second;
}

// An empty list gives 0 instead of a division by zero; a policy without any campaigns still gets
// its rows in the table.
double mean(const std::vector<const CampaignRecord*>& campaigns, const std::function<double(const CampaignRecord&)>& of) {
    if (campaigns.empty()) return 0.0;
    double sum = 0;
    for (const CampaignRecord* r : campaigns)
        sum += of(*r);
    return sum / static_cast<double>(campaigns.size());
}

// Replaces an existing file. Binary mode keeps the line ends as plain "\n" on every platform. A
// file that cannot be opened leaves the stream failed, which makes the result false.
bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// "r.csv" -> "r-stages.csv"; a name without ".csv" gets the suffix at its end.
std::string besides(const std::string& path, const std::string& suffix) {
    // The extension counts only at the very end: "a.csv.old" becomes "a.csv.old-stages.csv".
    const size_t dot = path.rfind(".csv");
    if (dot == std::string::npos || dot + 4 != path.size()) return path + suffix + ".csv";
    return path.substr(0, dot) + suffix + ".csv";
}

// An axis of four equal ticks that reaches `value`, each tick a round number (1, 1.5, 2, 2.5, 3,
// 5 or 7.5 times a power of ten; a whole number on an axis of whole things).
double axisTop(double value, bool whole) {
    // The lower bound keeps log10 finite for a value of 0, and makes the result greater than 0, so
    // callers may divide by it.
    const double tick = std::max(value, 1e-9) / 4;
    // Starts at the power of ten at or below the tick, so the first step that fits is the smallest
    // one. For 37 the tick is 9.25 and the power 1; 7.5 is too small, so the next round takes 1 x
    // 10 and the axis ends at 40.
    double power = std::pow(10.0, std::floor(std::log10(tick)));
    for (;; power *= 10)
        for (double step : {1.0, 1.5, 2.0, 2.5, 3.0, 5.0, 7.5}) {
            // On a whole axis a fractional size is passed over: the value 5 needs a tick of 1.25,
            // 1.5 is refused, 2 is taken and the axis ends at 8. Without `whole` it would end at
            // 6.
            const double size = step * power;
            if (size >= tick && (!whole || (size >= 1 && size == std::floor(size)))) return 4 * size;
        }
}

// Whole numbers are written without decimals, others as short as %g makes them, such as "7.5".
std::string axisNumber(double value) {
    return value == std::floor(value) ? format("%.0f", value) : format("%g", value);
}

// The play-time checkpoints of the table, in hours.
constexpr double HOURS[] = {0.5, 1, 1.5, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20};

} // namespace

// --- figures -----------------------------------------------------------------------------------

int CampaignReport::stageAfterBattles(const CampaignRecord& record, size_t battles) {
    // Before the first battle the stage is that of the first battle, or the record's own stage if
    // none was fought. A count past the end is clamped to the last battle, so a campaign that
    // stopped early keeps its final stage in the means. A last battle won at stage 7 gives 8, a
    // lost one gives 7.
    if (battles == 0 || record.battles.empty()) return record.battles.empty() ? record.stage : record.battles.front().stage;
    const CampaignRecord::Battle& last = record.battles[std::min(battles, record.battles.size()) - 1];
    return last.stage + (last.won ? 1 : 0);
}

// Counts the battles finished by then and hands over to stageAfterBattles. The loop stops at the
// first later battle, so it relies on playMinutes() not falling along the list.
int CampaignReport::stageAtMinutes(const CampaignRecord& record, double minutes) {
    size_t done = 0;
    while (done < record.battles.size() && record.battles[done].playMinutes() <= minutes)
        ++done;
    return done == 0 ? (record.battles.empty() ? record.stage : record.battles.front().stage)
                     : stageAfterBattles(record, done);
}

// Counts the battles at each stage and keeps the highest count.
int CampaignReport::stallStage(const CampaignRecord& record) {
    std::map<int, int> tries;
    for (const CampaignRecord::Battle& b : record.battles)
        ++tries[b.stage];
    // The record's own stage is the answer when there are no battles.
    int stall = record.stage, most = 0;
    // The map runs through the stages upwards and the test is >=, so a tie goes to the later
    // stage: three tries at 4 and three at 6 give 6.
    for (const auto& [stage, n] : tries)
        if (n >= most) {
            most = n;
            stall = stage;
        }
    return stall;
}

// Works campaign by campaign so that each counts once in `reached`, `passed` and `lostThere`,
// however often it fought a stage. A single campaign that wins stage 1, loses stage 2 twice and
// then wins it gives stage 2 one reached, one passed, 3 tries, one lostThere and a firstLossSum of
// 2.
std::vector<CampaignReport::Stage> CampaignReport::stagesOf(const std::vector<const CampaignRecord*>& campaigns) {
    int top = 0;
    for (const CampaignRecord* r : campaigns)
        for (const CampaignRecord::Battle& b : r->battles)
            top = std::max(top, b.stage);
    // Stage s sits at index s - 1, and stages nobody fought keep their zeros. Battles must
    // therefore carry stages from 1 upwards; a 0 would index before the start.
    std::vector<Stage> stages(static_cast<size_t>(top));
    for (int s = 0; s < top; ++s)
        stages[static_cast<size_t>(s)].stage = s + 1;
    for (const CampaignRecord* r : campaigns) {
        // These are local to one campaign; sharing them between campaigns would merge the tries
        // and hide all first losses but one.
        std::map<int, int> tries, firstLoss;
        std::set<int> won;
        for (size_t i = 0; i < r->battles.size(); ++i) {
            const CampaignRecord::Battle& b = r->battles[i];
            ++tries[b.stage];
            if (b.won) won.insert(b.stage);
            // Only the first loss at a stage is kept, as the 1-based number of the battle within
            // the whole campaign, not among the tries at that stage.
            if (!b.won && !firstLoss.count(b.stage)) firstLoss[b.stage] = static_cast<int>(i) + 1;
        }
        for (const auto& [stage, n] : tries) {
            Stage& s = stages[static_cast<size_t>(stage - 1)];
            ++s.reached;
            s.tries += n;
            s.maxTries = std::max(s.maxTries, n);
            if (won.count(stage)) ++s.passed;
        }
        // Added up as a sum here; meanFirstLoss() divides by lostThere, so campaigns that never
        // lost at the stage do not pull the mean down.
        for (const auto& [stage, battle] : firstLoss) {
            Stage& s = stages[static_cast<size_t>(stage - 1)];
            ++s.lostThere;
            s.firstLossSum += battle;
        }
    }
    return stages;
}

// Keeps references to both arguments and pointers into `records`. The caller has to keep them
// alive, and must not add to or reorder the vector, as long as the report is used.
CampaignReport::CampaignReport(const std::vector<CampaignRecord>& records, const SweepOptions& options)
    : m_records(records), m_options(options) {
    // Policies appear in the order of the options, which also fixes the order of rows and the
    // chart colours. A policy without records stays in the list with no campaigns and no stages.
    for (const std::string& name : options.campaign.policies) {
        Policy policy;
        policy.name = name;
        for (const CampaignRecord& r : records)
            if (r.policy == name) policy.campaigns.push_back(&r);
        policy.stages = stagesOf(policy.campaigns);
        m_policies.push_back(std::move(policy));
    }
}

// --- the table ---------------------------------------------------------------------------------

std::string CampaignReport::settings() const {
    // The limits on stage and minutes are named only when they are not 0; the battle limit is
    // always printed.
    const CampaignOptions& c = m_options.campaign;
    std::string line = format("skill %.2f, %d battles a campaign", m_options.skill, m_options.battles);
    if (c.untilStage) line += format(" or up to stage %d", c.untilStage);
    if (c.untilMinutes) line += format(" or %d minutes of play", c.untilMinutes);
    line += std::string(", revive ") + CampaignOptions::reviveName(c.revive) + ", pay " +
            (c.packs ? "packs:" + std::to_string(c.packs) : std::string("none")) +
            format(", a calendar day of %d minutes of play", c.dayMinutes);
    return line;
}

// Builds the whole table in one string: a row per campaign with the policy's means below, the
// currencies by kind, the stage reached by hours and by battles, and the tries per stage.
std::string CampaignReport::table() const {
    std::string out = "campaigns: " + settings() + "\n\n";
    out += "policy             seed battles   won  stage  play h battle h days   coins+   coins-  crystals+ crystals- packs "
           "revives stall\n";
    // Time spent in battles alone, added up from the battles, beside the play time that the record
    // gives for the whole campaign.
    const auto battleHours = [](const CampaignRecord& r) {
        double s = 0;
        for (const CampaignRecord::Battle& b : r.battles)
            s += b.seconds();
        return s / 3600.0;
    };
    for (const Policy& p : m_policies) {
        for (const CampaignRecord* r : p.campaigns) {
            // Variadic arguments are not converted to fit the pattern, so the seed is cast to
            // match %llu, and each width here has to stay in step with the heading and with the
            // mean row below.
            out += format("%-18s %4llu %7zu %5d %6d %7.2f %8.2f %4d %8lld %8lld %10lld %9lld %5d %7d %5d", p.name.c_str(),
                          static_cast<unsigned long long>(r->seed), r->battles.size(), r->wins(), r->stage,
                          r->playMinutes() / 60.0, battleHours(*r), r->days, CampaignRecord::total(r->coinsEarned),
                          CampaignRecord::total(r->coinsSpent), CampaignRecord::total(r->crystalsEarned),
                          CampaignRecord::total(r->crystalsSpent), r->packsBought, r->revives(), stallStage(*r));
            // Appended outside format(), so a long reason is not cut.
            if (!r->finished) out += "  stopped: " + r->stopped;
            out += "\n";
        }
        // One campaign is its own mean, so the extra row starts at two. It ends with the lowest
        // and highest final stage, which the mean would hide.
        if (p.campaigns.size() < 2) continue;
        int low = p.campaigns.front()->stage, high = low;
        for (const CampaignRecord* r : p.campaigns) {
            low = std::min(low, r->stage);
            high = std::max(high, r->stage);
        }
        out += format("%-18s %4s %7.1f %5.1f %6.1f %7.2f %8.2f %4.1f %8.0f %8.0f %10.0f %9.0f %5.1f %7.1f  (stage %d-%d)\n",
                      p.name.c_str(), "mean", mean(p.campaigns, [](const CampaignRecord& r) { return double(r.battles.size()); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(r.wins()); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(r.stage); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return r.playMinutes() / 60.0; }),
                      mean(p.campaigns, battleHours), mean(p.campaigns, [](const CampaignRecord& r) { return double(r.days); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(CampaignRecord::total(r.coinsEarned)); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(CampaignRecord::total(r.coinsSpent)); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(CampaignRecord::total(r.crystalsEarned)); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(CampaignRecord::total(r.crystalsSpent)); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(r.packsBought); }),
                      mean(p.campaigns, [](const CampaignRecord& r) { return double(r.revives()); }), low, high);
    }

    // Where the currencies came from and went, as means per campaign.
    const auto byKind = [&](const char* title, Sums CampaignRecord::*member, const std::vector<std::string>& order) {
        // Kinds are taken from all records, not from one policy's, so that every policy's row has
        // the same columns under one heading.
        const std::vector<std::string> kinds = kindsOf(m_records, member, order);
        // With nothing earned or spent the whole block is left out, title included.
        if (kinds.empty()) return;
        out += format("\n%-18s", title);
        for (const std::string& kind : kinds)
            out += format(" %12s", kind.c_str());
        out += "\n";
        for (const Policy& p : m_policies) {
            out += format("%-18s", p.name.c_str());
            for (const std::string& kind : kinds)
                out += format(" %12.0f", mean(p.campaigns, [&](const CampaignRecord& r) {
                                  return static_cast<double>(amountOf(r.*member, kind));
                              }));
            out += "\n";
        }
    };
    out += "\nmeans per campaign, by kind:";
    byKind("coins earned", &CampaignRecord::coinsEarned, EARN_ORDER);
    byKind("coins spent", &CampaignRecord::coinsSpent, SPEND_ORDER);
    byKind("crystals earned", &CampaignRecord::crystalsEarned, EARN_ORDER);
    byKind("crystals spent", &CampaignRecord::crystalsSpent, SPEND_ORDER);

    // Stage reached against play time and against battles, as means over the campaigns.
    double longest = 0;
    // The longest campaign in hours and in battles decides how many columns the two progress
    // tables get.
    size_t most = 0;
    for (const CampaignRecord& r : m_records) {
        longest = std::max(longest, r.playMinutes() / 60.0);
        most = std::max(most, r.battles.size());
    }
    out += "\nstage reached by hours of play (mean over the campaigns)\n" + format("%-18s", "policy");
    std::vector<double> hours;
    // A checkpoint may lie up to half an hour past the longest campaign. With 2.5 hours played the
    // 3 hour column is shown; with 2.2 the columns end at 2.
    for (double h : HOURS)
        if (h <= longest + 0.5) hours.push_back(h);
    for (double h : hours)
        out += format(" %6.1f", h);
    out += "\n";
    for (const Policy& p : m_policies) {
        out += format("%-18s", p.name.c_str());
        // Campaigns that ended before the checkpoint still count, with their last stage, so each
        // column averages over the same campaigns.
        for (double h : hours)
            out += format(" %6.1f", mean(p.campaigns, [&](const CampaignRecord& r) { return double(stageAtMinutes(r, h * 60)); }));
        out += "\n";
    }
    out += "\nstage reached by battles played (mean over the campaigns)\n" + format("%-18s", "policy");
    // Keeps the number of columns small: 35 battles give columns at 10, 20 and 30. A single battle
    // gives none, as the first column would be at 2.
    const size_t step = most <= 20 ? 2 : most <= 100 ? 10 : 50;
    for (size_t n = step; n <= most; n += step)
        out += format(" %6zu", n);
    out += "\n";
    for (const Policy& p : m_policies) {
        out += format("%-18s", p.name.c_str());
        for (size_t n = step; n <= most; n += step)
            out += format(" %6.1f", mean(p.campaigns, [&](const CampaignRecord& r) { return double(stageAfterBattles(r, n)); }));
        out += "\n";
    }

    // Tries per stage, and when a stage first beat the player.
    out += "\ntries per stage: campaigns that fought it, mean and most tries, campaigns that lost there, mean "
           "battle number of that first loss\n";
    for (const Policy& p : m_policies) {
        out += p.name + "\nstage fought passed  tries  most  lost  first loss\n";
        // The dash keeps "never lost here" apart from a battle number. The inner format() result
        // lives until the end of the whole statement, so its c_str() is still valid when the row
        // is formatted.
        for (const Stage& s : p.stages)
            out += format("%5d %6d %6d %6.2f %5d %5d %11s\n", s.stage, s.reached, s.passed, s.meanTries(), s.maxTries,
                          s.lostThere, s.lostThere ? format("%.1f", s.meanFirstLoss()).c_str() : "-");
    }
    return out;
}

// --- CSV ---------------------------------------------------------------------------------------

std::string CampaignReport::campaignsCsv() const {
    // The four lists are fixed once, before the heading, and used again for each row. Heading and
    // rows must go through them in the same order, or amounts land under the wrong names.
    const auto coinsIn = kindsOf(m_records, &CampaignRecord::coinsEarned, EARN_ORDER);
    const auto coinsOut = kindsOf(m_records, &CampaignRecord::coinsSpent, SPEND_ORDER);
    const auto crystalsIn = kindsOf(m_records, &CampaignRecord::crystalsEarned, EARN_ORDER);
    const auto crystalsOut = kindsOf(m_records, &CampaignRecord::crystalsSpent, SPEND_ORDER);
    std::string out = "policy,seed,finished,battles,wins,final_stage,play_minutes,days,start_coins,start_crystals";
    const auto head = [&](const char* prefix, const std::vector<std::string>& kinds) {
        for (const std::string& kind : kinds)
            out += std::string(",") + prefix + kind;
    };
    head("coins_earned_", coinsIn);
    head("coins_spent_", coinsOut);
    head("crystals_earned_", crystalsIn);
    head("crystals_spent_", crystalsOut);
    out += ",packs_bought,revives_bought,offers_declined,final_coins,final_crystals,grenades,gun,guns_owned,"
           "strength,critical,life,mana,skill_levels,groups,jewels,stall_stage\n";
    for (const Policy& p : m_policies)
        for (const CampaignRecord* r : p.campaigns) {
            out += p.name + "," + std::to_string(r->seed) + "," + (r->finished ? "1" : "0") + "," +
                   std::to_string(r->battles.size()) + "," + std::to_string(r->wins()) + "," + std::to_string(r->stage) +
                   "," + format("%.2f", r->playMinutes()) + "," + std::to_string(r->days) + "," +
                   std::to_string(r->startCoins) + "," + std::to_string(r->startCrystals);
            // Writes a cell for each kind of the heading, 0 where this campaign has none, so that
            // all rows have equally many cells.
            const auto row = [&](const Sums& sums, const std::vector<std::string>& kinds) {
                for (const std::string& kind : kinds)
                    out += "," + std::to_string(amountOf(sums, kind));
            };
            row(r->coinsEarned, coinsIn);
            row(r->coinsSpent, coinsOut);
            row(r->crystalsEarned, crystalsIn);
            row(r->crystalsSpent, crystalsOut);
            // Lists of varying length go into one cell, separated by spaces, because commas would
            // shift the columns after them.
            std::string skills, groups;
            for (int level : r->skills)
                skills += (skills.empty() ? "" : " ") + std::to_string(level);
            for (int type : r->groups)
                groups += (groups.empty() ? "" : " ") + std::to_string(type);
            out += "," + std::to_string(r->packsBought) + "," + std::to_string(r->revives()) + "," +
                   std::to_string(r->offersDeclined) + "," + std::to_string(r->coins) + "," + std::to_string(r->crystals) +
                   "," + std::to_string(r->grenades) + "," + std::to_string(r->gun) + "," + std::to_string(r->gunsOwned);
            // The heading names four columns here, strength, critical, life and mana, so
            // `properties` has to hold four levels in that order.
            for (int level : r->properties)
                out += "," + std::to_string(level);
            out += "," + skills + "," + groups + "," + std::to_string(r->jewels) + "," + std::to_string(stallStage(*r)) + "\n";
        }
    return out;
}

// The same stage figures at two levels: for each campaign alone, and for the policy with "all" in
// the seed column. Readers that add up rows have to pick one of the two, or battles count twice.
std::string CampaignReport::stagesCsv() const {
    std::string out = "policy,seed,stage,campaigns_fought,campaigns_passed,mean_tries,most_tries,campaigns_lost,"
                      "mean_first_loss_battle\n";
    // The last cell stays empty when nobody lost at the stage, so that it is not read as battle 0.
    const auto rows = [&](const std::string& policy, const std::string& seed, const std::vector<Stage>& stages) {
        for (const Stage& s : stages)
            out += policy + "," + seed + "," + std::to_string(s.stage) + "," + std::to_string(s.reached) + "," +
                   std::to_string(s.passed) + "," + format("%.3f", s.meanTries()) + "," + std::to_string(s.maxTries) +
                   "," + std::to_string(s.lostThere) + "," +
                   (s.lostThere ? format("%.2f", s.meanFirstLoss()) : std::string()) + "\n";
    };
    // Each campaign's own stages (a stage it never fought has no row), then the policy's sums.
    for (const Policy& p : m_policies) {
        for (const CampaignRecord* r : p.campaigns) {
            // Run on a single campaign, stagesOf gives 1 or 0 for fought, passed and lost, and the
            // mean and the most tries are the same number.
            std::vector<Stage> own = stagesOf({r});
            // stagesOf fills in every stage from 1 up to the highest fought, so the skipped ones
            // are dropped here. The policy's rows below keep them.
            std::erase_if(own, [](const Stage& s) { return s.reached == 0; });
            rows(p.name, std::to_string(r->seed), own);
        }
        rows(p.name, "all", p.stages);
    }
    return out;
}

// The battle number is the 1-based place in the campaign, the same count that the first loss
// figures use.
std::string CampaignReport::battlesCsv() const {
    std::string out = "policy,seed,battle,stage,won,battle_seconds,play_minutes,revives\n";
    for (const Policy& p : m_policies)
        for (const CampaignRecord* r : p.campaigns)
            for (size_t i = 0; i < r->battles.size(); ++i) {
                const CampaignRecord::Battle& b = r->battles[i];
                out += p.name + "," + std::to_string(r->seed) + "," + std::to_string(i + 1) + "," + std::to_string(b.stage) +
                       "," + (b.won ? "1" : "0") + "," + format("%.2f", b.seconds()) + "," + format("%.3f", b.playMinutes()) +
                       "," + std::to_string(b.revives) + "\n";
            }
    return out;
}

// The files are written in turn and the first failure ends it: the later ones are then not
// written, and those already written stay.
bool CampaignReport::writeCsv(const std::string& path) const {
    return writeText(path, campaignsCsv()) && writeText(besides(path, "-stages"), stagesCsv()) &&
           writeText(besides(path, "-battles"), battlesCsv());
}

// --- the chart ---------------------------------------------------------------------------------

bool CampaignReport::writeChart(const std::string& path) const {
    using Colour = ChartImage::Colour;
    constexpr Colour BACK{250, 250, 246}, INK{40, 40, 48}, GRID{214, 214, 208};
    // A policy's place in the list picks its colour; a sixth policy would start again at the first
    // one.
    constexpr Colour POLICY[] = {{214, 150, 30}, {70, 140, 90}, {60, 110, 190}, {190, 70, 70}, {130, 90, 170}};
    constexpr int WIDTH = 1000, HEIGHT = 640, LEFT = 70, RIGHT = 24, PANEL = 210;
    // The lower panel starts at 60 + 210 + 90 = 360 and ends at 570, which leaves the strip below
    // it for axis numbers and legend.
    constexpr int TOP_TIME = 60, TOP_BATTLES = TOP_TIME + PANEL + 90;
    ChartImage image(WIDTH, HEIGHT, BACK);
    const int plotWidth = WIDTH - LEFT - RIGHT;

    double longest = 0, most = 0;
    // Starting at 1 gives the stage axis a height even without records. One pair of scales over
    // all records makes the policies comparable by eye.
    int top = 1;
    for (const CampaignRecord& r : m_records) {
        longest = std::max(longest, r.playMinutes() / 60.0);
        most = std::max(most, static_cast<double>(r.battles.size()));
        top = std::max(top, r.stage);
    }
    const double xHours = axisTop(longest, false), xBattles = axisTop(most, true);
    const double yStages = axisTop(top, true);
    // Mixes one third of the colour with two thirds of near-white: {60, 110, 190} becomes {186,
    // 203, 230}. The thin lines stay recognisable without competing with the mean.
    const auto light = [](Colour c) {
        return Colour{static_cast<uint8_t>((c.r + 2 * 250) / 3), static_cast<uint8_t>((c.g + 2 * 250) / 3),
                      static_cast<uint8_t>((c.b + 2 * 250) / 3)};
    };

    // A panel: grid, axes and their numbers; `plot` draws a curve from samples (x, stage).
    const auto panel = [&](int panelTop, const std::string& title, double xMax, const char* xName) {
        image.text(LEFT, panelTop - 30, title, INK, 2);
        for (int tick = 0; tick <= 4; ++tick) {
            // Multiplies before dividing, so that the last tick lands exactly on the panel's edge:
            // the ticks lie 0, 52, 105, 157 and 210 pixels up.
            const int y = panelTop + PANEL - tick * PANEL / 4;
            image.line(LEFT, y, LEFT + plotWidth, y, GRID);
            const std::string label = axisNumber(yStages * tick / 4);
            // The label ends 8 pixels left of the axis, and going 3 up centres its 7 pixel height
            // on the grid line.
            image.text(LEFT - 8 - ChartImage::textWidth(label), y - 3, label, INK);
            const int x = LEFT + tick * plotWidth / 4;
            const std::string xLabel = axisNumber(xMax * tick / 4);
            image.line(x, panelTop + PANEL, x, panelTop + PANEL + 4, INK);
            image.text(x - ChartImage::textWidth(xLabel) / 2, panelTop + PANEL + 8, xLabel, INK);
        }
        // Drawn after the grid, so that the dark axis covers the pale line at stage 0.
        image.line(LEFT, panelTop, LEFT, panelTop + PANEL, INK);
        image.line(LEFT, panelTop + PANEL, LEFT + plotWidth, panelTop + PANEL, INK);
        image.text(LEFT + plotWidth - ChartImage::textWidth(xName), panelTop + PANEL + 22, xName, INK);
    };
    const auto toX = [&](double value, double xMax) { return LEFT + static_cast<int>(std::lround(value / xMax * plotWidth)); };
    // Image rows count downwards, so the height is taken off the panel's bottom. With an axis up
    // to 40, stage 10 is 52.5 pixels high, rounded to 53, which is row 217 in the upper panel.
    const auto toY = [&](int panelTop, double stage) {
        return panelTop + PANEL - static_cast<int>(std::lround(stage / yStages * PANEL));
    };
    // Samples the function at 201 evenly spaced places, both ends included, and joins neighbours
    // with straight lines. A jump of one stage therefore shows as a steep slope, not as an exact
    // step.
    const auto curve = [&](int panelTop, double xMax, const std::function<double(double)>& stageAt, Colour colour,
                           int thickness, double until) {
        constexpr int SAMPLES = 200;
        // -1 means there is no previous point yet; real points start at LEFT, so the two cannot be
        // confused.
        int lastX = -1, lastY = -1;
        for (int i = 0; i <= SAMPLES; ++i) {
            const double x = xMax * i / SAMPLES;
            // The line ends with the last sample inside the campaign instead of running on flat to
            // the edge.
            if (x > until) break;
            const int px = toX(x, xMax), py = toY(panelTop, stageAt(x));
            if (lastX >= 0) image.line(lastX, lastY, px, py, colour, thickness);
            lastX = px;
            lastY = py;
        }
    };

    panel(TOP_TIME, "STAGE REACHED BY HOURS OF PLAY", xHours, "HOURS");
    panel(TOP_BATTLES, "STAGE REACHED BY BATTLES PLAYED", xBattles, "BATTLES");
    // All thin lines come before any mean, since later drawing covers earlier; in a single loop
    // one policy's thin lines would cross another's mean.
    for (size_t i = 0; i < m_policies.size(); ++i) {
        const Policy& p = m_policies[i];
        const Colour colour = POLICY[i % std::size(POLICY)];
        for (const CampaignRecord* r : p.campaigns) {
            curve(TOP_TIME, xHours, [&](double h) { return stageAtMinutes(*r, h * 60); }, light(colour), 1,
                  r->playMinutes() / 60.0);
            // The cast drops the fraction: at 12.6 on the axis 12 battles are complete.
            curve(TOP_BATTLES, xBattles, [&](double n) { return stageAfterBattles(*r, static_cast<size_t>(n)); },
                  light(colour), 1, static_cast<double>(r->battles.size()));
        }
    }
    // The means over the thin lines, each as far as half its campaigns went.
    for (size_t i = 0; i < m_policies.size(); ++i) {
        const Policy& p = m_policies[i];
        // Leaves out the legend entry too, and protects the median lookup below, which needs at
        // least one element.
        if (p.campaigns.empty()) continue;
        const Colour colour = POLICY[i % std::size(POLICY)];
        std::vector<double> hours, battles;
        for (const CampaignRecord* r : p.campaigns) {
            hours.push_back(r->playMinutes() / 60.0);
            battles.push_back(static_cast<double>(r->battles.size()));
        }
        // Sorted so that the element at size / 2 is the median, the upper one for an even count.
        // Campaigns of 2, 3, 5 and 8 hours end the mean line at 5, which two of the four reached.
        // Up to there, those that ended earlier count with their last stage.
        std::sort(hours.begin(), hours.end());
        std::sort(battles.begin(), battles.end());
        curve(TOP_TIME, xHours, [&](double h) { return mean(p.campaigns, [&](const CampaignRecord& r) { return double(stageAtMinutes(r, h * 60)); }); },
              colour, 3, hours[hours.size() / 2]);
        curve(TOP_BATTLES, xBattles,
              [&](double n) { return mean(p.campaigns, [&](const CampaignRecord& r) { return double(stageAfterBattles(r, size_t(n))); }); },
              colour, 3, battles[battles.size() / 2]);
        // Each legend entry gets 300 pixels, starting at 80, 380 and 680.
        const int legendX = LEFT + 10 + static_cast<int>(i) * 300;
        image.fillRect(legendX, HEIGHT - 26, 24, 8, colour);
        image.text(legendX + 32, HEIGHT - 28, p.name, INK, 2);
    }
    // The width is measured on the same text that is drawn, which puts its end at the right
    // margin.
    image.text(WIDTH - RIGHT - ChartImage::textWidth(format("SKILL %.2f", m_options.skill)), 12,
               format("SKILL %.2f", m_options.skill), INK);
    return image.writePng(path);
}

} // namespace gravok::sim
