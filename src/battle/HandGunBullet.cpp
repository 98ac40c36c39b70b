#include "battle/HandGunBullet.h"

void HandGunBullet::initBullet() {
    m_fFlyTime = FLY_TIME;
    m_nRange = RANGE;
    m_nHitBackDistance = HIT_BACK;
}

engine::Point HandGunBullet::getBulletPosition(const char* /*frameEvent*/) {
    return {};
}
