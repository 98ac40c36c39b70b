/*
 * Sets up the skill projectiles and works out where they start and how large the bone-sized ones
 * are. initBullet() copies a row of one table into the flight fields and adds blast or pull sizes
 * where the type needs them. The position and size getters read bones of the hero's skill poses
 * through findHeroBone() and give zero when it finds none. The flame's start also depends on a
 * static flag shared between bullets, so there the number of calls matters.
 */
#include "battle/SkillBullet.h"

#include "battle/Hero.h"
#include "battle/SkillWeapon.h"
#include "core/GameStatics.h"

bool SkillBullet::s_bFlameGunFirstTimeGetPosition = true;

void SkillBullet::resetStatics() {
    s_bFlameGunFirstTimeGetPosition = true;
}

static const GameStatics::Registration s_statics("SkillBullet", &SkillBullet::resetStatics);

namespace {

// Rows stand in the order of the bullet types, since the index is the distance from
// Machine_Gun_Bullet: type 3 reads the first row, type 9 the seventh.
struct SkillBulletKind {
    float flyTime;
    int range;
    int hitBack;
    float scale;
};

// Machine gun, ice, anti-tank, flame, BBQ, atom bomb, black hole (types 3 to 9).
constexpr SkillBulletKind KINDS[] = {
    {0.5f, 500, 5, 1.f}, {0.5f, 500, 50, 0.7f}, {0.5f, 500, 100, 0.6f}, {0.5f, 400, 10, 1.f},
    {0.5f, 400, 5, 1.f}, {0.8f, 600, 100, 1.f}, {2.0f, 400, 30, 1.f},
};

} // namespace

void SkillBullet::initBullet() {
    // Keeps the index inside the table; a type outside it leaves the bullet's fields untouched.
    if (m_eBulletType < Machine_Gun_Bullet || m_eBulletType > Black_Hole_Bullet) return;
    const SkillBulletKind& kind = KINDS[m_eBulletType - Machine_Gun_Bullet];
    m_fFlyTime = kind.flyTime;
    m_nRange = kind.range;
    m_nHitBackDistance = kind.hitBack;
    if (kind.scale != 1.f) setScale(kind.scale);
    switch (m_eBulletType) {
    case Anti_Tank_Bullet:
        m_bExplosive = true;
        m_explodeHalfSize = {200.f, 150.f};
        break;
    case Atom_Bomb_Bullet:
        m_bExplosive = true;
        m_bFloatUp = true;
        m_explodeHalfSize = {250.f, 200.f};
        break;
    case Black_Hole_Bullet: {
        // Not an explosion: the reach of the pull, which grows with the skill.
        auto* weapon = dynamic_cast<SkillWeapon*>(m_ptrWeapon);
        // Without a SkillWeapon the level counts as 0, which gives 300 x 150; level 10 gives 400 x
        // 200.
        const float level = weapon ? static_cast<float>(weapon->getUsingSkillFinalLevel()) : 0.f;
        m_explodeHalfSize = {level * 10.f + 300.f, level * 5.f + 150.f};
        break;
    }
    default:
        break;
    }
}

engine::Point SkillBullet::getBulletPosition(const char* /*frameEvent*/) {
    switch (m_eBulletType) {
    case Ice_Gun_Bullet:
    case Anti_Tank_Bullet:
        return getBulletPosition4IceGun4AntiTank();
    case Flame_Gun_Bullet:
    case Black_Hole_Bullet:
        return getBulletPosition4FlameGun4BlackHole();
    case BBQ_Bullet:
        return getBulletPosition4BBQ();
    default:
        return {};
    }
}

engine::Point SkillBullet::getBulletPosition4IceGun4AntiTank() const {
    engine::Point p;
    engine::Size size;
    if (!findHeroBone(Hero::ARMATURE_GUN_SKILL, "gun", p, size)) return {};
    // For a bone 100 wide and 32 high the shot starts 60 ahead of the bone's point and 10 below
    // it.
    return {p.x + facingSign() * 0.6f * size.width, p.y - size.height / 3.2f};
}

const char* SkillBullet::effectBoneName() const {
    return m_eBulletType == Black_Hole_Bullet ? "heidong" : "penhuo";
}

engine::Point SkillBullet::getBulletPosition4FlameGun4BlackHole() {
    engine::Point p;
    engine::Size size;
    if (!findHeroBone(Hero::ARMATURE_GUN_SKILL, effectBoneName(), p, size)) return {};
    if (m_eBulletType == Flame_Gun_Bullet) {
        // The gun's first burst of a battle throws the flame further than it burns afterwards.
        const float forward = m_flyVector.x < 0.f ? -1.f : 1.f;
        p.x += (s_bFlameGunFirstTimeGetPosition ? FLAME_SHIFT : -FLAME_SHIFT) * forward;
        // Asking for the position uses up the first-time flag, so a second call for the same flame
        // would already get the backward shift.
        s_bFlameGunFirstTimeGetPosition = false;
    }
    return p;
}

engine::Point SkillBullet::getBulletPosition4BBQ() const {
    engine::Point p;
    engine::Size size;
    if (!findHeroBone(Hero::ARMATURE_BBQ, "penhuo", p, size)) return {};
    return p;
}

engine::Size SkillBullet::getBulletSize4FlameGun4BlackHole() const {
    engine::Point p;
    engine::Size size;
    if (!findHeroBone(Hero::ARMATURE_GUN_SKILL, effectBoneName(), p, size)) return {};
    // A 200 x 100 bone gives a 160 x 80 bullet.
    return {size.width * INVISIBLE_SIZE_SHARE, size.height * INVISIBLE_SIZE_SHARE};
}

engine::Size SkillBullet::getBulletSize4BBQ() const {
    engine::Point p;
    engine::Size size;
    if (!findHeroBone(Hero::ARMATURE_BBQ, "penhuo", p, size)) return {};
    return {size.width * INVISIBLE_SIZE_SHARE, size.height * INVISIBLE_SIZE_SHARE};
}
