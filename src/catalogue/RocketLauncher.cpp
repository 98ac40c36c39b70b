#include "catalogue/RocketLauncher.h"

#include <cstdint>

namespace {
const std::vector<int> UI_STATES = {0, 1};
const std::vector<int> BATTLE_STATES = {10, 11, 12};
const std::vector<const char*> BONES = {"gun1"};
} // namespace

RocketLauncher* RocketLauncher::create() { return engine::createAutoreleased<RocketLauncher>(); }

bool RocketLauncher::init() {
    if (!Weapon::init()) return false;
    m_fCoolDown = COOL_DOWN;
    return true;
}

int RocketLauncher::getBaseAttackPower() {
    return m_nIndex == SPECIAL_INDEX ? specialBaseAttackPower(SPECIAL_ATTACK_OFFSET) : Weapon::getBaseAttackPower();
}

// The percentages are taken in 64 bits: the attack power of a far-out stage times 70 is past int.
int RocketLauncher::getBulletDamage() {
    const int64_t share = static_cast<int64_t>(getAttackPower()) * BULLET_SHARE_PERCENT / 100;
    return truncateToInt(static_cast<float>(share) * BULLET_FACTOR);
}

int RocketLauncher::getExplodeDamage() {
    const int64_t share = static_cast<int64_t>(getAttackPower()) * EXPLOSION_SHARE_PERCENT / 100;
    return static_cast<int>(share * 2 / 3);
}

void RocketLauncher::fire(const char* /*frameEvent*/) {}

engine::Vec2 RocketLauncher::getTargetPosition(const engine::Vec2& /*from*/) { return engine::Vec2(); }

std::map<int, int> RocketLauncher::additionSkill() { return bonusMap(BONUS_SKILLS, SKILL_BONUS, m_nIndex); }

void RocketLauncher::setWeaponArmatureInUI(Hero* hero, bool change) {
    setWeaponArmature(hero, UI_STATES, BONES, change);
}

void RocketLauncher::setWeaponArmatureInBattle(Hero* hero, bool change) {
    setWeaponArmature(hero, BATTLE_STATES, BONES, change);
}
