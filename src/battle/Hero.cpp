#include "battle/Hero.h"

#include "core/Player.h"
#include "engine/armature/Armature.h"

Hero* Hero::create() {
    return engine::createAutoreleased<Hero>();
}

bool Hero::init() {
    if (!Node::init()) return false;
    setProperty();
    return true;
}

Hero::~Hero() {
    Player* player = Player::getInstance();
    if (player->m_ptrHero == this) player->m_ptrHero = nullptr;
}

void Hero::setProperty() {
    Player* player = Player::getInstance();
    m_nHP = m_nMaxHP = player->m_hp.getValueByLv(HeroProperty::CURRENT_LEVEL);
    m_nMP = m_nMaxMP = player->m_mp.getValueByLv(HeroProperty::CURRENT_LEVEL);
    m_nStrength = player->m_strength.getValueByLv(HeroProperty::CURRENT_LEVEL);
    m_nCritical = player->m_critical.getValueByLv(HeroProperty::CURRENT_LEVEL);
}

engine::Armature* Hero::getArmature(int state) const {
    if (state < 0 || state >= ARMATURE_COUNT) return nullptr;
    return m_armatures[static_cast<size_t>(state)].get();
}

void Hero::setArmature(int state, engine::Armature* armature) {
    if (state < 0 || state >= ARMATURE_COUNT) return;
    auto& slot = m_armatures[static_cast<size_t>(state)];
    if (slot) slot->removeFromParent();
    slot.reset(armature);
    if (armature) addChild(armature);
}
