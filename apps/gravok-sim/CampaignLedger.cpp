/*
 * Turns the difference between two looks at the profile into entries of four sums. observe() takes
 * a snapshot, subtracts the previous one and asks earnKind() or spendKind() to name the change,
 * from the screen that is open or from what else rose with it. The first call only sets the
 * baseline, so what a profile starts with is not counted as earned.
 */
#include "CampaignLedger.h"

#include "battle/BattleComplete.h"
#include "battle/BattleField.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "menu/MainMenu.h"

namespace gravok::sim {

namespace {
// Must keep the order of Snapshot::properties, since spendKind() uses one index for both.
constexpr const char* PROPERTY_KINDS[4] = {"strength", "critical", "life", "mana"};

bool resultShown() {
    const BattleField* field = BattleField::s_ptrBattleField;
    return field && field->m_ptrBattleComplete && field->m_ptrBattleComplete->getParent();
}
} // namespace

CampaignLedger::Snapshot CampaignLedger::Snapshot::take() {
    Player* player = Player::getInstance();
    Snapshot s;
    s.coins = player->Coin();
    s.crystals = player->Crystal();
    s.grenades = player->Grenade();
    s.properties = {player->m_strength.getLevel(), player->m_critical.getLevel(), player->m_hp.getLevel(),
                    player->m_mp.getLevel()};
    // Bounded by both sizes: slots the player has no entry for stay 0.
    for (size_t i = 0; i < s.skills.size() && i < player->m_vSkills.size(); ++i)
        s.skills[i] = player->m_vSkills[i] ? player->m_vSkills[i]->getLevel() : 0;
    for (size_t i = 0; i < s.guns.size() && i < player->m_vWeapons.size(); ++i)
        s.guns[i] = player->m_vWeapons[i] && player->m_vWeapons[i]->isUnlocked();
    for (size_t i = 0; i < s.jewels.size() && i < player->m_vJewels.size(); ++i)
        s.jewels[i] = player->m_vJewels[i] ? player->m_vJewels[i]->getJewelCount() : 0;
    return s;
}

// The first match names the whole fall: if strength and a skill both rose since the last call, all
// of it goes under strength.
std::string CampaignLedger::spendKind(const Snapshot& now) const {
    if (BattleField::s_ptrBattleField) return "refills";
    for (size_t i = 0; i < now.properties.size(); ++i)
        if (now.properties[i] > m_last.properties[i]) return PROPERTY_KINDS[i];
    if (now.skills != m_last.skills) return "skills";
    if (now.guns != m_last.guns) return "guns";
    if (now.grenades > m_last.grenades) return "grenades";
    for (size_t i = 0; i < now.jewels.size(); ++i)
        if (now.jewels[i] > m_last.jewels[i]) return "jewels";
    return "other";
}

std::string CampaignLedger::earnKind() const {
    if (BattleField::s_ptrBattleField) return resultShown() ? "results" : "kills";
    if (!m_expected.empty()) return m_expected;
    if (MainMenu::s_ptrMainMenu && MainMenu::s_ptrMainMenu->getCurrentTab() == MainMenu::TAB_SHOP) return "packs";
    return "other";
}

void CampaignLedger::observe() {
    const Snapshot now = Snapshot::take();
    if (!m_started) {
        m_started = true;
        m_last = now;
        return;
    }
    const int coins = now.coins - m_last.coins;
    const int crystals = now.crystals - m_last.crystals;
    // Only the net change shows: 500 gained and 200 paid between two calls count as 300 earned.
    if (coins > 0) m_coinsEarned[earnKind()] += coins;
    if (crystals > 0) m_crystalsEarned[earnKind()] += crystals;
    // The difference is negative here, so subtracting it adds: 1000 down to 700 gives -300 and
    // raises the sum by 300.
    if (coins < 0) m_coinsSpent[spendKind(now)] -= coins;
    if (crystals < 0) m_crystalsSpent[spendKind(now)] -= crystals;
    // Comes last because spendKind() still compares against the old snapshot.
    m_last = now;
}

} // namespace gravok::sim
