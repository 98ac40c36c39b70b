// Skill: the skill table (unlock stages, prices, mana, cool-downs, poses), a skill's stored level and the loader of all thirteen.
#pragma once

#include <string>

#include "engine/node/Node.h"

class WeaponInterface;

// One object per type lives in the profile's skill list for the whole process, at the list
// position of its type; the hero's equipped skills point at these same objects. A scene node so
// that an attack skill's weapon can be its child.
class Skill : public engine::Node {
public:
    enum SkillType : int {
        Strength_Buff = 0,
        HP_Buff,
        MP_Buff,
        Gatling_Gun,
        Ice_Bullet,
        Atom_Bomb,
        Flame_Gun,
        BBQ,
        Black_Hole,
        Anti_Tank,
        Laser_Cannon,
        Power_Cannon,
        Throw_Grenade,
    };
    static constexpr int TYPE_COUNT = 13;
    // Skills with a level of their own: every type but the grenade.
    static constexpr int LEVELLED_COUNT = Throw_Grenade;

    // The skill table by type. The names are also the store keys of the levels.
    static constexpr const char* NAME[TYPE_COUNT] = {
        "Strength_Buff", "HP_Buff",    "MP_Buff",   "Gatling_Gun",  "Ice_Bullet",   "Atom_Bomb",     "Flame_Gun",
        "BBQ",           "Black_Hole", "Anti_Tank", "Laser_Cannon", "Power_Cannon", "Throw_Grenade",
    };
    static constexpr int BASE_UNLOCK_STAGE[TYPE_COUNT] = {1, 4, 3, 0, 6, 26, 2, 11, 31, 16, 21, 36, 1};
    static constexpr int UNLOCK_STEP[TYPE_COUNT] = {3, 3, 3, 8, 7, 10, 8, 7, 10, 6, 8, 12, 0};
    static constexpr int BASE_PRICE[TYPE_COUNT] = {300, 300, 300, 500, 1000, 6000, 2000, 3000, 8000, 4000, 5000, 10000, 0};
    static constexpr int PRICE_STEP[TYPE_COUNT] = {200, 200, 200, 300, 300, 600, 400, 300, 800, 400, 500, 1000, 0};
    static constexpr int MANA_COST[TYPE_COUNT] = {10, 10, 0, 15, 10, 20, 15, 10, 15, 10, 15, 20, 2};
    static constexpr float COOL_DOWN[TYPE_COUNT] = {0.416f, 0.416f, 0.416f, 10.f, 10.f, 15.f, 15.f,
                                                    10.f,   12.f,   10.f,   12.f, 15.f, 0.5f};
    // The grenade has no levels to buy.
    static constexpr int MAX_LEVEL[TYPE_COUNT] = {90, 90, 40, 40, 40, 20, 30, 40, 20, 30, 30, 20, 0};
    // The hero's armature state while the skill is used.
    static constexpr int HERO_STATE[TYPE_COUNT] = {5, 5, 5, 7, 7, 5, 7, 6, 7, 7, 7, 5, 14};
    static constexpr float DURATION[TYPE_COUNT] = {0.416f, 0.416f, 0.416f, 2.2f, 0.83f, 1.7f, 3.0f,
                                                   3.0f,   2.25f,  0.83f,  0.83f, 2.0f, 0.5f};

    // From the second level on, the unlock stage runs this far behind the level's step.
    static constexpr int UNLOCK_STAGE_LEAD = 50;
    // Buffs get dearer from their tenth level: a jump, then a steeper step.
    static constexpr int BUFF_DEAR_FROM_LEVEL = 10;
    static constexpr int BUFF_DEAR_JUMP = 2000;
    static constexpr int BUFF_DEAR_EXTRA_STEP = 100;
    static constexpr int PRICE_CAP = 20000;
    // One grenade costs a crystal more every this many stages.
    static constexpr int GRENADE_PRICE_STAGES = 50;

    // A BuffSkill (types 0-2), an AttackSkill (3-12, with its skill weapon for 3-11), none for
    // anything else. Autoreleased.
    static Skill* CreateSkill(SkillType type);
    // The same type at the same level.
    virtual Skill* clone();

    // The number the skill tab shows for this level and the next: a buff's added value, an
    // attack skill's bullet damage.
    virtual int getCurrentEffect() = 0;
    virtual int getNextEffect() = 0;
    // Starts the skill; the hero calls it when a skill button fires (and the menu's preview).
    virtual void useSkill() = 0;
    // Ends a running buff; nothing for attack skills.
    virtual void restoreHeroState() = 0;

    SkillType getSkillType() const { return m_eSkillType; }
    int getLevel() const { return m_nLevel; }
    const char* getName() const;
    int getBaseUnlockGameStage() const;
    // The stage needed to buy the next level.
    int getUnlockGameStage() const;
    // The next level's price in coins; for the grenade, the crystal price of one grenade.
    int getPrice() const;
    int getCost() const;
    float getCoolDown() const;
    float getDuration() const;
    int getMaxLv() const;
    int getHeroState() const;
    // The levels the gun adds to this skill while it is the hero's current gun.
    int applyWeaponAdditionalSkill(WeaponInterface* weapon) const;

    // Level + 1, written under the name and flushed; the caller has taken the coins.
    void upgrade();
    // Reads the level (absent: 0; the two starting skills at least 1). A stored level outside
    // 0..max is held at the nearest end with one log line.
    void Deserialize();
    // Creates the thirteen skills in type order, loads all but the grenade and keeps each in the
    // profile's skill list.
    static void DeserializeSkills();

    SkillType m_eSkillType = static_cast<SkillType>(-1);
    int m_nLevel = 0;  // 0: not bought

protected:
    Skill() = default;
    bool isValidType() const { return m_eSkillType >= 0 && m_eSkillType < TYPE_COUNT; }
    // The table row to read: a skill made outside CreateSkill reads as the grenade, which is inert.
    int row() const { return isValidType() ? m_eSkillType : Throw_Grenade; }
};
