#include "catalogue/ShotGun.h"

namespace {
const std::vector<int> UI_STATES = {0, 1};
const std::vector<int> BATTLE_STATES = {10, 9, 11, 12};
const std::vector<const char*> BONES = {"gun1"};
} // namespace

ShotGun* ShotGun::create() { return engine::createAutoreleased<ShotGun>(); }

bool ShotGun::init() {
    if (!Weapon::init()) return false;
    m_fCoolDown = COOL_DOWN;
    return true;
}

int ShotGun::getBaseAttackPower() {
    return m_nIndex == SPECIAL_INDEX ? specialBaseAttackPower(SPECIAL_ATTACK_OFFSET) : Weapon::getBaseAttackPower();
}

int ShotGun::getBulletDamage() {
    return truncateToInt(static_cast<float>(getAttackPower()) * PELLET_HALF * PELLET_FACTOR);
}

void ShotGun::fire(const char* /*frameEvent*/) {}

std::map<int, int> ShotGun::additionSkill() { return bonusMap(BONUS_SKILLS, SKILL_BONUS, m_nIndex); }

void ShotGun::setWeaponArmatureInUI(Hero* hero, bool change) { setWeaponArmature(hero, UI_STATES, BONES, change); }

void ShotGun::setWeaponArmatureInBattle(Hero* hero, bool change) {
    setWeaponArmature(hero, BATTLE_STATES, BONES, change);
}
