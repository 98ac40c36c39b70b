#include "battle/Bomb.h"

Bomb* Bomb::create(const char* /*spriteFrame*/) {
    return nullptr;
}

void Bomb::initBullet() {
    m_bCritical = false;
    m_bExplosive = true;
}

engine::Point Bomb::getBulletPosition(const char* /*frameEvent*/) {
    return getPosition();
}

void Bomb::dismiss() {
    Bullet::dismiss();
}

Monster* Bomb::getMonster() const {
    return m_ptrMonster;
}

void Bomb::setMonster(Monster* monster) {
    m_ptrMonster = monster;
}
