#include "battle/HandGunBullet.h"

#include "battle/Hero.h"

#include <cstring>

void HandGunBullet::initBullet() {
    m_fFlyTime = FLY_TIME;
    m_nRange = RANGE;
    m_nHitBackDistance = HIT_BACK;
}

engine::Point HandGunBullet::getBulletPosition(const char* frameEvent) {
    struct Muzzle {
        const char* event;
        int state;
        const char* bone;
    };
    static constexpr Muzzle MUZZLES[] = {
        {"handgun1_fire", Hero::ARMATURE_SHOOT, "TEXIAO"},
        {"handgun2_fire", Hero::ARMATURE_SHOOT, "texiao1_1"},
        {"handgun1_run_fire", Hero::ARMATURE_RUN_SHOOT, "shouqiang1"},
        {"handgun2_run_fire", Hero::ARMATURE_RUN_SHOOT, "shouqiang2"},
    };
    if (!frameEvent) return {};
    for (const Muzzle& muzzle : MUZZLES) {
        if (std::strcmp(frameEvent, muzzle.event) != 0) continue;
        engine::Point p;
        engine::Size size;
        if (!findHeroBone(muzzle.state, muzzle.bone, p, size)) return {};
        // The bone sits in the middle of the muzzle flash; the bullet leaves from its front,
        // which the menu's smaller preview and the battle's figure place differently.
        if (isInMainMenu()) return {p.x + 0.5f * size.width, p.y - size.height / 2.28f};
        return {p.x + facingSign() * 0.25f * size.width, p.y - size.height / 1.89f};
    }
    return {};
}
