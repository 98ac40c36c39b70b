#include "catalogue/ShotGun.h"

int ShotGun::getBulletDamage() {
    return truncateToInt(static_cast<float>(getAttackPower()) * PELLET_HALF * PELLET_FACTOR);
}

void ShotGun::fire(const char* /*frameEvent*/) {}
