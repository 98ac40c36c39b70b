// WeaponInterface: what the menu and the hero ask of a gun beyond the Weapon base: price, skill bonus,
// pictures.
#pragma once

#include <map>

class Hero;

// The currency of a price.
enum class Currency : int { Coin = 0, Crystal = 1 };

// A price: what it is paid with and how much.
struct WeaponCost {
    Currency currency;
    int amount;
    bool operator==(const WeaponCost&) const = default;
};

// Implemented by the three gun kinds (not by the skill weapon). Code holding a Weapon* of a gun
// reaches it with dynamic_cast.
class WeaponInterface {
public:
    virtual ~WeaponInterface() = default;

    // The price at the player's stage: the early-purchase markup, then the kind's cap.
    virtual WeaponCost getCost() = 0;
    // Built-in bonus levels of three attack skills while this gun is the hero's current gun:
    // always the three skills of the kind (by Skill::SkillType value), even where the bonus is 0.
    virtual std::map<int, int> additionSkill() = 0;
    // Hang this gun's picture on the hero's menu or battle armatures: add it as a new display
    // (change = false), or switch the bones to it (change = true). Called while the hero's
    // armatures are built and when the current gun changes; a missing armature or bone is skipped.
    virtual void setWeaponArmatureInUI(Hero* hero, bool change) = 0;
    virtual void setWeaponArmatureInBattle(Hero* hero, bool change) = 0;
    virtual void changeWeaponBoneInUI(Hero* hero) = 0;
    virtual void changeWeaponBoneInBattle(Hero* hero) = 0;
};
