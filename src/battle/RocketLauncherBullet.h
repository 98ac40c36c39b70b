// RocketLauncherBullet: the rocket, with its flame trail, pointing along its path.
#pragma once

#include "battle/Bullet.h"

class RocketLauncherBullet : public Bullet {
public:
    static constexpr float FLY_TIME = 0.7f;
    static constexpr int RANGE_BONUS = 100; // a rocket flies 100 further than a bullet
    static constexpr int HIT_BACK = 30;
    static constexpr float EXPLODE_HALF_WIDTH = 150.f;
    static constexpr float EXPLODE_HALF_WIDTH_PER_INDEX = 5.f;
    static constexpr float EXPLODE_HALF_HEIGHT = 100.f;
    static constexpr const char* TRAIL_ANIMATION = "RocketLauncherTrail";
    static constexpr int TRAIL_FRAMES = 9;
    static constexpr float TRAIL_FRAME_DELAY = 0.042f;
    static constexpr float RADIANS_TO_DEGREES = 57.29578f;

    void initBullet() override;
    // "not_handgun_fire": bone "shoupaotexiao" of the standing shot pose.
    engine::Point getBulletPosition(const char* frameEvent) override;
    // Turns the rocket along the way it moved since the last frame.
    void update(float dt) override;

    // Position and the last position together, so the first frame does not turn the rocket.
    void setBulletPosition(const engine::Point& position);

    engine::Sprite* m_ptrTrail = nullptr; // child
    engine::Point m_lastPosition;
    int m_nLaunchDirection = 1; // the hero's direction at launch

protected:
    friend class Bullet;
    RocketLauncherBullet() = default;
};
