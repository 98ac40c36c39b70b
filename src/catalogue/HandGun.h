// HandGun: the ten hand guns: coin-priced, one straight bullet a shot.
#pragma once

#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"

class HandGun : public Weapon, public WeaponInterface {
public:
    static constexpr CatalogueColumn UNLOCK_STAGE = {1, 16, 31, 46, 61, 76, 91, 106, 121, 0};
    static constexpr CatalogueColumn LIST_PRICE = {500, 2000, 4000, 6000, 10000, 20000, 40000, 70000, 120000, 200000};
    static constexpr int PRICE_CAP = 200000;
    static constexpr Currency CURRENCY = Currency::Coin;
    static constexpr int SPECIAL_ATTACK_OFFSET = 80;
    static constexpr float COOL_DOWN = 0.0f;
    // Skill::SkillType values: Gatling_Gun, Ice_Bullet, Atom_Bomb.
    static constexpr std::array<int, 3> BONUS_SKILLS = {3, 4, 5};
    static constexpr BonusRows SKILL_BONUS = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0},
                                               {2, 2, 1}, {2, 2, 2}, {3, 2, 2}, {3, 3, 2}, {3, 3, 3}}};
    static constexpr float BULLET_FACTOR = 1.1f;

    static void DeserializeHandGun() { DeserializeOneTypeWeapons(Hand_Gun); }
    static HandGun* create();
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
