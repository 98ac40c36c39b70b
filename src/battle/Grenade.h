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
    // The grenade touched the ground: it alone hits the monsters around it (grenades still in
    // the air wait for their own landing). Once; nothing after dismiss().
    void land();
    bool isLanded() const { return m_bExploded; }
    // Leaves the grenade list and the scene.
    void dismiss() override;

    // Set when the grenade lands; the battle layer's grenade check hits only landed grenades.
    bool m_bExploded = false;

protected:
    Grenade() = default;
};
