// HandGun: the ten hand guns: coin-priced, one straight bullet a shot.
#pragma once

#include "catalogue/GunKind.h"

#include <array>

class HandGun : public GunKind<HandGun> {
public:
    static constexpr CatalogueColumn UNLOCK_STAGE = {1, 16, 31, 46, 61, 76, 91, 106, 121, 0};
    static constexpr CatalogueColumn LIST_PRICE = {500,   2000,  4000,  6000,   10000,
                                                   20000, 40000, 70000, 120000, 200000};
    static constexpr int PRICE_CAP = 200000;
    static constexpr Currency CURRENCY = Currency::Coin;
    static constexpr int SPECIAL_ATTACK_OFFSET = 80;
    static constexpr float COOL_DOWN = 0.0f;
    // Skill::SkillType values: Gatling_Gun, Ice_Bullet, Atom_Bomb.
    static constexpr std::array<int, 3> BONUS_SKILLS = {3, 4, 5};
    static constexpr BonusRows SKILL_BONUS = {{{0, 0, 0},
                                               {1, 0, 0},
                                               {1, 1, 0},
                                               {2, 1, 0},
                                               {2, 2, 0},
                                               {2, 2, 1},
                                               {2, 2, 2},
                                               {3, 2, 2},
                                               {3, 3, 2},
                                               {3, 3, 3}}};
    static constexpr float BULLET_FACTOR = 1.1f;

    // The poses (Hero armature states) and bones that carry the gun's picture.
    static constexpr std::array<int, 2> UI_STATES = {0, 1};
    static constexpr std::array<int, 4> BATTLE_STATES = {9, 10, 11, 12};
    static constexpr std::array<const char*, 2> BONES = {"gun2", "gun3"};

    static void DeserializeHandGun() { DeserializeOneTypeWeapons(Hand_Gun); }

    static constexpr const char* FIRE_SOUND = "Audio/hero/handgun.ogg";

    int getBulletDamage() override;
    // One bullet from the muzzle of the pose that fired, straight ahead over its range.
    void fire(const char* frameEvent) override;
};
