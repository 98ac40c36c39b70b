// RocketLauncher: the ten rocket launchers: crystal-priced rockets that explode on arrival.
#pragma once

#include "catalogue/GunKind.h"

#include <array>

class RocketLauncher : public GunKind<RocketLauncher> {
public:
    static constexpr CatalogueColumn UNLOCK_STAGE = {11, 26, 41, 56, 71, 86, 101, 116, 131, 0};
    static constexpr CatalogueColumn LIST_PRICE = {16, 28, 42, 56, 70, 85, 100, 120, 150, 200};
    static constexpr int PRICE_CAP = 200;
    static constexpr Currency CURRENCY = Currency::Crystal;
    static constexpr int SPECIAL_ATTACK_OFFSET = 120;
    static constexpr float COOL_DOWN = 0.25f;
    // Skill::SkillType values: Anti_Tank, Laser_Cannon, Power_Cannon.
    static constexpr std::array<int, 3> BONUS_SKILLS = {9, 10, 11};
    static constexpr BonusRows SKILL_BONUS = {{{1, 1, 0},
                                               {2, 1, 0},
                                               {2, 2, 0},
                                               {2, 2, 1},
                                               {2, 2, 2},
                                               {3, 2, 2},
                                               {3, 3, 2},
                                               {3, 3, 3},
                                               {4, 3, 3},
                                               {4, 4, 3}}};
    static constexpr int BULLET_SHARE_PERCENT = 70;
    static constexpr float BULLET_FACTOR = 1.1f;
    static constexpr int EXPLOSION_SHARE_PERCENT = 30;
    // The rocket's flight: a curve onto a monster in reach, straight ahead without one.
    static constexpr float MENU_RAISE = 16.f;         // the menu's preview fires a little higher
    static constexpr float TARGET_SHORTFALL = 30.f;   // aim this much short of the monster's heart
    static constexpr float MIN_CONTROL_LEAD = 150.f;  // the curve bends at least this far ahead
    static constexpr float CURVE_SPEED = 500.f;       // units a flight time covers along the curve
    static constexpr float MIN_CURVE_TIME = 0.3f;
    static constexpr float CURVE_EASE_RATE = 2.f;
    static constexpr float FIRE_VOLUME = 0.9f;
    static constexpr const char* FIRE_SOUND = "Audio/hero/rocket_fire.ogg";
    // Rocket skins on the shared gun bone sit after the shot guns' ten slots.
    static constexpr int DISPLAY_SLOT_SHIFT = 10;

    // The poses (Hero armature states) and bones that carry the gun's picture.
    static constexpr std::array<int, 2> UI_STATES = {0, 1};
    static constexpr std::array<int, 3> BATTLE_STATES = {10, 11, 12};
    static constexpr std::array<const char*, 1> BONES = {"gun1"};

    static void DeserializeRocketLauncher() { DeserializeOneTypeWeapons(Rocket_Launcher); }
    int getExplodeDamage() override;
    // Where a rocket from `from` aims: the heart of the first target the battle reports for that
    // point, or the zero point (no target; always so in the main menu).
    engine::Vec2 getTargetPosition(const engine::Vec2& from);

    int getBulletDamage() override;
    // One rocket from the launcher's muzzle, curving onto the first monster in reach.
    void fire(const char* frameEvent) override;
};
