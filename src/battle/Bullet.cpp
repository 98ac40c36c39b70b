/*
 * Creates projectiles, places them in the battle or the main menu, and takes them out again.
 * Bullet::create picks the subclass and initWithType gives it a picture, its type, its weapon and
 * the battle pointers before running the subclass's initBullet. For a bullet with a weapon,
 * commonInitBullet then attaches it and works out damage and flight vector, using the range that
 * initBullet may have changed, so the two cannot be swapped. A projectile leaves through
 * dismiss(), either called directly or at the end of the flight that flyThenDismiss runs.
 */
#include "battle/Bullet.h"

#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/HandGunBullet.h"
#include "battle/Hero.h"
#include "battle/HeroArmatureUtil.h"
#include "battle/LaserBullet.h"
#include "battle/RocketLauncherBullet.h"
#include "battle/ShotGunBullet.h"
#include "battle/SkillBullet.h"
#include "catalogue/Weapon.h"
#include "core/BattleLog.h"
#include "core/Player.h"
#include "engine/action/CallFunc.h"
#include "engine/action/Sequence.h"
#include "engine/armature/Armature.h"
#include "engine/resource/SpriteFrameCache.h"

Bullet* Bullet::create(BulletType type, Weapon* weapon, Monster* monster) {
    Bullet* bullet = nullptr;
    switch (type) {
    case Hand_Gun_Bullet:
        bullet = new HandGunBullet();
        break;
    case Shot_Gun_Bullet:
        bullet = new ShotGunBullet();
        break;
    case Rocket_Launcher_Bullet:
        bullet = new RocketLauncherBullet();
        break;
    case Laser_Bullet:
        bullet = new LaserBullet(weapon ? LaserBullet::Hero_Laser : LaserBullet::Monster_Laser, monster);
        break;
    case Machine_Gun_Bullet:
    case Ice_Gun_Bullet:
    case Anti_Tank_Bullet:
    case Flame_Gun_Bullet:
    case BBQ_Bullet:
    case Atom_Bomb_Bullet:
    case Black_Hole_Bullet:
        bullet = new SkillBullet();
        break;
    default:
        return nullptr;
    }
    // The bullet is not in the autorelease pool yet, so a failed init has to delete it here. After
    // autorelease() a delete would free it twice.
    if (!bullet->initWithType(type, weapon)) {
        delete bullet;
        return nullptr;
    }
    bullet->autorelease();
    // Without a weapon no damage or flight vector is worked out here. A laser beam still goes onto
    // the battle layer, but other kinds come back without a parent, and the caller has to attach
    // or retain them before the autorelease pool lets go of them.
    if (weapon) {
        bullet->commonInitBullet();
    } else if (type == Laser_Bullet && bullet->m_ptrBattleLayer) {
        bullet->m_ptrBattleLayer->addChild(bullet, TOP_Z_ORDER);
    }
    return bullet;
}

const char* Bullet::getSpriteFrameName(BulletType type) {
    switch (type) {
    case Hand_Gun_Bullet:
        return "HandGunBullet.png";
    case Shot_Gun_Bullet:
        return "ShotGunBullet.png";
    case Rocket_Launcher_Bullet:
        return "RocketLauncherBullet.png";
    case Machine_Gun_Bullet:
        return "MachineGunBullet.png";
    case Ice_Gun_Bullet:
        return "IceBullet.png";
    case Anti_Tank_Bullet:
        return "AntiTankBullet.png";
    case Atom_Bomb_Bullet:
        return "AtomBullet.png";
    default:
        return nullptr;
    }
}

// A null name stands for a kind without a picture and gives an empty sprite. A name the cache does
// not know gives false, which makes the factories return null.
bool Bullet::initWithFrameName(const char* frameName) {
    if (!frameName) return init();
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    return frame && initWithSpriteFrame(frame);
}

void Bullet::takeBattle() {
    BattleField* field = BattleField::s_ptrBattleField;
    m_ptrBattleLayer = field ? field->m_ptrBattleLayer : nullptr;
    m_ptrHero = Player::getInstance()->m_ptrHero;
}

bool Bullet::initWithType(BulletType type, Weapon* weapon) {
    if (!initWithFrameName(getSpriteFrameName(type))) return false;
    m_eBulletType = type;
    m_ptrWeapon = weapon;
    // Runs before initBullet() so that an override can already read the battle layer and the hero.
    takeBattle();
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
    const int heroZ = m_ptrHero ? m_ptrHero->getLocalZOrder() : 0;
    if (isInMainMenu()) {
        m_ptrHero->getParent()->addChild(this, heroZ - 1);
        // The menu's list of preview shots, which a change of tab hides.
        HeroArmatureUtil::addPreviewBullet(this);
    } else if (m_ptrBattleLayer) {
        m_ptrBattleLayer->addChild(this, heroZ - 1);
        // The first three kinds are shown but not put in the layer's bullet list here. Flame and
        // black hole are listed but keep the flip and anchor they came with.
        switch (m_eBulletType) {
        case BBQ_Bullet:
        case Atom_Bomb_Bullet:
        case Laser_Bullet:
            break;
        case Flame_Gun_Bullet:
        case Black_Hole_Bullet:
            m_ptrBattleLayer->addBullet(this);
            break;
        default:
            m_ptrBattleLayer->addBullet(this);
            // The picture points right: flip it and hold it by its far corner when flying left.
            setFlippedX(direction != 1);
            setAnchorPoint(direction == 1 ? engine::Vec2{0.f, 0.f} : engine::Vec2{1.f, 0.f});
            break;
        }
    }
    if (isGun()) {
        // The multiplication has to come first: a gun damage of 100 gives 200 / 3, stored as 66,
        // while 2 / 3 in integers would be 0.
        m_nDamage = m_ptrWeapon->getBulletDamage() * GUN_SHARE_NUMERATOR / GUN_SHARE_DENOMINATOR;
        // A gun of index 3 with the default range of 400 gets 3 * 10 + 400 = 430, which becomes
        // -430 below when the hero faces left.
        m_flyVector.x = static_cast<float>(getGunIndex() * RANGE_PER_GUN_INDEX + m_nRange);
    } else {
        m_nDamage = m_ptrWeapon ? m_ptrWeapon->getBulletDamage() : 0;
        m_flyVector.x = static_cast<float>(m_nRange);
    }
    if (direction != 1) m_flyVector.x = -m_flyVector.x;
    m_flyVector.y = 0.f;
}

bool Bullet::isInMainMenu() const {
    // A battle always has its layer; outside one the hero can only stand in the menu's preview.
    return !m_ptrBattleLayer && m_ptrHero && m_ptrHero->getParent();
}

engine::Node* Bullet::getHomeLayer() const {
    if (m_ptrBattleLayer) return m_ptrBattleLayer;
    return isInMainMenu() ? m_ptrHero->getParent() : nullptr;
}

int Bullet::getHeroDirection() const {
    return m_ptrHero ? m_ptrHero->getDirection() : 1;
}

float Bullet::facingSign() const {
    return getHeroDirection() == 1 ? 1.f : -1.f;
}

// The two output arguments are written only on success, so a caller has to check the result before
// using them.
bool Bullet::findHeroBone(int armatureState, const char* boneName, engine::Point& position,
                          engine::Size& displaySize) const {
    if (!m_ptrHero || !boneName) return false;
    engine::Armature* armature = m_ptrHero->getArmature(armatureState);
    engine::Bone* bone = armature ? armature->getBone(boneName) : nullptr;
    engine::Node* home = getHomeLayer();
    if (!bone || !home) return false;
    position = home->convertToNodeSpace(bone->getWorldPosition());
    displaySize = bone->getDisplaySize();
    return true;
}

void Bullet::dismiss() {
    if (m_bDismissed) return;
    m_bDismissed = true;
    // The battle layer's lists may hold the last pointer that the scene is about to drop.
    if (m_ptrBattleLayer) m_ptrBattleLayer->removeBullet(this);
    // Has to stay the last step: the parent may hold the last reference, so this object can be
    // gone when the call returns.
    removeFromParentAndCleanup(true);
}

void Bullet::flyThenDismiss(engine::FiniteTimeAction* flight) {
    // The callback holds a plain pointer to the bullet. The action runs on that same bullet and
    // dismiss() stops its actions, so a bullet that leaves early after a hit is not called back
    // later.
    runAction(engine::Sequence::create(flight, engine::CallFunc::create([this] { dismiss(); })));
}

void Bullet::logLaunch(const char* source) const {
    if (!isInBattle()) return;
    BATTLE_LOG("launch", {{"bullet", static_cast<int>(m_eBulletType)},
                          {"by", source},
                          {"damage", m_nDamage},
                          {"x", getPositionX()},
                          {"y", getPositionY()}});
}
