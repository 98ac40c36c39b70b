// GunKind: what the three gun kinds share, read from the kind's own tables.
#pragma once

#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"

#include <map>

// `Kind` (HandGun, ShotGun, RocketLauncher) supplies its catalogue as constants: UNLOCK_STAGE,
// LIST_PRICE, PRICE_CAP, CURRENCY, SPECIAL_ATTACK_OFFSET, COOL_DOWN, BONUS_SKILLS, SKILL_BONUS,
// and the poses and bones its picture hangs on (UI_STATES, BATTLE_STATES, BONES). The kind
// itself writes only its bullet damage and its shot.
template <class Kind> class GunKind : public Weapon, public WeaponInterface {
public:
    static Kind* create() { return engine::createAutoreleased<Kind>(); }

    bool init() override {
        if (!Weapon::init()) return false;
        m_fCoolDown = Kind::COOL_DOWN;
        return true;
    }

    int getUnlockGameStage() override { return catalogueEntry(Kind::UNLOCK_STAGE); }
    int getBaseAttackPower() override {
        return m_nIndex == SPECIAL_INDEX ? specialBaseAttackPower(Kind::SPECIAL_ATTACK_OFFSET)
                                         : Weapon::getBaseAttackPower();
    }

    WeaponCost getCost() override { return costFrom(Kind::LIST_PRICE, Kind::PRICE_CAP, Kind::CURRENCY); }
    std::map<int, int> additionSkill() override {
        return bonusMap(Kind::BONUS_SKILLS, Kind::SKILL_BONUS, m_nIndex);
    }
    void setWeaponArmatureInUI(Hero* hero, bool change) override {
        setWeaponArmature(hero, Kind::UI_STATES, Kind::BONES, change);
    }
    void setWeaponArmatureInBattle(Hero* hero, bool change) override {
        setWeaponArmature(hero, Kind::BATTLE_STATES, Kind::BONES, change);
    }
    void changeWeaponBoneInUI(Hero* hero) override { setWeaponArmatureInUI(hero, true); }
    void changeWeaponBoneInBattle(Hero* hero) override { setWeaponArmatureInBattle(hero, true); }
};
