#include "catalogue/RocketLauncher.h"

#include "core/IntLimits.h"

#include <cstdint>

// The percentages are taken in 64 bits: the attack power of a far-out stage times 70 is past int.
int RocketLauncher::getBulletDamage() {
    const int64_t share = static_cast<int64_t>(getAttackPower()) * BULLET_SHARE_PERCENT / 100;
    return IntLimits::truncateToInt(static_cast<float>(share) * BULLET_FACTOR);
}

int RocketLauncher::getExplodeDamage() {
    const int64_t share = static_cast<int64_t>(getAttackPower()) * EXPLOSION_SHARE_PERCENT / 100;
    return static_cast<int>(share * 2 / 3);
}
