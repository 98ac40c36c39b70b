/*
 * Gives each pellet 40 percent of the attack power, truncated to an int.
 */
#include "catalogue/ShotGun.h"

#include "core/IntLimits.h"


int ShotGun::getBulletDamage() {
    return IntLimits::truncateToInt(static_cast<float>(getAttackPower()) * PELLET_HALF * PELLET_FACTOR);
}
