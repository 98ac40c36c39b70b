#include "battle/RocketLauncherBullet.h"

void RocketLauncherBullet::initBullet() {
    m_nLaunchDirection = getHeroDirection();
    m_nHitBackDistance = HIT_BACK;
    m_bExplosive = true;
    m_explodeHalfSize = {static_cast<float>(getGunIndex()) * EXPLODE_HALF_WIDTH_PER_INDEX + EXPLODE_HALF_WIDTH,
                         EXPLODE_HALF_HEIGHT};
    m_fFlyTime = FLY_TIME;
    m_nRange = RANGE;
}

engine::Point RocketLauncherBullet::getBulletPosition(const char* /*frameEvent*/) {
    return {};
}

void RocketLauncherBullet::update(float /*dt*/) {}

void RocketLauncherBullet::setBulletPosition(const engine::Point& position) {
    setPosition(position);
    m_lastPosition = position;
}
