/*
 * Shows the joystick and turns its push into hero movement. The sprites go in before the stick,
 * because setJoystick measures them once to size it. After that update polls the stick each frame:
 * it moves the thumb, then makes the hero run, turn or stand according to his state, place and
 * weapon.
 */
#include "battle/SneakyJoystickSkinnedBase.h"

#include "battle/Hero.h"
#include "battle/SneakyJoystick.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "engine/backend/RenderDevice.h"
#include "engine/node/Sprite.h"

SneakyJoystickSkinnedBase* SneakyJoystickSkinnedBase::create() {
    return engine::createAutoreleased<SneakyJoystickSkinnedBase>();
}

bool SneakyJoystickSkinnedBase::init() {
    if (!Layer::init()) return false;
    m_ptrBackgroundSprite.reset();
    m_ptrThumbSprite.reset();
    m_ptrJoystick.reset();
    scheduleUpdate();
    return true;
}

void SneakyJoystickSkinnedBase::setBackgroundSprite(engine::Sprite* sprite) {
    // The old sprite leaves the layer while the slot still points to it; the reset then drops the
    // reference.
    if (m_ptrBackgroundSprite) m_ptrBackgroundSprite->removeFromParentAndCleanup(true);
    m_ptrBackgroundSprite.reset(sprite);
    if (!sprite) return;
    addChild(sprite, 0);
    setContentSize(sprite->getContentSize());
    sprite->setOpacity(BACKGROUND_OPACITY);
    sprite->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

void SneakyJoystickSkinnedBase::setThumbSprite(engine::Sprite* sprite) {
    if (m_ptrThumbSprite) m_ptrThumbSprite->removeFromParentAndCleanup(true);
    m_ptrThumbSprite.reset(sprite);
    if (!sprite) return;
    addChild(sprite, 1);
    sprite->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

void SneakyJoystickSkinnedBase::setJoystick(SneakyJoystick* joystick) {
    if (m_ptrJoystick) m_ptrJoystick->removeFromParentAndCleanup(true);
    m_ptrJoystick.reset(joystick);
    if (!joystick) return;
    addChild(joystick, 2);
    // Without a thumb the radius is 0; without a background the stick keeps the joystick radius it
    // had.
    joystick->setThumbRadius(m_ptrThumbSprite ? m_ptrThumbSprite->getBoundingBox().size.width / 2.f : 0.f);
    if (m_ptrBackgroundSprite)
        joystick->setJoystickRadius(m_ptrBackgroundSprite->getBoundingBox().size.width / 2.f);
}

void SneakyJoystickSkinnedBase::setContentSize(const engine::Size& size) {
    Layer::setContentSize(size);
    if (m_ptrBackgroundSprite) m_ptrBackgroundSprite->setContentSize(size);
}

void SneakyJoystickSkinnedBase::update(float dt) {
    if (!m_ptrJoystick) return;
    // Done before the hero checks, so the thumb follows the finger even when the hero cannot
    // respond.
    if (m_ptrThumbSprite) m_ptrThumbSprite->setPosition(m_ptrJoystick->getStickPosition());
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (!hero) return;
    const bool moveable = hero->isUsingMoveableSkill();
    // A state without response blocks control, except during a skill that lets the hero move.
    if (hero->isInNoResponseState() && !(hero->isUsingSkill() && moveable)) return;
    if (hero->m_eState == Hero::ARMATURE_THROW_GRENADE || hero->m_bFrozen) return;

    const engine::Vec2 direction = m_ptrJoystick->getVelocity() * DIRECTION_SCALE;
    if (direction.x == 0.f && direction.y == 0.f) {
        hero->m_bJoystickActive = false;
        // Letting go ends a run; other states, such as shooting, go on.
        if (hero->m_eState == Hero::ARMATURE_RUN) hero->setHeroState(Hero::ARMATURE_STAND);
        return;
    }
    hero->m_bJoystickActive = true;
    const engine::Vec2& at = hero->getPosition();
    const bool onField =
        at.y >= Hero::MIN_Y && at.y <= Hero::MAX_Y && at.x >= Hero::MIN_X && at.x <= Hero::MAX_X;
    // A push straight along one axis only turns the hero: running needs both components.
    if (!onField || direction.x == 0.f || direction.y == 0.f) {
        if (!moveable) hero->setRunDirection(direction);
        return;
    }
    // Such a skill moves the hero without setting his run direction.
    if (moveable) {
        hero->Run(direction, dt);
        return;
    }
    const int kind = hero->m_ptrWeapon ? hero->m_ptrWeapon->getWeaponType() : Weapon::Hand_Gun;
    // The order of the weapon types matters: those before Rocket_Launcher let the hero run while
    // firing, and having no weapon counts as Hand_Gun.
    if (kind < Weapon::Rocket_Launcher) {
        if (hero->m_eState == Hero::ARMATURE_SHOOT) {
            hero->m_bCanShoot = true;
            hero->m_bRunShootTurnPending = true;
        }
    } else if (hero->m_eState == Hero::ARMATURE_SHOOT && !hero->runAnyWayDuringShoot()) {
        // A heavy gun keeps the hero standing while it fires; he only turns.
        hero->setRunDirection(direction);
        return;
    }
    // Reached with a light gun, or with a heavy one that is not firing or may run while firing.
    hero->Run(direction, dt);
    hero->setRunDirection(direction);
}
