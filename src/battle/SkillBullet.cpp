#include "battle/SkillBullet.h"

bool SkillBullet::s_bFlameGunFirstTimeGetPosition = true;

void SkillBullet::resetStatics() {
    s_bFlameGunFirstTimeGetPosition = true;
}

void SkillBullet::initBullet() {}

engine::Point SkillBullet::getBulletPosition(const char* /*frameEvent*/) {
    return {};
}

engine::Point SkillBullet::getBulletPosition4IceGun4AntiTank() const {
    return {};
}

engine::Point SkillBullet::getBulletPosition4FlameGun4BlackHole() {
    return {};
}

engine::Point SkillBullet::getBulletPosition4BBQ() const {
    return {};
}

engine::Size SkillBullet::getBulletSize4FlameGun4BlackHole() const {
    return {};
}

engine::Size SkillBullet::getBulletSize4BBQ() const {
    return {};
}
