/*
 * A thrown projectile that initBullet enters into both the battle layer's children and its bomb
 * list, and that dismiss takes out of both.
 */
#include "battle/Bomb.h"

#include "battle/BattleLayer.h"
#include "battle/Monster.h"

Bomb* Bomb::create(const char* spriteFrame) {
    return createThrown<Bomb>(spriteFrame);
}

// Needs m_ptrBattleLayer set beforehand.
void Bomb::initBullet() {
    m_bCritical = false;
    m_bExplosive = true;
    m_ptrBattleLayer->addChild(this, TOP_Z_ORDER);
    m_ptrBattleLayer->addBomb(this);
}

engine::Point Bomb::getBulletPosition(const char* /*frameEvent*/) {
    return getPosition();
}

void Bomb::dismiss() {
    if (m_bDismissed) return;
    m_bDismissed = true;
    if (m_ptrBattleLayer) m_ptrBattleLayer->removeBomb(this);
    // Stays last, because the scene graph owns the bomb and letting go may destroy it.
    removeFromParentAndCleanup(true);
}

Monster* Bomb::getMonster() const {
    return m_ptrMonster.get();
}

void Bomb::setMonster(Monster* monster) {
    m_ptrMonster = monster;
}
