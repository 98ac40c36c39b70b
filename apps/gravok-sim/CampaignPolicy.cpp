#include "CampaignPolicy.h"

#include "battle/Hero.h"
#include "catalogue/HeroProperty.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"

#include <algorithm>
#include <vector>

namespace gravok::sim {

namespace {

constexpr const char* PROPERTY_NAMES[HeroProperty::TYPE_COUNT] = {"strength", "critical", "life", "mana"};
// When a policy weighs a price in crystals against one in coins: about what one battle pays of
// each in the early stages (two crystals against two thousand coins).
constexpr int COINS_PER_CRYSTAL = 1000;

HeroProperty& property(int type) {
    Player* player = Player::getInstance();
    switch (type) {
    case HeroProperty::Strength:
        return player->m_strength;
    case HeroProperty::Critical:
        return player->m_critical;
    case HeroProperty::MP:
        return player->m_mp;
    default:
        return player->m_hp;
    }
}

int held(Currency currency) {
    const Player* player = Player::getInstance();
    return currency == Currency::Coin ? player->Coin() : player->Crystal();
}

bool affordable(const Wish& wish) {
    return held(wish.currency) >= wish.price;
}

// What the price still lacks, in coins.
int shortfall(const Wish& wish) {
    const int lack = std::max(0, wish.price - held(wish.currency));
    return wish.currency == Currency::Coin ? lack : lack * COINS_PER_CRYSTAL;
}

bool isAttackSkill(int type) {
    return type >= Skill::Gatling_Gun && type < Skill::LEVELLED_COUNT;
}

Weapon* gunAt(int index) {
    const auto& guns = Player::getInstance()->m_vWeapons;
    return index >= 0 && index < static_cast<int>(guns.size()) ? guns[static_cast<size_t>(index)] : nullptr;
}

// Everything the menu sells at the profile's stage, with today's price: the next level of each
// property and skill whose stage has come, every gun offered and not owned.
std::vector<Wish> shelf() {
    Player* player = Player::getInstance();
    const int stage = player->Stage();
    std::vector<Wish> wishes;
    for (int type = 0; type < HeroProperty::TYPE_COUNT; ++type) {
        const HeroProperty& p = property(type);
        if (p.getLevel() >= p.getMaxLv() || stage < p.getUnlockGameStage()) continue;
        const bool coins = p.getCrystalCost() == 0;
        wishes.push_back({Wish::Kind::Property, type, -1, 0, coins ? Currency::Coin : Currency::Crystal,
                          coins ? p.getCoinCost() : p.getCrystalCost()});
    }
    for (int type = 0; type < Skill::LEVELLED_COUNT && type < static_cast<int>(player->m_vSkills.size()); ++type) {
        const Skill* skill = player->m_vSkills[static_cast<size_t>(type)];
        if (!skill || skill->getLevel() >= skill->getMaxLv() || stage < skill->getUnlockGameStage() ||
            stage < skill->getBaseUnlockGameStage())
            continue;
        wishes.push_back({Wish::Kind::Skill, type, -1, 0, Currency::Coin, skill->getPrice()});
    }
    for (int index = 0; index < static_cast<int>(player->m_vWeapons.size()); ++index) {
        Weapon* gun = gunAt(index);
        auto* kind = dynamic_cast<WeaponInterface*>(gun);
        if (!gun || !kind || gun->isUnlocked() || stage < gun->getPaidUnlockGameStage()) continue;
        const WeaponCost cost = kind->getCost();
        wishes.push_back({Wish::Kind::Gun, index, -1, 0, cost.currency, cost.amount});
    }
    return wishes;
}

int attackPower(int gunIndex) {
    Weapon* gun = gunAt(gunIndex);
    return gun ? gun->getBaseAttackPower() : 0;
}

int equippedGun() {
    const Hero* hero = Player::getInstance()->m_ptrHero;
    return hero && hero->m_ptrWeapon ? hero->m_ptrWeapon->getWeaponType() * Weapon::GUNS_PER_KIND +
                                           hero->m_ptrWeapon->getIndex() - 1
                                     : 0;
}

using Allowed = std::function<bool(const Wish&)>;

// The first of `wishes` (in their order) that may be bought now, or with a pack.
std::optional<Wish> first(const std::vector<Wish>& wishes, bool packsLeft, const Allowed& allowed) {
    for (const Wish& wish : wishes)
        if (allowed(wish) && affordable(wish)) return wish;
    for (const Wish& wish : wishes)
        if (packsLeft && allowed(wish)) return wish;
    return std::nullopt;
}

std::vector<Wish> only(const std::vector<Wish>& wishes, Wish::Kind kind, std::initializer_list<int> items) {
    std::vector<Wish> out;
    for (int item : items)
        for (const Wish& wish : wishes)
            if (wish.kind == kind && wish.item == item) out.push_back(wish);
    return out;
}

// cheapest-first: whatever costs least, coins and crystals each on their own: the player who
// buys something after every battle.
class CheapestFirst final : public CampaignPolicy {
public:
    std::optional<Wish> nextPurchase(bool packsLeft, const Allowed& allowed) const override {
        std::vector<Wish> wishes = shelf();
        std::stable_sort(wishes.begin(), wishes.end(), [](const Wish& a, const Wish& b) {
            const int pa = a.currency == Currency::Coin ? a.price : a.price * COINS_PER_CRYSTAL;
            const int pb = b.currency == Currency::Coin ? b.price : b.price * COINS_PER_CRYSTAL;
            return pa < pb;
        });
        return first(wishes, packsLeft, allowed);
    }
};

// tutorial-then-life: after the lessons' purchases, every coin into life and every crystal into
// mana, saved up for the next level while it is not affordable; strength and critical only while
// life and mana wait for their stage: the player who only wants to survive longer.
class TutorialThenLife final : public CampaignPolicy {
public:
    std::optional<Wish> nextPurchase(bool packsLeft, const Allowed& allowed) const override {
        const std::vector<Wish> wishes = shelf();
        const auto firstOffered = [&](int wanted, int meanwhile) {
            const std::vector<Wish> main = only(wishes, Wish::Kind::Property, {wanted});
            return first(main.empty() ? only(wishes, Wish::Kind::Property, {meanwhile}) : main, packsLeft, allowed);
        };
        if (auto wish = firstOffered(HeroProperty::HP, HeroProperty::Strength)) return wish;
        return firstOffered(HeroProperty::MP, HeroProperty::Critical);
    }
};

// save-for-guns: the currency of the better gun nearest to being affordable is saved for it;
// the other currency, and everything once no better gun is offered, goes into strength and life
// (coins) or mana and critical (crystals).
class SaveForGuns final : public CampaignPolicy {
public:
    std::optional<Wish> nextPurchase(bool packsLeft, const Allowed& allowed) const override {
        const std::vector<Wish> wishes = shelf();
        const int inHand = attackPower(equippedGun());
        std::optional<Wish> target;
        for (const Wish& wish : wishes) {
            if (wish.kind != Wish::Kind::Gun || !allowed(wish) || attackPower(wish.item) <= inHand) continue;
            if (!target || shortfall(wish) < shortfall(*target) ||
                (shortfall(wish) == shortfall(*target) && attackPower(wish.item) > attackPower(target->item)))
                target = wish;
        }
        if (target && (affordable(*target) || packsLeft)) return target;
        std::vector<Wish> rest;
        for (int type : {HeroProperty::Strength, HeroProperty::HP, HeroProperty::MP, HeroProperty::Critical})
            for (const Wish& wish : only(wishes, Wish::Kind::Property, {type}))
                if (!target || wish.currency != target->currency) rest.push_back(wish);
        // Packs are for the gun: the rest is bought only with what the battles paid.
        return first(rest, false, allowed);
    }
};

} // namespace

std::string Wish::name() const {
    switch (kind) {
    case Kind::Property:
        return item >= 0 && item < HeroProperty::TYPE_COUNT ? PROPERTY_NAMES[item] : "property";
    case Kind::Skill:
        return "skill " + std::to_string(item);
    case Kind::Gun:
        return "gun " + std::to_string(item);
    case Kind::EquipGun:
        return "equip gun " + std::to_string(item);
    case Kind::EquipSkill:
        return "equip skill " + std::to_string(item) + " in group " + std::to_string(group + 1) + " slot " +
               std::to_string(slot + 1);
    case Kind::ClaimAchievement:
        return "claim an achievement";
    }
    return "?";
}

std::string Wish::spendKind() const {
    switch (kind) {
    case Kind::Property:
        return name();
    case Kind::Skill:
        return "skills";
    case Kind::Gun:
        return "guns";
    default:
        return "";
    }
}

std::unique_ptr<CampaignPolicy> CampaignPolicy::create(const std::string& name) {
    if (name == "cheapest-first") return std::make_unique<CheapestFirst>();
    if (name == "tutorial-then-life") return std::make_unique<TutorialThenLife>();
    if (name == "save-for-guns") return std::make_unique<SaveForGuns>();
    return nullptr;
}

std::optional<Wish> CampaignPolicy::nextEquipment(const Allowed& allowed) {
    Player* player = Player::getInstance();
    const Hero* hero = player->m_ptrHero;
    if (!hero) return std::nullopt;

    int best = equippedGun();
    for (int index = 0; index < static_cast<int>(player->m_vWeapons.size()); ++index) {
        const Weapon* gun = gunAt(index);
        if (gun && gun->isUnlocked() && attackPower(index) > attackPower(best)) best = index;
    }
    const Wish gun{Wish::Kind::EquipGun, best};
    if (best != equippedGun() && allowed(gun)) return gun;

    const auto& groups = hero->m_equipedSkills;
    const auto at = [&](int g, int slot) -> const Skill* {
        const size_t gi = static_cast<size_t>(g), si = static_cast<size_t>(slot);
        return gi < groups.size() && si < groups[gi].size() ? groups[gi][si] : nullptr;
    };
    const auto learned = [&](int type) {
        const Skill* skill = type < static_cast<int>(player->m_vSkills.size()) ? player->m_vSkills[static_cast<size_t>(type)] : nullptr;
        return skill && skill->getLevel() > 0 && !hero->hasEquipedSkill(type);
    };
    // Attack skills, newest first, so that when the groups are full the newest win their places.
    std::vector<int> attacks;
    for (int type = Skill::Gatling_Gun; type < Skill::LEVELLED_COUNT; ++type)
        if (learned(type)) attacks.push_back(type);
    std::stable_sort(attacks.begin(), attacks.end(), [&](int a, int b) {
        return Skill::BASE_UNLOCK_STAGE[a] > Skill::BASE_UNLOCK_STAGE[b];
    });
    for (int type : attacks) {
        // An empty group first; else the group led by a buff or by the oldest attack skill.
        int group = -1, oldest = Skill::BASE_UNLOCK_STAGE[type];
        for (int g = 0; g < Hero::SKILL_GROUPS && group < 0; ++g)
            if (!at(g, 0)) group = g;
        for (int g = 0; g < Hero::SKILL_GROUPS && group < 0; ++g) {
            const int there = at(g, 0)->getSkillType();
            const int age = isAttackSkill(there) ? Skill::BASE_UNLOCK_STAGE[there] : -1;
            if (age < oldest) oldest = age, group = g;
        }
        const Wish equip{Wish::Kind::EquipSkill, type, group, 0};
        if (group >= 0 && allowed(equip)) return equip;
    }
    // Buffs in what is left, behind the attack skills.
    for (int type = Skill::Strength_Buff; type < Skill::Gatling_Gun; ++type) {
        if (!learned(type)) continue;
        for (int slot : {1, 2, 0})
            for (int g = 0; g < Hero::SKILL_GROUPS; ++g)
                if (!at(g, slot) && (slot == 0 || at(g, 0))) {
                    const Wish equip{Wish::Kind::EquipSkill, type, g, slot};
                    if (allowed(equip)) return equip;
                }
    }
    return std::nullopt;
}

} // namespace gravok::sim
