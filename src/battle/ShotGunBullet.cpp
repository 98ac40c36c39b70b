#include "battle/ShotGunBullet.h"

void ShotGunBullet::initBullet() {
    m_fFlyTime = FLY_TIME;
    m_nRange = RANGE;
    m_nHitBackDistance = HIT_BACK;
    setScale(SCALE);
}

engine::Point ShotGunBullet::getBulletPosition(const char* /*frameEvent*/) {
    return {};
}
