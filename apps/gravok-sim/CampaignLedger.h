// CampaignLedger: every coin and crystal a campaign's profile gains or loses, told by where it came from or went.
#pragma once

#include <array>
#include <map>
#include <string>

namespace gravok::sim {

// Looks at the profile once a frame: a change of coins or crystals is put down under the kind
// the screen shows it to be. In a battle: coins from the kills, then what the result panel pays,
// crystals the refills took. In the menu: a fall is the price of whatever level, gun, grenade or
// jewel came with it; a gain is what the campaign said it was waiting for (the sign-in, an
// achievement's claim), else a pack when the shop is open. Anything else is put down as "other",
// so the sums always add up to what the profile holds.
class CampaignLedger {
public:
    using Sums = std::map<std::string, long long>;

    // Where the next gains in the menu come from, until cleared.
    void expect(const std::string& kind) { m_expected = kind; }
    void clearExpected() { m_expected.clear(); }
    bool expecting(const std::string& kind) const { return m_expected == kind; }

    // Once a frame, after the game's step.
    void observe();

    const Sums& coinsEarned() const { return m_coinsEarned; }
    const Sums& coinsSpent() const { return m_coinsSpent; }
    const Sums& crystalsEarned() const { return m_crystalsEarned; }
    const Sums& crystalsSpent() const { return m_crystalsSpent; }

    // What the ledger looks at: currencies, levels, guns owned, jewels in stock.
    struct Snapshot {
        int coins = 0, crystals = 0, grenades = 0;
        std::array<int, 4> properties{};
        std::array<int, 12> skills{};
        std::array<bool, 30> guns{};
        std::array<int, 30> jewels{};
        static Snapshot take();
    };

private:
    std::string spendKind(const Snapshot& now) const;
    std::string earnKind() const;

    Snapshot m_last;
    bool m_started = false;
    std::string m_expected;
    Sums m_coinsEarned, m_coinsSpent, m_crystalsEarned, m_crystalsSpent;
};

} // namespace gravok::sim
