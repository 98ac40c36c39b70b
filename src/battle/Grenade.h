// Grenade: the hero's thrown grenade.
#pragma once

#include "battle/Bullet.h"

class Grenade : public Bullet {
public:
    static constexpr int HIT_BACK = 30;
    static constexpr float EXPLODE_HALF_WIDTH = 300.f;
    static constexpr float EXPLODE_HALF_HEIGHT = 150.f;

    // A grenade of `spriteFrame` on the battle layer, in its grenade list. Needs a running battle
    // scene; none without one or when the frame is missing.
    static Grenade* create(const char* spriteFrame);
    // Damage of one grenade hit at `stage`: truncate(2 x (7 x stage + 73)).
    static int getDamage(int stage);

    void initBullet() override;
    // Its current position.
    engine::Point getBulletPosition(const char* frameEvent) override;
    // Leaves the grenade list and the scene.
    void dismiss() override;

    // Kept for the layout of the projectile; the grenade leaves through dismiss() instead.
    bool m_bExploded = false;

protected:
    Grenade() = default;
};
