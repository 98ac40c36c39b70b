/*
 * Follows achievements from counting through the prompt at a reached tier and the claim that pays
 * crystals to what a restart brings back. The tests feed values to the static CheckAchievement and
 * read the outcome from the player's own list of achievements. The current prompt, the battle-hold
 * flag, the language and the string table are static state shared by all of this, so a test sets
 * what it depends on. Stored values that are to affect the first load have to be planted before
 * load(), and after a restart only committed values are left.
 */
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "catalogue/Achievement.h"
#include "catalogue/Skill.h"
#include "core/Cover.h"
#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "engine/resource/Dictionary.h"
#include "engine/resource/SpriteFrameCache.h"
#include "menu/MainMenu.h"

namespace gravok::test {
namespace {

// Gives the tests access to single achievements and to the prompts a player would see on the
// running scene.
class AchievementTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // English, so the prompt's text is readable here; the title stores it again at boot.
        Cover::s_currentLanguage = Cover::LANGUAGE_ENGLISH;
        Cover::setStartLanguage(Cover::LANGUAGE_ENGLISH);
        // Runs after the language is set, so that the table holds the English texts the tests
        // compare with.
        MainMenu::setupLanguage4Strings();
    }

    // The enum value is the index into the player's list. The reference belongs to the loaded
    // profile, so ask for it again after a restart or reload instead of keeping it.
    Achievement& achievement(Achievement::AchievementType type) {
        return *player().m_vAchievements[static_cast<size_t>(type)];
    }
    // How many times in a row CheckAchievement reported a reached tier.
    int reportsOver(Achievement::AchievementType type, int value, int times) {
        // Counts reports instead of stopping at the first, so a tier that is reported twice shows
        // up as 2.
        int reports = 0;
        for (int i = 0; i < times; ++i) reports += Achievement::CheckAchievement(type, value) ? 1 : 0;
        return reports;
    }
    // Prompts on the running scene (the scene's children at the prompt's z-order).
    int promptsOnScene() {
        // Looks only at the scene's direct children, so a prompt that has left the scene is no
        // longer counted even if something still points at it.
        int count = 0;
        for (engine::Node* child : harness().director().getRunningScene()->getChildren())
            if (child->getLocalZOrder() == Achievement::PROMPT_Z_ORDER) ++count;
        return count;
    }
    // Returns the text of the first label among the direct children, or an empty string when there
    // is none. The prompt itself must not be null.
    static std::string promptText(engine::Node* prompt) {
        for (engine::Node* child : prompt->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
        return {};
    }
};

// The first tier is at 300: 299 kills report nothing, the next one reports true. Later kills are
// still counted, 300 + 200 = 500, but stay quiet because the tier is already waiting for its
// claim.
TEST_F(AchievementTest, TheThreeHundredthKillPromptsOnceAndLaterKillsStayQuietUntilTheClaim) {
    load();
    Achievement::s_bHoldBattleCounts = true;  // kills come in battle
    EXPECT_EQ(reportsOver(Achievement::MonsterKiller, 1, 299), 0);
    EXPECT_TRUE(Achievement::CheckAchievement(Achievement::MonsterKiller, 1));
    EXPECT_EQ(promptsOnScene(), 1);
    ASSERT_NE(Achievement::m_ptrAchievementSprite, nullptr);
    EXPECT_EQ(promptText(Achievement::m_ptrAchievementSprite), "300 monsters killed!");
    EXPECT_EQ(reportsOver(Achievement::MonsterKiller, 1, 200), 0);
    EXPECT_EQ(achievement(Achievement::MonsterKiller).currentStatus(), 500);
    EXPECT_TRUE(achievement(Achievement::MonsterKiller).isClaimable());

    // The prompt slides in, waits and leaves the scene.
    const engine::Size visible = harness().director().getVisibleSize();
    // Kept for the checks while the prompt is on screen. Once it has left the scene the test only
    // counts prompts and does not use this pointer again.
    engine::Node* prompt = Achievement::m_ptrAchievementSprite;
    harness().stepSeconds(1.f);
    EXPECT_FLOAT_EQ(prompt->getPositionY(), visible.height - Achievement::PROMPT_SHOWN_BELOW_TOP);
    EXPECT_FLOAT_EQ(prompt->getPositionX(), visible.width / 2.f + Achievement::PROMPT_X_OFFSET);
    // Makes 5.5 seconds in all, enough for the prompt to slide in, wait and be removed.
    harness().stepSeconds(4.5f);
    EXPECT_EQ(promptsOnScene(), 0);
    // One sound in total, although 201 of the kills came at or beyond the goal.
    EXPECT_EQ(harness().audio().playCount("Audio/ui/upgrade.ogg"), 1u);
}

// 2500 is past both the first goal, 300, and the second, 2000, so claiming the first tier must at
// once offer the second without another kill.
TEST_F(AchievementTest, ClaimingWithTwentyFiveHundredKillsPaysOneCrystalAndReportsTheNextTierAtOnce) {
    load();
    Achievement::s_bHoldBattleCounts = true;
    reportsOver(Achievement::MonsterKiller, 1, 2500);
    // Cleared before the claim, which is made outside battle.
    Achievement::s_bHoldBattleCounts = false;
    const int crystals = player().Crystal();
    const int crystalProgress = achievement(Achievement::CrystalTotal).currentStatus();

    ASSERT_TRUE(achievement(Achievement::MonsterKiller).claim());
    EXPECT_EQ(player().Crystal(), crystals + 1);
    // The paid crystal also counts towards the crystal achievement, so one claim moves two
    // counters.
    EXPECT_EQ(achievement(Achievement::CrystalTotal).currentStatus(), crystalProgress + 1);
    // The level is the index of the last claimed tier: the first claim takes it from
    // NOTHING_CLAIMED to 0, and goal() then speaks of the next tier.
    EXPECT_EQ(achievement(Achievement::MonsterKiller).getLevel(), 0);
    EXPECT_EQ(achievement(Achievement::MonsterKiller).goal(), 2000);
    // Tier 2 is reached already: claimable, and its prompt is up.
    EXPECT_TRUE(achievement(Achievement::MonsterKiller).isClaimable());
    EXPECT_EQ(promptText(Achievement::m_ptrAchievementSprite), "2000 monsters killed!");
    // The crystals and the claimed tier are in the store.
    restartProcess();
    EXPECT_EQ(player().Crystal(), crystals + 1);
    EXPECT_EQ(achievement(Achievement::MonsterKiller).getLevel(), 0);
}

// claim() checks for itself that a tier is due and returns false otherwise, so a caller need not
// ask isClaimable() first to avoid a wrong payout.
TEST_F(AchievementTest, AClaimThatIsNotDueChangesNothing) {
    load();
    const int crystals = player().Crystal();
    EXPECT_FALSE(achievement(Achievement::MonsterKiller).claim());
    EXPECT_EQ(player().Crystal(), crystals);
    EXPECT_EQ(achievement(Achievement::MonsterKiller).getLevel(), Achievement::NOTHING_CLAIMED);
}

// Walks through all tiers by feeding each one's own goal. The rewards 1 to 5 add up to 15
// crystals.
TEST_F(AchievementTest, TheFifthClaimEndsCounting) {
    load();
    Achievement& combo = achievement(Achievement::ComboNumber);
    const std::array<int, 5> rewards = {1, 2, 3, 4, 5};
    const int crystals = player().Crystal();
    for (int tier = 0; tier < Achievement::TIER_COUNT; ++tier) {
        // goal() changes with every claim, so it is read anew each round.
        Achievement::CheckAchievement(Achievement::ComboNumber, combo.goal());
        ASSERT_TRUE(combo.isClaimable()) << tier;
        EXPECT_EQ(combo.getAchieveReward(), rewards[static_cast<size_t>(tier)]);
        ASSERT_TRUE(combo.claim());
    }
    EXPECT_EQ(combo.getLevel(), Achievement::LAST_LEVEL);
    EXPECT_EQ(player().Crystal(), crystals + 15);
    EXPECT_FALSE(Achievement::CheckAchievement(Achievement::ComboNumber, 100000));
    // After the last claim the value of 100000 is dropped: the count stays at 2000, the last goal
    // fed above.
    EXPECT_EQ(combo.currentStatus(), 2000);
    EXPECT_FALSE(combo.claim());
}

// A combo of 12 after 57 leaves 57, as this kind keeps the maximum. The gun count is compared with
// an earlier reading because a new profile does not start it at zero.
TEST_F(AchievementTest, ComboKeepsTheBestCountAndOtherKindsAddUp) {
    load();
    Achievement::CheckAchievement(Achievement::ComboNumber, 57);
    Achievement::CheckAchievement(Achievement::ComboNumber, 12);
    EXPECT_EQ(achievement(Achievement::ComboNumber).currentStatus(), 57);
    Achievement::CheckAchievement(Achievement::GunNumber, 1);
    Achievement::CheckAchievement(Achievement::GunNumber, 1);
    const int guns = achievement(Achievement::GunNumber).currentStatus();
    Achievement::CheckAchievement(Achievement::GunNumber, 1);
    EXPECT_EQ(achievement(Achievement::GunNumber).currentStatus(), guns + 1);
}

// For this kind the passed value is not added up; each check counts again how many skills have the
// level the tier asks for.
TEST_F(AchievementTest, AllSkillCountsEveryPurchasableSkillButNeverTheGrenade) {
    load();
    auto& skills = player().m_vSkills;
    // Even a grenade with a level of its own must not make thirteen (which would never equal
    // the twelve the tier needs).
    skills[Skill::Throw_Grenade]->m_nLevel = 5;
    // Leaves out the last levelled skill, so 11 of the 12 are at level 1 and the tier is missed by
    // one.
    for (int type = 0; type < Skill::LEVELLED_COUNT - 1; ++type) skills[static_cast<size_t>(type)]->m_nLevel = 1;
    EXPECT_FALSE(Achievement::CheckAchievement(Achievement::AllSkill, 1));
    EXPECT_EQ(achievement(Achievement::AllSkill).currentStatus(), 11);
    skills[Skill::LEVELLED_COUNT - 1]->m_nLevel = 1;
    EXPECT_TRUE(Achievement::CheckAchievement(Achievement::AllSkill, 1));
    EXPECT_EQ(achievement(Achievement::AllSkill).currentStatus(), 12);
    EXPECT_EQ(achievement(Achievement::AllSkill).getAchieveReward(), 3);

    // The next tier recounts at its own level (3).
    ASSERT_TRUE(achievement(Achievement::AllSkill).claim());
    // All twelve skills are at level 1 and the tier now asks for 3, so the count falls to 0. The
    // grenade at level 5 would qualify by its level, but is left out here too.
    EXPECT_EQ(achievement(Achievement::AllSkill).currentStatus(), 0);
    EXPECT_TRUE(achievement(Achievement::AllSkill).isInProgress());
}

// The text is changed by replacing the goal's place only. Handing the translation to a
// printf-style call would treat %s, %n and %x as conversions and read arguments that do not exist.
TEST_F(AchievementTest, ThePromptTextOnlyTakesTheGoalAndTheLanguagePicksFramesAndFont) {
    load();
    // A translation with stray conversions must come out as written, the goal in its place.
    engine::Dictionary* strings = engine::Dictionary::create();
    strings->setObject("%s%n %d guns %x", "prompt_achievement_5");
    // The static pointer needs a reference of its own, since the created dictionary would
    // otherwise go with the autorelease pool. The old table's reference is given up before the
    // pointer is replaced.
    strings->retain();
    if (MainMenu::m_ptrStrings) MainMenu::m_ptrStrings->release();
    MainMenu::m_ptrStrings = strings;
    // A new profile already counts one gun, so a single report reaches the goal of 2.
    Achievement::CheckAchievement(Achievement::GunNumber, 1);
    engine::Sprite* prompt = Achievement::m_ptrAchievementSprite;
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(promptText(prompt), "%s%n 2 guns %x");
    auto& frames = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(prompt->isFrameDisplayed(frames.getSpriteFrameByName("achievement_prompt.png")));
    // Searches the direct children for a sprite showing the named frame, so the test does not
    // depend on the order in which the prompt adds its parts.
    auto shows = [&](engine::Node* node, const char* frame) {
        for (engine::Node* child : node->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                if (sprite->isFrameDisplayed(frames.getSpriteFrameByName(frame))) return true;
        return false;
    };
    EXPECT_TRUE(shows(prompt, "achievement_gun.png"));

    Cover::s_currentLanguage = Cover::LANGUAGE_CHINESE;
    ASSERT_TRUE(achievement(Achievement::GunNumber).claim());
    // 2 + 3 = 5 reaches the next goal and builds a new prompt, which picks the Chinese frames from
    // the changed language. Its text still comes from the table set above, as only the language
    // value was switched.
    Achievement::CheckAchievement(Achievement::GunNumber, 3);
    prompt = Achievement::m_ptrAchievementSprite;
    EXPECT_TRUE(prompt->isFrameDisplayed(frames.getSpriteFrameByName("achievement_prompt_cn.png")));
    EXPECT_TRUE(shows(prompt, "achievement_gun_cn.png"));
    EXPECT_EQ(promptText(prompt), "%s%n 5 guns %x");
}

// Needs no profile, just the sheet. A frame name missing from it would otherwise show only when
// that one achievement is reached in that one language.
TEST_F(AchievementTest, EveryPromptFrameIsInThePromptSheet) {
    auto& frames = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile(Achievement::PROMPT_SHEET));
    std::vector<std::string> names = {Achievement::PROMPT_FRAME, Achievement::PROMPT_FRAME_CN,
                                      Achievement::PROMPT_BACK_FRAME};
    // Each kind adds one icon and two titles, a plain one and one ending in _cn; the names are
    // built from the same tables the prompt uses.
    for (int type = 0; type < Achievement::TYPE_COUNT; ++type) {
        names.push_back(Achievement::ICON_FRAME[type]);
        names.push_back(std::string(Achievement::TITLE_FRAME_STEM[type]) + ".png");
        names.push_back(std::string(Achievement::TITLE_FRAME_STEM[type]) + "_cn.png");
    }
    // EXPECT rather than ASSERT, so one run lists every missing frame.
    for (const std::string& name : names) EXPECT_NE(frames.getSpriteFrameByName(name), nullptr) << name;
}

// The count starts at stage 1, where nothing has been passed yet. Four more make 5 without a
// report; the next makes 6, which means five stages passed, and that smaller number is what the
// prompt shows.
TEST_F(AchievementTest, AFreshProfileSeedsTheStageCountWithItsStageAndShowsStagesPassed) {
    load();
    Achievement& stages = achievement(Achievement::StagePass);
    EXPECT_EQ(stages.currentStatus(), 1);
    EXPECT_EQ(reportsOver(Achievement::StagePass, 1, 4), 0);
    EXPECT_TRUE(Achievement::CheckAchievement(Achievement::StagePass, 1));
    EXPECT_EQ(promptText(Achievement::m_ptrAchievementSprite), "5 stages cleared!");
}

// The values are planted before load(), because the credit is given while the profile loads.
// Jewels count by kind and not by piece: three of one and none left of another make 2.
TEST_F(AchievementTest, AnOlderProfileIsCreditedWithWhatItHadAlreadyDone) {
    store().setIntegerForKey(Player::STAGE, 30);
    store().setIntegerForKey(Player::COIN, 12345);
    store().setIntegerForKey(Player::CRYSTAL, 77);
    store().setIntegerForKey("HP", 7);
    store().setIntegerForKey("Strength", 9);
    store().setIntegerForKey("MP", 3);
    store().setIntegerForKey("Critical", 4);
    store().setIntegerForKey("HP_Buff", 2);
    store().setBoolForKey("7ShotGun_3", true);   // with the first hand gun: two guns
    store().setIntegerForKey("Jewel_Mana_lv2", 3);
    store().setIntegerForKey("Jewel_Skull_lv0", 0);  // owned once, none left: still a kind
    load();
    struct Case {
        Achievement::AchievementType type;
        int progress;
    };
    const Case cases[] = {
        {Achievement::StagePass, 30}, {Achievement::MoneyTotal, 12345}, {Achievement::CrystalTotal, 77},
        {Achievement::LifeLV, 7},     {Achievement::StrengthLV, 9},     {Achievement::ManaLV, 3},
        {Achievement::CriticLV, 4},   {Achievement::AllSkill, 3},       {Achievement::GunNumber, 2},
        {Achievement::JewelCollect, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(achievement(c.type).currentStatus(), c.progress) << c.type;
    // Reached tiers are claimable at once, without a prompt at start-up.
    EXPECT_TRUE(achievement(Achievement::LifeLV).isClaimable());
    EXPECT_TRUE(achievement(Achievement::StagePass).isClaimable());
    EXPECT_FALSE(achievement(Achievement::CriticLV).isInProgress());
    // Loading fills the counters without going through a prompt, even where several tiers are
    // reached together.
    EXPECT_EQ(promptsOnScene(), 0);

    // A profile that has a stage count is never seeded again.
    store().setIntegerForKey(Player::COIN, 99);
    // Without the flush the 99 coins would be lost in the restart, and the check below would pass
    // without testing anything.
    store().flush();
    restartProcess();
    EXPECT_EQ(achievement(Achievement::MoneyTotal).currentStatus(), 12345);
}

// With the flag set, coins and kills change in memory only, so a restart in mid-battle loses the
// 50 coins and the kill. The 120000 was stored before the flag went up, on top of the 2000 a new
// profile is credited with.
TEST_F(AchievementTest, BattleCountsWaitForTheBattleButCoinsBoughtInTheMenuAreStoredAtOnce) {
    load();
    Achievement::CheckAchievement(Achievement::MoneyTotal, 120000);
    Achievement::s_bHoldBattleCounts = true;
    Achievement::CheckAchievement(Achievement::MoneyTotal, 50);
    Achievement::CheckAchievement(Achievement::MonsterKiller, 1);
    Achievement::CheckAchievement(Achievement::LifeLV, 1);  // never held back
    const int lives = achievement(Achievement::LifeLV).currentStatus();
    restartProcess();
    EXPECT_EQ(achievement(Achievement::MoneyTotal).currentStatus(), 2000 + 120000);
    EXPECT_EQ(achievement(Achievement::MonsterKiller).currentStatus(), 0);
    EXPECT_EQ(achievement(Achievement::LifeLV).currentStatus(), lives);

    // The battle's result saves what it held back.
    Achievement::s_bHoldBattleCounts = true;
    Achievement::CheckAchievement(Achievement::MonsterKiller, 1);
    // Writes the count although the flag is still set, so this call is the way held counts reach
    // the store.
    achievement(Achievement::MonsterKiller).saveCurrentStatus2UserDefault();
    restartProcess();
    EXPECT_EQ(achievement(Achievement::MonsterKiller).currentStatus(), 1);
}

// Takes a snapshot of every kind, one of them with a claimed tier, and compares it after a
// restart. The second half plants broken values instead.
TEST_F(AchievementTest, ARestartRestoresEveryProgressAndLevelAndHoldsStoredLevelsOutOfRange) {
    load();
    reportsOver(Achievement::ComboNumber, 60, 1);
    ASSERT_TRUE(achievement(Achievement::ComboNumber).claim());
    Achievement::CheckAchievement(Achievement::ManaLV, 1);
    // Plain copies, because the achievements themselves do not outlive the restart.
    std::array<int, Achievement::TYPE_COUNT> progress{}, levels{};
    for (int type = 0; type < Achievement::TYPE_COUNT; ++type) {
        const auto t = static_cast<Achievement::AchievementType>(type);
        progress[static_cast<size_t>(type)] = achievement(t).currentStatus();
        levels[static_cast<size_t>(type)] = achievement(t).getLevel();
    }
    restartProcess();
    for (int type = 0; type < Achievement::TYPE_COUNT; ++type) {
        const auto t = static_cast<Achievement::AchievementType>(type);
        EXPECT_EQ(achievement(t).currentStatus(), progress[static_cast<size_t>(type)]) << type;
        EXPECT_EQ(achievement(t).getLevel(), levels[static_cast<size_t>(type)]) << type;
    }

    // Far out of range: held at the nearest end, one line each, and every formula stays sound.
    store().setIntegerForKey("Achieve_MonsterKiller_LV", 2000000000);
    store().setIntegerForKey("Achieve_GunNumber_LV", -5);
    store().setIntegerForKey("Achieve_FlameAndBBQ", INT_MAX);
    // Drops the lines logged so far, so that the counts below belong to this reload alone.
    clearLog();
    // Reads the planted values from the store in memory, so no flush is needed here.
    reload();
    EXPECT_EQ(achievement(Achievement::MonsterKiller).getLevel(), Achievement::LAST_LEVEL);
    EXPECT_EQ(achievement(Achievement::GunNumber).getLevel(), Achievement::NOTHING_CLAIMED);
    EXPECT_EQ(warningsWith("Achieve_MonsterKiller"), 1u);
    EXPECT_EQ(warningsWith("Achieve_GunNumber"), 1u);
    // With the level held at NOTHING_CLAIMED the goal is that of the first tier, 2. Using -5 to
    // find the goal would reach outside the tiers.
    EXPECT_EQ(achievement(Achievement::GunNumber).goal(), 2);
    Achievement::CheckAchievement(Achievement::FlameAndBBQ, 5);
    // INT_MAX + 5 would overflow a signed int, which is undefined in C++, so the count has to stop
    // at the maximum.
    EXPECT_EQ(achievement(Achievement::FlameAndBBQ).currentStatus(), INT_MAX);
}

} // namespace
} // namespace gravok::test
