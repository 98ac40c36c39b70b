#include "battle/SneakyJoystickSkinnedBase.h"

#include "battle/SneakyJoystick.h"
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
    joystick->setThumbRadius(m_ptrThumbSprite ? m_ptrThumbSprite->getBoundingBox().size.width / 2.f : 0.f);
    if (m_ptrBackgroundSprite) joystick->setJoystickRadius(m_ptrBackgroundSprite->getBoundingBox().size.width / 2.f);
}

void SneakyJoystickSkinnedBase::setContentSize(const engine::Size& size) {
    Layer::setContentSize(size);
    if (m_ptrBackgroundSprite) m_ptrBackgroundSprite->setContentSize(size);
}

void SneakyJoystickSkinnedBase::update(float) {
    if (m_ptrJoystick && m_ptrThumbSprite) m_ptrThumbSprite->setPosition(m_ptrJoystick->getStickPosition());
}
