#include "catalogue/ShotGun.h"

#include "battle/Bullet.h"
#include "core/IntLimits.h"
#include "core/Util.h"
#include "engine/action/MoveTo.h"

#include <cmath>

int ShotGun::getBulletDamage() {
    return IntLimits::truncateToInt(static_cast<float>(getAttackPower()) * PELLET_HALF * PELLET_FACTOR);
}

void ShotGun::fire(const char* frameEvent) {
    bool inBattle = false;
    for (float degrees : PELLET_ANGLES) {
        Bullet* pellet = Bullet::create(Bullet::Shot_Gun_Bullet, this, nullptr);
        if (!pellet) return;
        inBattle = pellet->isInBattle();
        const engine::Point start = pellet->getBulletPosition(frameEvent);
        pellet->setPosition(start);
        // The fan: each pellet's straight flight turned about the muzzle.
        const float radians = degrees * DEGREES_TO_RADIANS;
        const engine::Vec2 v = pellet->m_flyVector;
        const engine::Vec2 turned{v.x * std::cos(radians) - v.y * std::sin(radians),
                                  v.x * std::sin(radians) + v.y * std::cos(radians)};
        const engine::Point end = start + turned;
        pellet->m_flyVector = end - start;
        pellet->flyThenDismiss(engine::MoveTo::create(pellet->m_fFlyTime, end));
        pellet->logLaunch(getWeaponTag().c_str());
    }
    if (inBattle) Util::playSound(FIRE_SOUND, true);
}
