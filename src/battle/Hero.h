// Hero: the player's avatar; for now only the combat values and the equipped gun that the catalogue reads.
#pragma once

#include "engine/base/Ref.h"
#include "engine/node/Node.h"

#include <array>

namespace engine {
class Armature;
}
class Weapon;

// The battle issue grows this into the whole hero (poses, skills, controls, damage). What is
// here already is what the catalogue's rules read: the equipped gun (its jewel bonus and its
// pictures) and the combat values copied from the hero properties.
class Hero : public engine::Node {
public:
    // Armature states 0..14 have their own skeletal animation.
    static constexpr int ARMATURE_COUNT = 15;

    static Hero* create();
    bool init() override;
    // The profile stops pointing at a hero that goes.
    ~Hero() override;

    // Copies the hero properties' current values (jewel bonus included) into the combat values.
    void setProperty();

    // The skeletal animation of a pose, none while it has not been built.
    engine::Armature* getArmature(int state) const;
    // Takes a pose's animation (the rig builds them); it becomes a child of the hero.
    void setArmature(int state, engine::Armature* armature);

    int m_nStrength = 0;
    int m_nHP = 0;
    int m_nMP = 0;
    int m_nCritical = 0;
    int m_nMaxHP = 0;
    int m_nMaxMP = 0;
    Weapon* m_ptrWeapon = nullptr; // the equipped gun, one of the profile's

private:
    std::array<engine::RefPtr<engine::Armature>, ARMATURE_COUNT> m_armatures;
};
