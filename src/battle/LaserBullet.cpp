/*
 * Shows a laser beam as an armature on the battle layer and ties the bullet's life to one run of
 * its animation. initBullet creates the armature, hooks its movement callback, mirrors and anchors
 * it for the firing side, places it through getBulletPosition and starts it last. The starting
 * point comes from a bone of the hero's firing armature, or from fixed offsets to the monster.
 * When the animation completes, animationEvent takes the armature off the layer and dismisses the
 * bullet.
 */
#include "battle/LaserBullet.h"

#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "battle/Monster.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "engine/armature/Armature.h"

#include <cstring>

LaserBullet::LaserBullet(LaserType type, Monster* monster) : m_eLaserType(type), m_ptrMonster(monster) {}

Monster* LaserBullet::getMonster() const {
    return m_ptrMonster.get();
}

namespace {

bool isPowerCannon(const Weapon* weapon) {
    // The index is compared with a Skill value, so the weapon type has to be Skill_Weapon for the
    // match to mean anything.
    return weapon && weapon->getWeaponType() == Weapon::Skill_Weapon &&
           weapon->getIndex() == Skill::Power_Cannon;
}

} // namespace

int LaserBullet::getLaserDirection() const {
    if (m_ptrHero && isPowerCannon(m_ptrWeapon)) return m_ptrHero->m_nPowerCannonDirection;
    return getHeroDirection();
}

void LaserBullet::initBullet() {
    m_ptrArmature = engine::Armature::create(ARMATURE_NAME);
    m_ptrArmature->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    // The beam may outlive its bullet (the battle dismissed it): it then only takes itself away.
    m_ptrArmature->setMovementEventCallback(
        [self = engine::WeakRef<LaserBullet>(this)](
            engine::Armature* armature, engine::MovementEventType type, const std::string& movement) {
            if (LaserBullet* bullet = self.get())
                bullet->animationEvent(armature, type, movement);
            else if (type == engine::MovementEventType::Complete && armature)
                armature->removeFromParentAndCleanup(true);
        });
    if (m_ptrBattleLayer) m_ptrBattleLayer->addChild(m_ptrArmature.get(), TOP_Z_ORDER);

    if (m_eLaserType == Hero_Laser) {
        if (getLaserDirection() != 1) m_ptrArmature->setScaleX(-1.f);
        m_ptrArmature->setAnchorPoint({1.f, 0.f});
        m_ptrArmature->setPosition(getBulletPosition(nullptr));
    } else {
        Monster* monster = getMonster();
        // A monster that is already gone counts as facing right, which keeps the lines below from
        // reading a null; getBulletPosition then gives a default point.
        const bool facingRight = !monster || monster->isFacingRight();
        m_ptrArmature->setAnchorPoint(facingRight ? engine::Vec2{0.f, 0.5f} : engine::Vec2{1.f, 0.5f});
        if (!facingRight) m_ptrArmature->setScaleX(-1.f);
        m_ptrArmature->setPosition(getBulletPosition("LaserArmature"));
    }
    m_ptrArmature->playByIndex(0);
}

// For a monster at (400, 100) the result is (450, 180) facing right and (175, 180) facing left. A
// hero beam without hero, weapon, armature or bone gives a default point.
engine::Point LaserBullet::getBulletPosition(const char* frameEvent) {
    if (m_eLaserType == Monster_Laser) {
        Monster* monster = getMonster();
        if (!monster || !frameEvent || std::strcmp(frameEvent, "LaserArmature") != 0) return {};
        const engine::Point p = monster->getPosition();
        return {p.x + (monster->isFacingRight() ? MONSTER_EYE_AHEAD_RIGHT : MONSTER_EYE_AHEAD_LEFT),
                p.y + MONSTER_EYE_HEIGHT};
    }
    if (!m_ptrHero || !m_ptrWeapon) return {};
    const float sign = getLaserDirection() == 1 ? 1.f : -1.f;
    engine::Armature* armature = nullptr;
    const char* boneName = nullptr;
    if (isPowerCannon(m_ptrWeapon)) {
        armature = m_ptrHero->getArmature(Hero::ARMATURE_CANNON);
        boneName = "2";
    } else if (m_ptrWeapon->getIndex() == Skill::Laser_Cannon) {
        armature = m_ptrHero->getArmature(Hero::ARMATURE_GUN_SKILL);
        boneName = "gun";
    }
    engine::Bone* bone = armature ? armature->getBone(boneName) : nullptr;
    if (!bone) return {};
    const engine::Point p = getKeyBonePosition(bone);
    const engine::Size size = bone->getDisplaySize();
    // With the bone at (300, 200), a display of 100 by 60 and direction 1, the power cannon gives
    // (400, 180) and the laser cannon (420, 134).
    if (isPowerCannon(m_ptrWeapon)) return {p.x + sign * size.width, p.y - size.height / 3.f};
    return {p.x + sign * 1.2f * size.width, p.y - 1.1f * size.height};
}

engine::Point LaserBullet::getKeyBonePosition(const engine::Bone* bone) const {
    if (!bone || !m_ptrBattleLayer) return {};
    return m_ptrBattleLayer->convertToNodeSpace(bone->getWorldPosition());
}

void LaserBullet::animationEvent(engine::Armature* armature, engine::MovementEventType type,
                                 const std::string& /*movementName*/) {
    if (type != engine::MovementEventType::Complete) return;
    if (armature) armature->removeFromParentAndCleanup(true);
    dismiss();
}
