// HandGunBullet: the hand gun's straight bullet.
#pragma once

#include "battle/Bullet.h"

class HandGunBullet : public Bullet {
public:
    static constexpr float FLY_TIME = 0.35f;
    static constexpr int RANGE = 400;
    static constexpr int HIT_BACK = 15;

    void initBullet() override;
    // The muzzle of the pose that fired: "handgun1_fire", "handgun2_fire" (standing) and
    // "handgun1_run_fire", "handgun2_run_fire" (running), each with its own bone.
    engine::Point getBulletPosition(const char* frameEvent) override;

protected:
    friend class Bullet;
    HandGunBullet() = default;
};
