// Campaign: one fresh profile played from the title for many battles, spending what the battles pay by a named policy; and what it came to.
#pragma once

#include "CampaignOptions.h"
#include "SweepOptions.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gravok::sim {

// What one campaign came to: every battle, every coin and crystal by kind, the final profile.
// A campaign's process hands it to the sweep as text (encode / decode).
struct CampaignRecord {
    struct Battle {
        int stage = 1;
        bool won = false;
        uint64_t frames = 0;   // from battleStart to the result panel's rewards
        uint64_t endFrame = 0; // the campaign's play time when the result came
        int revives = 0;       // bought in it
        double seconds() const { return static_cast<double>(frames) / 60.0; }
        double playMinutes() const { return static_cast<double>(endFrame) / 3600.0; }
    };
    using Sums = std::map<std::string, long long>;

    std::string policy;
    uint64_t seed = 0;
    bool finished = false; // it ran to its end (battles, stage or time), not stopped or failed
    std::string stopped;   // otherwise: why
    uint64_t frames = 0;   // play time, title to title
    int days = 1;          // calendar days played
    std::vector<Battle> battles;
    int startCoins = 0, startCrystals = 0;
    Sums coinsEarned, coinsSpent, crystalsEarned, crystalsSpent;
    int packsBought = 0;
    int offersDeclined = 0;
    // The profile at the end.
    int stage = 1, coins = 0, crystals = 0, grenades = 0;
    int gun = 0;                          // equipped, its place in the list (kind x 10 + number - 1)
    std::array<int, 4> properties{};      // levels of strength, critical, life, mana
    std::array<int, 12> skills{};         // levels, by skill type
    std::array<int, 3> groups{{-1, -1, -1}}; // the first slot of each skill group, -1 when empty
    int gunsOwned = 0;
    int jewels = 0; // in stock, every kind and grade

    int wins() const;
    int revives() const;
    double playMinutes() const { return static_cast<double>(frames) / 3600.0; }
    static long long total(const Sums& sums);

    std::string encode() const;
    static bool decode(const std::string& text, CampaignRecord& out);
    // One line: "cheapest-first seed 3: stage 17 after 100 battles (61 won), 4.2 h, ..."
    std::string describe() const;
};

// What every campaign of a run shares.
struct CampaignSetup {
    std::string assets;
    std::string writable; // the final profile's folder (one campaign only); empty: a scratch folder
    bool english = false;
};

class Campaign {
public:
    // The sweep's options for the skill, the length (battles) and the battle's give-up time.
    Campaign(const SweepOptions& options, CampaignSetup setup) : m_options(options), m_setup(std::move(setup)) {}

    // What a run of campaigns cannot take: a battle or a recording to play, a battle log, more
    // than one campaign with --story or into --writable, a --writable folder that already holds
    // something (a campaign plays a fresh profile and never writes into a player's). False with
    // one line in `error`; the folder is made when missing.
    static bool checkSetup(const SweepOptions& options, bool battle, const std::string& replay,
                           const std::string& battleLog, CampaignSetup& setup, std::string& error);

    // Plays the campaign of `policy` with `seed` in this process, from the game's start-up to
    // its end on the title.
    CampaignRecord play(const std::string& policy, uint64_t seed) const;

    // Every policy over every seed, each campaign in a process of its own, told in that order
    // (a line each, or the report); 0 when every campaign ran to its end, 1 when one stopped or
    // failed, 2 when a file could not be written.
    int run(uint64_t seedBase, std::FILE* out) const;

private:
    const SweepOptions& m_options;
    CampaignSetup m_setup;
};

} // namespace gravok::sim
