// ShotGun: the ten shot guns: crystal-priced, three pellets a shot.
#pragma once

#include "catalogue/GunKind.h"

#include <array>

class ShotGun : public GunKind<ShotGun> {
public:
    static constexpr CatalogueColumn UNLOCK_STAGE = {6, 21, 36, 51, 66, 81, 96, 111, 126, 0};
    static constexpr CatalogueColumn LIST_PRICE = {14, 24, 36, 48, 60, 75, 90, 110, 140, 180};
    static constexpr int PRICE_CAP = 180;
    static constexpr Currency CURRENCY = Currency::Crystal;
    static constexpr int SPECIAL_ATTACK_OFFSET = 100;
    static constexpr float COOL_DOWN = 0.125f;
    // Skill::SkillType values: Flame_Gun, BBQ, Black_Hole.
    static constexpr std::array<int, 3> BONUS_SKILLS = {6, 7, 8};
    static constexpr BonusRows SKILL_BONUS = {{{1, 0, 0},
                                               {1, 1, 0},
                                               {2, 1, 0},
                                               {2, 2, 0},
                                               {2, 2, 1},
                                               {2, 2, 2},
                                               {3, 2, 2},
                                               {3, 3, 2},
                                               {3, 3, 3},
                                               {4, 3, 3}}};
    static constexpr float PELLET_HALF = 0.5f;
    static constexpr float PELLET_FACTOR = 0.8f;
    static constexpr int PELLETS = 3;
    static constexpr float PELLET_ANGLE = 12.0f; // degrees either side of the middle pellet
    static constexpr float PELLET_ANGLES[PELLETS] = {0.f, PELLET_ANGLE, -PELLET_ANGLE};
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    static constexpr const char* FIRE_SOUND = "Audio/hero/shotgun.ogg";

    // The poses (Hero armature states) and bones that carry the gun's picture.
    static constexpr std::array<int, 2> UI_STATES = {0, 1};
    static constexpr std::array<int, 4> BATTLE_STATES = {10, 9, 11, 12};
    static constexpr std::array<const char*, 1> BONES = {"gun1"};

    static void DeserializeShotGun() { DeserializeOneTypeWeapons(Shot_Gun); }

    int getBulletDamage() override;
    // Three pellets fanned out from the muzzle; one sound for the shot.
    void fire(const char* frameEvent) override;
};
