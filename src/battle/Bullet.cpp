#include "battle/Bullet.h"

#include "battle/Bomb.h"
#include "battle/Grenade.h"
#include "battle/HandGunBullet.h"
#include "battle/Hero.h"
#include "battle/LaserBullet.h"
#include "battle/RocketLauncherBullet.h"
#include "battle/ShotGunBullet.h"
#include "battle/SkillBullet.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "engine/armature/Armature.h"
#include "engine/resource/SpriteFrameCache.h"

Bullet* Bullet::create(BulletType type, Weapon* weapon, Monster* monster) {
    Bullet* bullet = nullptr;
    switch (type) {
    case Hand_Gun_Bullet: bullet = new HandGunBullet(); break;
    case Shot_Gun_Bullet: bullet = new ShotGunBullet(); break;
    case Rocket_Launcher_Bullet: bullet = new RocketLauncherBullet(); break;
    case Laser_Bullet:
        bullet = new LaserBullet(weapon ? LaserBullet::Hero_Laser : LaserBullet::Monster_Laser, monster);
        break;
    case Machine_Gun_Bullet:
    case Ice_Gun_Bullet:
    case Anti_Tank_Bullet:
    case Flame_Gun_Bullet:
    case BBQ_Bullet:
    case Atom_Bomb_Bullet:
    case Black_Hole_Bullet: bullet = new SkillBullet(); break;
    default: return nullptr;
    }
    if (!bullet->initWithType(type, weapon)) {
        delete bullet;
        return nullptr;
    }
    bullet->autorelease();
    if (weapon) bullet->commonInitBullet();
    return bullet;
}

const char* Bullet::getSpriteFrameName(BulletType type) {
    switch (type) {
    case Hand_Gun_Bullet: return "HandGunBullet.png";
    case Shot_Gun_Bullet: return "ShotGunBullet.png";
    case Rocket_Launcher_Bullet: return "RocketLauncherBullet.png";
    case Machine_Gun_Bullet: return "MachineGunBullet.png";
    case Ice_Gun_Bullet: return "IceBullet.png";
    case Anti_Tank_Bullet: return "AntiTankBullet.png";
    case Atom_Bomb_Bullet: return "AtomBullet.png";
    default: return nullptr;
    }
}

bool Bullet::initWithType(BulletType type, Weapon* weapon) {
    if (const char* frameName = getSpriteFrameName(type)) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
        if (!frame || !initWithSpriteFrame(frame)) return false;
    } else if (!init()) {
        return false;
    }
    m_eBulletType = type;
    m_ptrWeapon = weapon;
    m_ptrHero = Player::getInstance()->m_ptrHero;
    initBullet();
    return true;
}

bool Bullet::isGun() const {
    return m_ptrWeapon && m_ptrWeapon->getWeaponType() != Weapon::Skill_Weapon;
}

int Bullet::getGunIndex() const {
    return isGun() ? m_ptrWeapon->getIndex() : 1;
}

void Bullet::commonInitBullet() {
    const int direction = getHeroDirection();
    if (isGun()) {
        m_nDamage = m_ptrWeapon->getBulletDamage() * GUN_SHARE_NUMERATOR / GUN_SHARE_DENOMINATOR;
        m_flyVector.x = static_cast<float>(getGunIndex() * RANGE_PER_GUN_INDEX + m_nRange);
    } else {
        m_nDamage = m_ptrWeapon ? m_ptrWeapon->getBulletDamage() : 0;
        m_flyVector.x = static_cast<float>(m_nRange);
    }
    if (direction != 1) m_flyVector.x = -m_flyVector.x;
    m_flyVector.y = 0.f;
}

engine::Node* Bullet::getHomeLayer() const {
    return nullptr;
}

bool Bullet::isInMainMenu() const {
    return false;
}

int Bullet::getHeroDirection() const {
    return 1;
}

bool Bullet::findHeroBone(int armatureState, const char* boneName, engine::Point& position,
                          engine::Size& displaySize) const {
    if (!m_ptrHero) return false;
    engine::Armature* armature = m_ptrHero->getArmature(armatureState);
    if (!armature) return false;
    engine::Bone* bone = armature->getBone(boneName);
    engine::Node* home = getHomeLayer();
    if (!bone || !home) return false;
    position = home->convertToNodeSpace(bone->getWorldPosition());
    displaySize = bone->getDisplaySize();
    return true;
}

void Bullet::dismiss() {
    if (m_bDismissed) return;
    m_bDismissed = true;
    removeFromParentAndCleanup(true);
}
