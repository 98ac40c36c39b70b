#include "battle/ShotGunBullet.h"

#include "battle/Hero.h"

#include <cstring>

void ShotGunBullet::initBullet() {
    m_fFlyTime = FLY_TIME;
    m_nRange = RANGE;
    m_nHitBackDistance = HIT_BACK;
    setScale(SCALE);
}

engine::Point ShotGunBullet::getBulletPosition(const char* frameEvent) {
    if (!frameEvent || std::strcmp(frameEvent, "not_handgun_fire") != 0 || !m_ptrHero) return {};
    const int state = m_ptrHero->getHeroState();
    if (state != Hero::ARMATURE_SHOOT && state != Hero::ARMATURE_RUN_SHOOT) return {};
    engine::Point p;
    engine::Size size;
    if (!findHeroBone(state, "sdq", p, size)) return {};
    // The pellets leave from behind the barrel's end: the picture is held by its far corner.
    return {p.x - facingSign() * 45.f, p.y - 5.f};
}
