#include "catalogue/HandGun.h"

int HandGun::getBulletDamage() {
    const int half = getAttackPower() / 2;
    return truncateToInt(static_cast<float>(half) * BULLET_FACTOR);
}

void HandGun::fire(const char* /*frameEvent*/) {}
