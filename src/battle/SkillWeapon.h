// SkillWeapon: the weapon of an attack skill, which turns the hero's skill frame events into projectiles and effects.
#pragma once

#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"

#include <string>

class AttackSkill;
class Bullet;

// A child of its skill, created with it (Skill::CreateSkill); m_nIndex holds the skill's type.
// Damage follows the skill's final level: its bought level plus the bonus of the hero's current
// gun, so the numbers change with the gun in hand.
class SkillWeapon : public Weapon {
public:
    // Tags to find the effects again.
    static constexpr int FLAME_TAG = 1978;        // the flame bullet (battle); atom marker and blast (menu)
    static constexpr int ATOM_AIM_TAG = 1979;     // the atom aim marker (battle)
    static constexpr int BBQ_TAG = 1982;          // the BBQ bullet
    static constexpr int MENU_ATOM_TAG = 2012;    // the atom bullet (menu)
    static constexpr int BATTLE_ATOM_TAG = 2013;  // the atom bullet (battle)

    // Per-level and base damage factors by skill type (0 for buffs and the grenade).
    static constexpr float PER_LEVEL_FACTOR[Skill::TYPE_COUNT] = {0.f,  0.f,  0.f,  0.03f, 0.1f, 0.2f, 0.02f,
                                                                  0.04f, 0.02f, 0.1f, 0.1f,  0.1f, 0.f};
    static constexpr float BASE_FACTOR[Skill::TYPE_COUNT] = {0.f, 0.f, 0.f, 0.4f, 1.0f, 3.0f, 0.2f,
                                                             0.4f, 0.1f, 2.0f, 1.5f, 1.0f, 0.f};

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
