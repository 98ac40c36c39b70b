#include "battle/SkillWeapon.h"

#include "battle/Hero.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/WeaponInterface.h"
#include "core/IntLimits.h"
#include "core/Player.h"

#include <cstring>

int SkillWeapon::s_nMachineGunShots = 0;
engine::Point SkillWeapon::s_machineGunAnchor;

void SkillWeapon::resetStatics() {
    s_nMachineGunShots = 0;
    s_machineGunAnchor = {};
}

SkillWeapon* SkillWeapon::create() {
    return engine::createAutoreleased<SkillWeapon>();
}

bool SkillWeapon::init() {
    return Weapon::init();
}

int SkillWeapon::getUsingSkillFinalLevel() {
    const int level = m_ptrSkill ? m_ptrSkill->getLevel() : 0;
    Hero* hero = Player::getInstance()->m_ptrHero;
    auto* gun = hero ? dynamic_cast<WeaponInterface*>(hero->m_ptrWeapon) : nullptr;
    const int bonus = (m_ptrSkill && gun) ? m_ptrSkill->applyWeaponAdditionalSkill(gun) : 0;
    return level + bonus;
}

int SkillWeapon::getBulletDamage() {
    Hero* hero = Player::getInstance()->m_ptrHero;
    Weapon* gun = hero ? hero->m_ptrWeapon : nullptr;
    const int attack = gun ? gun->getAttackPower() : 0;
    const int type = m_nIndex;
    if (type < Skill::Gatling_Gun || type > Skill::Power_Cannon) return attack;
    const float level = static_cast<float>(getUsingSkillFinalLevel() + m_nLevelOffset - 1);
    const float factor = level * PER_LEVEL_FACTOR[type] + BASE_FACTOR[type];
    return IntLimits::truncateToInt(static_cast<float>(attack) * factor);
}

int SkillWeapon::getExplodeDamage() {
    const int damage = getBulletDamage();
    return m_nIndex == Skill::Anti_Tank ? damage / 2 : damage;
}

void SkillWeapon::fire(const char* frameEvent) {
    const std::string event = frameEvent ? frameEvent : "";
    const auto contains = [&event](const char* text) { return event.find(text) != std::string::npos; };
    const Skill::SkillType type = getSkillType();
    if (contains("machine_gun") && type == Skill::Gatling_Gun) {
        if (event == "machine_gun_fire_start") s_nMachineGunShots = 0;
        machineGunFire(++s_nMachineGunShots, event);
    } else if (contains("machine_gun") && type == Skill::Flame_Gun) {
        flameGunFire();
    } else if (contains("machine_gun") && type == Skill::Black_Hole) {
        blackHoleGunFire();
    } else if (contains("one_shot_gun") && type == Skill::Ice_Bullet) {
        iceGunFire();
    } else if (contains("one_shot_gun") && type == Skill::Anti_Tank) {
        antiTankFire();
    } else if ((contains("one_shot_gun") && type == Skill::Laser_Cannon) ||
               (contains("cannon_fire") && type == Skill::Power_Cannon)) {
        LaserFire(type);
    } else if (event == "BBQ_fire") {
        BBQFire();
    }
}

void SkillWeapon::machineGunFire(int /*shotNumber*/, const std::string& /*frameEvent*/) {}
engine::Point SkillWeapon::getBulletPosition4MachineGun() { return {}; }
void SkillWeapon::iceGunFire() {}
void SkillWeapon::antiTankFire() {}
void SkillWeapon::flameGunFire() {}
void SkillWeapon::resetFlameGunPosition(float /*scaleX*/) {}
void SkillWeapon::blackHoleGunFire() {}
void SkillWeapon::BBQFire() {}
void SkillWeapon::BBQKick() {}
void SkillWeapon::LaserFire(Skill::SkillType /*type*/) {}
void SkillWeapon::atomBombFire() {}
void SkillWeapon::atomBombFirePreview() {}
void SkillWeapon::atomBombExplode(engine::Node* /*mainMenu*/, Bullet* /*bullet*/) {}
void SkillWeapon::addAtomBombTrail(Bullet* /*bullet*/) {}
Bullet* SkillWeapon::findBullet() { return nullptr; }
void SkillWeapon::dismissBullet() {}
