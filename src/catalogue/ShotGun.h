// ShotGun: the ten shot guns: crystal-priced, three pellets a shot.
#pragma once

#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"

class ShotGun : public Weapon, public WeaponInterface {
public:
    static constexpr CatalogueColumn UNLOCK_STAGE = {6, 21, 36, 51, 66, 81, 96, 111, 126, 0};
    static constexpr CatalogueColumn LIST_PRICE = {14, 24, 36, 48, 60, 75, 90, 110, 140, 180};
    static constexpr int PRICE_CAP = 180;
    static constexpr Currency CURRENCY = Currency::Crystal;
    static constexpr int SPECIAL_ATTACK_OFFSET = 100;
    static constexpr float COOL_DOWN = 0.125f;
    // Skill::SkillType values: Flame_Gun, BBQ, Black_Hole.
    static constexpr std::array<int, 3> BONUS_SKILLS = {6, 7, 8};
    static constexpr BonusRows SKILL_BONUS = {{{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {2, 2, 1},
                                               {2, 2, 2}, {3, 2, 2}, {3, 3, 2}, {3, 3, 3}, {4, 3, 3}}};
    static constexpr float PELLET_HALF = 0.5f;
    static constexpr float PELLET_FACTOR = 0.8f;
    static constexpr int PELLETS = 3;
    static constexpr float PELLET_ANGLE = 12.0f;  // degrees either side of the middle pellet

    static void DeserializeShotGun() { DeserializeOneTypeWeapons(Shot_Gun); }
    static ShotGun* create();
    bool init() override;

    int getBulletDamage() override;
    int getUnlockGameStage() override { return catalogueEntry(UNLOCK_STAGE); }
    int getBaseAttackPower() override;
    // Fires from the hero's frame event: needs the bullets and the battle layer, which come
    // with the battle; until then a shot does nothing.
    void fire(const char* frameEvent) override;

    WeaponCost getCost() override { return costFrom(LIST_PRICE, PRICE_CAP, CURRENCY); }
    std::map<int, int> additionSkill() override;
    void setWeaponArmatureInUI(Hero* hero, bool change) override;
    void setWeaponArmatureInBattle(Hero* hero, bool change) override;
    void changeWeaponBoneInUI(Hero* hero) override { setWeaponArmatureInUI(hero, true); }
    void changeWeaponBoneInBattle(Hero* hero) override { setWeaponArmatureInBattle(hero, true); }
};
