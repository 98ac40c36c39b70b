#include "catalogue/HandGun.h"

#include "battle/Bullet.h"
#include "core/IntLimits.h"
#include "core/Util.h"
#include "engine/action/MoveBy.h"

int HandGun::getBulletDamage() {
    const int half = getAttackPower() / 2;
    return IntLimits::truncateToInt(static_cast<float>(half) * BULLET_FACTOR);
}

void HandGun::fire(const char* frameEvent) {
    Bullet* bullet = Bullet::create(Bullet::Hand_Gun_Bullet, this, nullptr);
    if (!bullet) return;
    bullet->setPosition(bullet->getBulletPosition(frameEvent));
    bullet->flyThenDismiss(engine::MoveBy::create(bullet->m_fFlyTime, bullet->m_flyVector));
    bullet->logLaunch(getWeaponTag().c_str());
    if (bullet->isInBattle()) Util::playSound(FIRE_SOUND, true);
}
