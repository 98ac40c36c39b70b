// SkillWeapon: an attack skill's weapon, turning the hero's skill frame events into projectiles.
#pragma once

#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "engine/math/Size.h"

#include <string>

class AttackSkill;
class Bullet;

// A child of its skill, created with it (Skill::CreateSkill); m_nIndex holds the skill's type.
// Damage follows the skill's final level: its bought level plus the bonus of the hero's current
// gun, so the numbers change with the gun in hand.
class SkillWeapon : public Weapon {
public:
    // Tags to find the effects again.
    static constexpr int FLAME_TAG = 1978;       // the flame bullet (battle); atom marker and blast (menu)
    static constexpr int ATOM_AIM_TAG = 1979;    // the atom aim marker (battle)
    static constexpr int BBQ_TAG = 1982;         // the BBQ bullet
    static constexpr int MENU_ATOM_TAG = 2012;   // the atom bullet (menu)
    static constexpr int BATTLE_ATOM_TAG = 2013; // the atom bullet (battle)

    // Per-level and base damage factors by skill type (0 for buffs and the grenade).
    static constexpr float PER_LEVEL_FACTOR[Skill::TYPE_COUNT] = {
        0.f, 0.f, 0.f, 0.03f, 0.1f, 0.2f, 0.02f, 0.04f, 0.02f, 0.1f, 0.1f, 0.1f, 0.f};
    static constexpr float BASE_FACTOR[Skill::TYPE_COUNT] = {0.f,  0.f,  0.f,  0.4f, 1.0f, 3.0f, 0.2f,
                                                             0.4f, 0.1f, 2.0f, 1.5f, 1.0f, 0.f};

    // The machine-gun stream: its first frame event, sound, and how much a running hero's gun
    // may bob before the stream follows it.
    static constexpr const char* MACHINE_GUN_START_EVENT = "machine_gun_fire_start";
    static constexpr const char* MACHINE_GUN_SOUND = "Audio/hero/gatling.ogg";
    static constexpr float MACHINE_GUN_BOB = 10.f;
    // The flame is half as long again as its bone's picture.
    static constexpr float FLAME_STRETCH = 1.5f;
    static constexpr const char* FLAME_SOUND = "Audio/hero/flame.ogg";
    // The black hole pulls ten times: after 0.1 s, then every 0.2 s.
    static constexpr float BLACK_HOLE_FIRST_PULL = 0.1f;
    static constexpr float BLACK_HOLE_PULL_INTERVAL = 0.2f;
    static constexpr unsigned BLACK_HOLE_PULLS = 10;
    static constexpr const char* BLACK_HOLE_SOUND = "Audio/hero/black_hole.ogg";
    // The BBQ kick throws its monster this far; the burn hits twelve times.
    static constexpr float BBQ_KICK_DISTANCE = 200.f;
    static constexpr int BBQ_HITS = 12;
    static constexpr float BBQ_HIT_INTERVAL = 0.2f;
    // The laser's hit area: 850 x 60, reaching 130 behind the muzzle, 75 above it.
    static constexpr engine::Size LASER_AREA{850.f, 60.f};
    static constexpr float LASER_HALF_LENGTH = 425.f;
    static constexpr float LASER_BACK_REACH = 130.f;
    static constexpr float LASER_RAISE = 75.f;
    static constexpr float LASER_HIT_DELAY = 0.25f;
    static constexpr const char* LASER_CANNON_SOUND = "Audio/hero/lasergun.ogg";
    static constexpr const char* POWER_CANNON_SOUND = "Audio/hero/lasercanon.ogg";
    // The atom bomb falls from high up onto a point ahead of the hero.
    static constexpr const char* ATOM_AIM_FRAME = "AimPoint.png";
    static constexpr float ATOM_AIM_AHEAD = 250.f;
    static constexpr float ATOM_AIM_RAISE = 35.f;
    static constexpr float ATOM_AIM_SLIDE_TIME = 0.5f;
    static constexpr float ATOM_DROP_HEIGHT = 600.f;
    static constexpr float ATOM_IMPACT_SHORT = 45.f;
    static constexpr float ATOM_IMPACT_RAISE = 60.f;
    static constexpr float ATOM_FALL_EASE_RATE = 1.5f;
    // The menu's smaller preview of it, and its blast.
    static constexpr float MENU_ATOM_AIM_AHEAD = 180.f;
    static constexpr float MENU_ATOM_DROP_HEIGHT = 500.f;
    static constexpr float MENU_ATOM_IMPACT_SHORT = 30.f;
    static constexpr float MENU_ATOM_SCALE = 0.7f;
    static constexpr const char* ATOM_BLAST_PREFIX = "yuanzidan-zha-000";
    static constexpr const char* ATOM_BLAST_FIRST_FRAME = "yuanzidan-zha-0001.png";
    static constexpr int ATOM_BLAST_FRAMES = 9;
    static constexpr float ATOM_BLAST_DELAY = 0.083f;

    static SkillWeapon* create();
    bool init() override;

    // The skill's level plus the bonus of the hero's current gun.
    int getUsingSkillFinalLevel();
    // truncate(A x (L x per-level + base)) with A the current gun's attack power and
    // L = final level + m_nLevelOffset - 1.
    int getBulletDamage() override;
    // Half the bullet damage for the anti-tank shot, the whole of it for the others.
    int getExplodeDamage() override;
    int getUnlockGameStage() override { return 0; }
    // A skill frame event: the machine-gun stream, the ice and anti-tank shots, the flame, the
    // black hole, the lasers and the BBQ burn. Null and unmatched events fire nothing.
    void fire(const char* frameEvent) override;

    // --- the effects, one per skill ---
    void machineGunFire(int shotNumber, const std::string& frameEvent);
    engine::Point getBulletPosition4MachineGun();
    void iceGunFire();
    void antiTankFire();
    void flameGunFire();
    // Moves the flame bone to where a flame `scaleX` times as wide starts.
    void resetFlameGunPosition(float scaleX);
    void blackHoleGunFire();
    void BBQFire();
    void BBQKick();
    void LaserFire(Skill::SkillType type);
    void atomBombFire();
    void atomBombFirePreview();
    // The menu preview's blast at the bullet, on `mainMenu` (the node the hero stands on there).
    void atomBombExplode(engine::Node* mainMenu, Bullet* bullet);
    void addAtomBombTrail(Bullet* bullet);
    // The burning flame or black hole in the battle layer's bullet list, if any.
    Bullet* findBullet();
    // Ends the flame or black hole with the skill's pose.
    void dismissBullet();

    Skill::SkillType getSkillType() const { return static_cast<Skill::SkillType>(m_nIndex); }

    AttackSkill* m_ptrSkill = nullptr; // the owning skill (the parent node)
    // 1 only while the skill tab asks for the next level's damage.
    int m_nLevelOffset = 0;

    // The machine-gun stream shared by every use: shots since "machine_gun_fire_start" and the
    // point the stream comes from.
    static int s_nMachineGunShots;
    static engine::Point s_machineGunAnchor;
    static void resetStatics();

protected:
    SkillWeapon() = default;
    friend SkillWeapon* engine::createAutoreleased<SkillWeapon>();
};
