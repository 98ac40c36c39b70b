#include "battle/LaserBullet.h"

#include "engine/armature/Armature.h"

LaserBullet::LaserBullet(LaserType type, Monster* monster) : m_eLaserType(type), m_ptrMonster(monster) {}

LaserBullet::~LaserBullet() {
    if (m_ptrArmature) m_ptrArmature->release();
}

void LaserBullet::initBullet() {}

engine::Point LaserBullet::getBulletPosition(const char* /*frameEvent*/) {
    return {};
}

engine::Point LaserBullet::getKeyBonePosition(const char* /*boneName*/) const {
    return {};
}

void LaserBullet::animationEvent(engine::Armature* /*armature*/, engine::MovementEventType /*type*/,
                                 const std::string& /*movementName*/) {}

void LaserBullet::dismiss() {
    Bullet::dismiss();
}

Monster* LaserBullet::getMonster() const {
    return m_ptrMonster;
}
