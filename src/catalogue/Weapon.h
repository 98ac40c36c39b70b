// Weapon: the base of every gun and skill weapon: catalogue identity, unlock, inlaid jewel and damage rules.
#pragma once

#include "catalogue/WeaponInterface.h"
#include "engine/node/Node.h"

#include <array>
#include <map>
#include <span>
#include <string>

class Hero;
class Jewel;

// A scene node so that a jewel loaded with the gun can live as its child. The profile keeps
// the 30 guns for the whole process; every number is recomputed at each call from the player's
// stage and the hero's strength.
class Weapon : public engine::Node {
public:
    enum WeaponType : int { Hand_Gun = 0, Shot_Gun = 1, Rocket_Launcher = 2, Skill_Weapon = 4 };
    static constexpr int GUNS_PER_KIND = 10;
    // Index 10 of each kind is the special gun: free of the unlock table, its power follows the stage.
    static constexpr int SPECIAL_INDEX = 10;
    // A gun is offered for sale this many stages before it unlocks.
    static constexpr int PAID_UNLOCK_LEAD = 15;
    static constexpr int ATTACK_PER_UNLOCK_STAGE = 6;
    static constexpr int BASE_ATTACK = 40;
    static constexpr int SPECIAL_ATTACK_PER_STAGE = 6;
    static constexpr const char* JEWEL_KEY_SUFFIX = "_Jewel";
    static constexpr char JEWEL_SEPARATOR = ',';

    ~Weapon() override;

    // A HandGun, ShotGun, RocketLauncher or SkillWeapon (autoreleased), none for other types.
    static Weapon* CreateWeapon(WeaponType type, int index);

    // A new gun of the same kind and index with the unlocked flag (the jewel stays here).
    virtual Weapon* clone();
    // Damage of one bullet (one pellet for shot guns), before the bullet keeps its two thirds.
    virtual int getBulletDamage() = 0;
    virtual int getUnlockGameStage() = 0;
    // Shoots; called by the hero when its animation reaches a firing frame event, whose name
    // tells the bullet where the muzzle is.
    virtual void fire(const char* frameEvent) = 0;
    // Base attack power plus the hero's current strength.
    virtual int getAttackPower();
    virtual int getBaseAttackPower();
    // What a rocket's explosion deals to each monster it reaches; 0 for other kinds.
    virtual int getExplodeDamage() { return 0; }

    WeaponType getWeaponType() const { return m_eWeaponType; }
    int getIndex() const { return m_nIndex; }
    bool isUnlocked() const { return m_bUnlocked; }
    Jewel* getJewel() const { return m_ptrJewel; }

    int getPaidUnlockGameStage() { return getUnlockGameStage() - PAID_UNLOCK_LEAD; }
    // The list price after the early-purchase markup at the player's stage.
    int getFinalCost(int listPrice);

    // Marks the gun bought, writes and flushes. The caller has taken the payment.
    void unLock();
    // The gun key: kind tag, "_", index ("7ShotGun_3").
    std::string getWeaponTag() const;
    std::string getJewelKey() const { return getWeaponTag() + JEWEL_KEY_SUFFIX; }
    // Loads the inlaid jewel and the unlocked flag. A stored jewel text that is not "type,grade"
    // within the tables gives no jewel and one log line.
    void Deserialize();
    // Guns 1..10 of a kind, loaded, kept once and appended to the profile's gun list.
    static void DeserializeOneTypeWeapons(WeaponType type);
    // Puts `jewel` into the slot (replacing any) and stores its type and grade. The jewel tab
    // has already taken it out of stock; a replaced jewel does not go back to stock. A null
    // jewel empties the slot.
    void inlayJewel(Jewel* jewel);

    // Hangs the picture "<display name><index>.png" on `bones` of each armature state of the
    // hero at display slot getDisplaySlot(): switch to it when `change`, else add it.
    void setWeaponArmature(Hero* hero, std::span<const int> states, std::span<const char* const> bones,
                           bool change);
    std::string getPictureFrameName() const;
    int getDisplaySlot() const;

    // Kind tag (with its leading digits, as the store has always had them) and display name.
    static const char* kindTag(WeaponType type);
    static const char* displayName(WeaponType type);

    // --- state (the hero and the shoot button drive the fire flags) ---
    WeaponType m_eWeaponType = static_cast<WeaponType>(-1);
    int m_nIndex = 1; // 1..10 within the kind; the owning skill's type for a skill weapon
    bool m_bUnlocked = false;
    float m_fCoolDown = 0.0f; // seconds between two shots
    bool m_bCanFire = true;
    // The gun holds one reference to it while it is inlaid; a jewel loaded with the gun is
    // also its child node.
    Jewel* m_ptrJewel = nullptr;

protected:
    using CatalogueColumn = std::array<int, GUNS_PER_KIND>;
    using BonusRows = std::array<std::array<int, 3>, GUNS_PER_KIND>;

    // The entry of a per-index catalogue column for this gun (index held to 1..10).
    int catalogueEntry(const CatalogueColumn& column) const;
    // Price with markup and the kind's cap.
    WeaponCost costFrom(const CatalogueColumn& listPrices, int cap, Currency currency);
    // The special gun's base power: stage x 6 + its kind's offset (held at the int limit).
    int specialBaseAttackPower(int offset) const;
    static std::map<int, int> bonusMap(const std::array<int, 3>& skills, const BonusRows& rows, int index);

    // The hero's strength as the battle sees it: the hero's own value (buffs included), or
    // the strength property's value while no hero exists.
    static int heroStrength();

private:
    void dropJewel();
};
