// Achievement: the sixteen achievements: their tiers, goals and rewards, progress counting, the claim, the stored state and the prompt.
#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

// The profile keeps one per type, in type order. The rest of the game reports through
// CheckAchievement alone; the achievement tab reads the objects and claims through claim().
class Achievement : public engine::Node {
public:
    enum AchievementType : int {
        MonsterKiller = 0,
        LifeLV,
        StrengthLV,
        ManaLV,
        CriticLV,
        GunNumber,
        FlameAndBBQ,
        AllSkill,
        CombineSkillRelease,
        MoneyTotal,
        CrystalTotal,
        HPRecover,
        MPRecover,
        StagePass,
        ComboNumber,
        JewelCollect,
    };
    static constexpr int TYPE_COUNT = 16;
    static constexpr int TIER_COUNT = 5;
    // m_nLevel once the fifth tier is claimed: nothing counts any more.
    static constexpr int LAST_LEVEL = TIER_COUNT - 1;
    static constexpr int NOTHING_CLAIMED = -1;

    // The progress key; the claimed level's key adds LEVEL_KEY_SUFFIX.
    static constexpr const char* NAME[TYPE_COUNT] = {
        "Achieve_MonsterKiller", "Achieve_LifeLV",      "Achieve_StrengthLV",   "Achieve_ManaLV",
        "Achieve_CriticLV",      "Achieve_GunNumber",   "Achieve_FlameAndBBQ",  "Achieve_AllSkill",
        "Achieve_CombineSkillRelease", "Achieve_MoneyTotal", "Achieve_CrystalTotal", "Achieve_HPRecover",
        "Achieve_MPRecover",     "Achieve_StagePass",   "Achieve_ComboNumber",  "Achieve_JewelCollect",
    };
    static constexpr const char* LEVEL_KEY_SUFFIX = "_LV";
    static constexpr const char* ICON_FRAME[TYPE_COUNT] = {
        "achieve_killer.png",    "achieve_hp.png",           "achieve_strength.png",    "achieve_mp.png",
        "achieve_critic.png",    "achieve_gun.png",          "achieve_hot.png",         "achieve_allskill.png",
        "achieve_combination.png", "achieve_moneytotal.png", "achieve_crystaltotal.png", "achieve_morehp.png",
        "achieve_moremp.png",    "achieve_stageclear.png",   "achieve_combo.png",       "achieve_jewelcollect.png",
    };
    // Title frames; the Chinese ones put "_cn" before ".png".
    static constexpr const char* TITLE_FRAME_STEM[TYPE_COUNT] = {
        "achievement_monsterkiller", "achievement_hp",      "achievement_strength", "achievement_mp",
        "achievement_critic",        "achievement_gun",     "achievement_flame",    "achievement_allskill",
        "achievement_combine",       "achievement_money",   "achievement_crystal",  "achievement_morehp",
        "achievement_moremp",        "achievement_stage",   "achievement_combo",    "achievement_jewel",
    };
    static constexpr int GOAL[TYPE_COUNT][TIER_COUNT] = {
        {300, 2000, 6000, 15000, 40000},     // MonsterKiller
        {5, 15, 50, 150, 500},               // LifeLV
        {5, 15, 50, 150, 500},               // StrengthLV
        {2, 5, 10, 20, 40},                  // ManaLV
        {2, 5, 10, 20, 40},                  // CriticLV
        {2, 5, 10, 16, 30},                  // GunNumber
        {100, 800, 2500, 10000, 25000},      // FlameAndBBQ
        {1, 3, 7, 12, 20},                   // AllSkill: the level every purchasable skill must reach
        {10, 50, 200, 800, 2000},            // CombineSkillRelease
        {5000, 30000, 88888, 200000, 500000},  // MoneyTotal
        {50, 200, 500, 1000, 2000},          // CrystalTotal
        {5, 20, 50, 100, 200},               // HPRecover
        {5, 20, 50, 100, 200},               // MPRecover
        {6, 21, 51, 121, 301},               // StagePass: the stage reached, one past the stages passed
        {50, 200, 800, 1200, 2000},          // ComboNumber
        {5, 10, 15, 20, 30},                 // JewelCollect
    };
    static constexpr int REWARD_ALL_SKILL[TIER_COUNT] = {3, 6, 9, 12, 15};
    static constexpr int REWARD_RECOVER[TIER_COUNT] = {2, 4, 6, 8, 10};
    static constexpr int REWARD_OTHER[TIER_COUNT] = {1, 2, 3, 4, 5};
    // AllSkill is reached when this many skills (all but the grenade) have the tier's level.
    static constexpr int ALL_SKILL_COUNT = 12;

    static constexpr engine::Color3B ACHIEVE_COLOR{236, 64, 255};
    static constexpr const char* PROMPT_SHEET = "Achievement/achievement.plist";
    static constexpr const char* PROMPT_FRAME = "achievement_prompt.png";
    static constexpr const char* PROMPT_FRAME_CN = "achievement_prompt_cn.png";
    static constexpr const char* PROMPT_BACK_FRAME = "achievement_back.png";
    static constexpr const char* PROMPT_TEXT_KEY = "prompt_achievement_";
    // Labels made in code have no layout font to keep: Chinese takes the pack's CJK face.
    static constexpr const char* PROMPT_FONT_CN = "Fonts/wqy-microhei.ttc";
    static constexpr const char* PROMPT_SOUND = "Audio/ui/upgrade.ogg";
    static constexpr int PROMPT_Z_ORDER = 99999;
    static constexpr float PROMPT_FONT_SIZE = 20.f;
    // The prompt waits above the screen, slides down, stays, and slides back out.
    static constexpr float PROMPT_X_OFFSET = 35.f;
    static constexpr float PROMPT_START_ABOVE = 150.f;
    static constexpr float PROMPT_SHOWN_BELOW_TOP = 60.f;
    static constexpr float PROMPT_END_ABOVE = 180.f;
    static constexpr float PROMPT_IN_SECONDS = 0.5f;
    static constexpr float PROMPT_STAY_SECONDS = 4.f;
    static constexpr float PROMPT_OUT_SECONDS = 0.7f;
    static constexpr const char* ANALYTICS_EVENT = "Achievement";

    // The prompt of the last reached tier (retained while it is shown).
    static engine::Sprite* m_ptrAchievementSprite;

    // True while a battle runs: the counts that change every few frames of a battle wait for
    // its end (the battle result saves them), every other count is stored at once. The battle
    // scene sets it on entry and clears it when it goes.
    static bool s_bHoldBattleCounts;

    static Achievement* create();
    // None for a type outside the table.
    static Achievement* createAchievement(AchievementType type);

    AchievementType getAchievementType() const { return m_eAchievementType; }
    std::string getAchievementName() const;
    std::string getAchievementLvName() const;
    // The current tier's goal and reward (the last tier's once everything is claimed).
    int goal() const;
    int getAchieveReward() const;
    int currentStatus() const { return m_nStatus; }
    int getLevel() const { return m_nLevel; }
    bool isInProgress() const { return m_bInProgress; }
    bool checkIfAchieved() const;
    // Whether the tier the tab shows can be claimed now.
    bool isClaimable() const { return m_nLevel < LAST_LEVEL && !m_bInProgress; }

    void updateAchievement(int value);
    // Writes the progress and flushes.
    void saveCurrentStatus2UserDefault();
    void upgradeAchievementLv();
    void Deserialize();

    // Counts `value` for `type`; true when this made the current tier reached (the prompt is
    // then on the running scene).
    static bool CheckAchievement(AchievementType type, int value);
    // The claim button: pays the tier's crystals, opens the next tier and reports a next tier
    // already reached at once. False (and nothing changes) when the tier is not claimable.
    bool claim();

    // On a profile that predates achievements (no stage count yet), credits what was already
    // done; then flushes.
    static void init1stTimeAchievement();
    static void DeserializeAchievements();

    // The prompt for the current tier; it becomes m_ptrAchievementSprite.
    engine::Sprite* createAchievementSprite();
    void playPropmtAchievementAnimation();

    AchievementType m_eAchievementType = static_cast<AchievementType>(-1);
    int m_nLevel = NOTHING_CLAIMED;
    int m_nStatus = 0;
    bool m_bInProgress = true;

    // Tests only: the statics back to their start values (the prompt released).
    static void resetStatics();

protected:
    Achievement() = default;
    friend Achievement* engine::createAutoreleased<Achievement>();

private:
    bool isValidType() const { return m_eAchievementType >= 0 && m_eAchievementType < TYPE_COUNT; }
    int tierColumn() const;
    // The kinds a battle counts many times a second.
    bool isCountedInBattle() const;
    int countSkillsAtLevel(int level) const;
    static void showPrompt(Achievement* achievement);
};
