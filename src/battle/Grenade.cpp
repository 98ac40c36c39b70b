/*
 * Puts a thrown grenade on the battle layer and into its grenade list, then lets its landing run
 * one check of the monsters around it. Both land() and dismiss() take effect once, and a landing
 * after dismiss() does nothing.
 */
#include "battle/Grenade.h"

#include "battle/BattleLayer.h"
#include "core/IntLimits.h"
#include "core/Player.h"

#include <cstdint>

Grenade* Grenade::create(const char* spriteFrame) {
    return createThrown<Grenade>(spriteFrame);
}

int Grenade::getDamage(int stage) {
    // The 64-bit sum keeps a huge stage from overflowing before the clamp; stage 10 gives 2 * 143
    // = 286.
    return IntLimits::clampToInt(2 * (7 * static_cast<int64_t>(stage) + 73));
}

void Grenade::initBullet() {
    m_bExplosive = true;
    m_ptrBattleLayer->addChild(this, TOP_Z_ORDER);
    m_ptrBattleLayer->addGrenade(this);
    m_eBulletType = Grenade_Bullet;
    m_bFloatUp = false;
    m_nHitBackDistance = HIT_BACK;
    m_explodeHalfSize = {EXPLODE_HALF_WIDTH, EXPLODE_HALF_HEIGHT};
    m_nDamage = getDamage(Player::getInstance()->Stage());
}

engine::Point Grenade::getBulletPosition(const char* /*frameEvent*/) {
    return getPosition();
}

void Grenade::land() {
    if (m_bExploded || m_bDismissed) return;
    m_bExploded = m_bBursting = true;
    if (m_ptrBattleLayer) m_ptrBattleLayer->checkGrenadeAttackMonsters();
    m_bBursting = false;
}

void Grenade::dismiss() {
    if (m_bDismissed) return;
    m_bDismissed = true;
    if (m_ptrBattleLayer) m_ptrBattleLayer->removeGrenade(this);
    removeFromParentAndCleanup(true);
}
