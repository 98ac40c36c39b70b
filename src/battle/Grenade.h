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
    // The grenade touched the ground: it alone hits the monsters around it, through the battle
    // layer's grenade check (grenades still in the air, and ones that burst before, do not).
    // Once; nothing after dismiss().
    void land();
    // True only while its own landing's check runs.
    bool isBursting() const { return m_bBursting; }
    // Leaves the grenade list and the scene.
    void dismiss() override;

    // Set once the grenade has burst.
    bool m_bExploded = false;

private:
    bool m_bBursting = false;

protected:
    friend class Bullet;
    Grenade() = default;
};
