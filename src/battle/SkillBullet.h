// SkillBullet: the attack skills' projectiles (machine gun, ice, anti-tank, flame, BBQ, atom, black hole).
#pragma once

#include "battle/Bullet.h"

class SkillBullet : public Bullet {
public:
    // The first flame of a battle starts further forward than the later ones; the battle scene
    // sets this back when it is left.
    static bool s_bFlameGunFirstTimeGetPosition;
    static void resetStatics();

    // Flame start points move this far forward (first) or backward (later ones).
    static constexpr float FLAME_SHIFT = 50.f;
    // The invisible skill bullets take this share of their bone's display size.
    static constexpr float INVISIBLE_SIZE_SHARE = 0.8f;

    void initBullet() override;
    // Ice and anti-tank from the skill gun's muzzle, flame and black hole from theirs, the BBQ
    // from the BBQ pose; the machine gun and the atom bomb are placed by the skill weapon (zero
    // point here).
    engine::Point getBulletPosition(const char* frameEvent) override;

    engine::Point getBulletPosition4IceGun4AntiTank() const;
    engine::Point getBulletPosition4FlameGun4BlackHole();
    engine::Point getBulletPosition4BBQ() const;
    engine::Size getBulletSize4FlameGun4BlackHole() const;
    engine::Size getBulletSize4BBQ() const;

protected:
    friend class Bullet;
    SkillBullet() = default;
    // The hero's bone the flame ("penhuo") or the black hole ("heidong") comes out of.
    const char* effectBoneName() const;
};
