/*
 * Halves attack power in whole numbers, then adds a tenth: 25 gives 12, then 13.
 */
#include "catalogue/HandGun.h"

#include "core/IntLimits.h"

int HandGun::getBulletDamage() {
    const int half = getAttackPower() / 2;
    return IntLimits::truncateToInt(static_cast<float>(half) * BULLET_FACTOR);
}
