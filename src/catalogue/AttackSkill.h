// AttackSkill: a skill that fires a special weapon (or, for the grenade, only lends its price and mana to the button).
#pragma once

#include <vector>

#include "catalogue/Skill.h"

class SkillWeapon;
namespace engine {
class Armature;
}

class AttackSkill : public Skill {
public:
    // The top-gun bones each skill shows on the hero's top-gun animation; every bone named here
    // is hidden before a skill shows its own.
    struct TopGunBones {
        SkillType type;
        std::vector<const char*> bones;
    };
    static const std::vector<TopGunBones>& topGunBoneTable();
    static constexpr const char* TOP_GUN_DUST_BONE = "chentu";

    static AttackSkill* create();

    // The damage of one bullet as the skill weapon computes it, at this level and the next
    // (0 for the grenade, or while no skill weapon exists).
    int getCurrentEffect() override;
    int getNextEffect() override;

    // Prepares the hero's pose for the weapon, which fires later from the pose's frame events:
    // the top-gun skills show their gun's bones, the others have nothing to prepare.
    void useSkill() override;
    void restoreHeroState() override {}

    // On the profile's hero's top-gun animation: hide every bone of the table, show this skill's,
    // hide the dust. Nothing without a hero or that animation; a missing bone is skipped.
    void setTopGunBone();
    static void resetTopGunArmature(const std::vector<TopGunBones>& table, engine::Armature* animation);
    static void setTopGunArmature(const std::vector<const char*>& bones, engine::Armature* animation);
    // The hero's armature state whose animation carries the skill guns.
    static constexpr int TOP_GUN_STATE = 7;

    SkillWeapon* getSkillWeapon() const { return m_ptrSkillWeapon; }

    // A child node of the skill, pointing back to it; none for the grenade.
    SkillWeapon* m_ptrSkillWeapon = nullptr;

protected:
    AttackSkill() = default;
    friend AttackSkill* engine::createAutoreleased<AttackSkill>();
};
