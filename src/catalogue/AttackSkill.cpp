/*
 * Supplies an attack skill's damage figures and dresses the hero's top-gun animation for it. The
 * figures are asked of the skill's weapon, which may be absent. For the six gun skills useSkill
 * leads to setTopGunBone, which works through one shared bone table; no shot is fired here.
 */
#include "catalogue/AttackSkill.h"

#include "battle/Hero.h"
#include "core/Player.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"

#include "battle/SkillWeapon.h"

AttackSkill* AttackSkill::create() { return engine::createAutoreleased<AttackSkill>(); }

const std::vector<AttackSkill::TopGunBones>& AttackSkill::topGunBoneTable() {
    static const std::vector<TopGunBones> s_table = {
        {Gatling_Gun,
         {"zidan1", "zidan2", "zidan3", "zidan4", "zidan5", "zidan6", "genlin", "genlin2", "hero2", "hero3",
          "texiao3"}},
        {Flame_Gun, {"penhuoqiang1", "penhuoqiang2", "hero2", "hero3", "penhuo"}},
        {Black_Hole, {"BlackHole", "BlackHole2", "hero2", "hero3", "heidong"}},
        {Laser_Cannon, {"ftk", "gun", "gun2", "hero"}},
        {Ice_Bullet, {"ftk", "AntiTank", "AntiTank2", "hero"}},
        {Anti_Tank, {"ftk", "AntiTank", "AntiTank2", "hero"}},
    };
    return s_table;
}

int AttackSkill::getCurrentEffect() {
    if (m_ptrSkillWeapon) return m_ptrSkillWeapon->getBulletDamage();
    return 0;
}

int AttackSkill::getNextEffect() {
    if (m_ptrSkillWeapon) {
        // Lends the weapon one extra level for a single damage query. The offset must be 0 again
        // before returning, because getCurrentEffect asks the same weapon.
        m_ptrSkillWeapon->m_nLevelOffset = 1;
        const int damage = m_ptrSkillWeapon->getBulletDamage();
        m_ptrSkillWeapon->m_nLevelOffset = 0;
        return damage;
    }
    return 0;
}

void AttackSkill::useSkill() {
    switch (m_eSkillType) {
    case Gatling_Gun:
    case Ice_Bullet:
    case Flame_Gun:
    case Black_Hole:
    case Anti_Tank:
    case Laser_Cannon: setTopGunBone(); break;
    default:
        // The atom bomb, the BBQ and the power cannon fire from their own pose events; the
        // grenade is thrown by the hero's grenade action, never through here.
        break;
    }
}

void AttackSkill::setTopGunBone() {
    Hero* hero = Player::getInstance()->m_ptrHero;
    engine::Armature* animation = hero ? hero->getArmature(TOP_GUN_STATE) : nullptr;
    if (!animation) return;
    const auto& table = topGunBoneTable();
    // Hiding has to finish for the whole table before anything is shown: guns share bones, hero2
    // and hero3 for example, so hiding entry by entry after showing would take away part of the
    // chosen gun.
    resetTopGunArmature(table, animation);
    for (const auto& entry : table)
        if (entry.type == m_eSkillType) setTopGunArmature(entry.bones, animation);
    // The dust bone is in no table entry, so the reset above never touches it and it needs its own
    // hiding.
    if (engine::Bone* dust = animation->getBone(TOP_GUN_DUST_BONE)) dust->setDisplayVisible(false);
}

void AttackSkill::resetTopGunArmature(const std::vector<TopGunBones>& table, engine::Armature* animation) {
    if (!animation) return;
    for (const auto& entry : table)
        for (const char* name : entry.bones)
            if (engine::Bone* bone = animation->getBone(name)) bone->setDisplayVisible(false);
}

void AttackSkill::setTopGunArmature(const std::vector<const char*>& bones, engine::Armature* animation) {
    if (!animation) return;
    for (const char* name : bones)
        if (engine::Bone* bone = animation->getBone(name)) bone->setDisplayVisible(true);
}
