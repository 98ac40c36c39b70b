// ShotGunBullet: one pellet of a shot gun's three.
#pragma once

#include "battle/Bullet.h"

class ShotGunBullet : public Bullet {
public:
    static constexpr float FLY_TIME = 0.35f;
    static constexpr int RANGE = 400;
    static constexpr int HIT_BACK = 20;
    static constexpr float SCALE = 0.38f;

    void initBullet() override;
    // "not_handgun_fire": bone "sdq" of the standing or running shot pose.
    engine::Point getBulletPosition(const char* frameEvent) override;

protected:
    friend class Bullet;
    ShotGunBullet() = default;
};
