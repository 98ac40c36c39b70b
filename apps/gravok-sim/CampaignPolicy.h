// CampaignPolicy: what a named spending policy buys next in the menu with what the profile holds, and how a player equips what he owns.
#pragma once

#include "catalogue/WeaponInterface.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gravok::sim {

// One thing to do in the menu: a purchase (a level of a hero property or a skill, a gun) or a
// change of equipment. Items are the game's own numbers: HeroProperty::HeroPropertyType,
// Skill::SkillType, the gun's place in the profile's list (kind x 10 + number - 1).
struct Wish {
    enum class Kind { Property, Skill, Gun, EquipGun, EquipSkill, ClaimAchievement };

    Kind kind = Kind::Property;
    int item = 0;
    int group = -1; // EquipSkill: the skill group and its slot that take it
    int slot = 0;
    Currency currency = Currency::Coin;
    int price = 0; // purchases: what the catalogue asks now

    bool isPurchase() const { return kind == Kind::Property || kind == Kind::Skill || kind == Kind::Gun; }
    // "life", "strength", "mana", "critical", "skill 3", "gun 10", "equip gun 10", "equip skill 5 in
    // group 2", "claim an achievement"
    std::string name() const;
    // What a purchase counts as in the report: "life", "strength", "mana", "critical", "skills", "guns".
    std::string spendKind() const;
    bool operator==(const Wish&) const = default;
};

// The policies look at the profile (the catalogue's own prices, levels and unlock stages, as the
// menu shows them) and never buy anything themselves: the campaign's hands do it in the menu.
class CampaignPolicy {
public:
    virtual ~CampaignPolicy() = default;
    // One of CampaignOptions::policyNames(); null for any other name.
    static std::unique_ptr<CampaignPolicy> create(const std::string& name);

    // The next purchase at the profile's stage, or nothing. Without `packsLeft` only what the
    // profile can pay now; with it also one it cannot, which makes the menu ask the shop for a
    // pack. `allowed` leaves out what the hands could not do in this visit of the menu.
    virtual std::optional<Wish> nextPurchase(bool packsLeft, const std::function<bool(const Wish&)>& allowed) const = 0;

    // What every policy does with what it owns: the gun of the highest attack power in hand; each
    // learned attack skill in the first slot of a group (an empty one, else in place of a buff or
    // the oldest attack skill there), so the battle's three skill buttons fire the newest skills;
    // each learned buff in the first empty slot left.
    static std::optional<Wish> nextEquipment(const std::function<bool(const Wish&)>& allowed);
};

} // namespace gravok::sim
