#include "catalogue/HandGun.h"

namespace {
const std::vector<int> UI_STATES = {0, 1};
const std::vector<int> BATTLE_STATES = {9, 10, 11, 12};
const std::vector<const char*> BONES = {"gun2", "gun3"};
} // namespace

HandGun* HandGun::create() { return engine::createAutoreleased<HandGun>(); }

bool HandGun::init() {
    if (!Weapon::init()) return false;
    m_fCoolDown = COOL_DOWN;
    return true;
}

int HandGun::getBaseAttackPower() {
    return m_nIndex == SPECIAL_INDEX ? specialBaseAttackPower(SPECIAL_ATTACK_OFFSET) : Weapon::getBaseAttackPower();
}

int HandGun::getBulletDamage() {
    const int half = getAttackPower() / 2;
    return truncateToInt(static_cast<float>(half) * BULLET_FACTOR);
}

void HandGun::fire(const char* /*frameEvent*/) {}

std::map<int, int> HandGun::additionSkill() { return bonusMap(BONUS_SKILLS, SKILL_BONUS, m_nIndex); }

void HandGun::setWeaponArmatureInUI(Hero* hero, bool change) { setWeaponArmature(hero, UI_STATES, BONES, change); }

void HandGun::setWeaponArmatureInBattle(Hero* hero, bool change) {
    setWeaponArmature(hero, BATTLE_STATES, BONES, change);
}
