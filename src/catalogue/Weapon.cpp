/*
 * Creates guns and skill weapons, restores and saves their unlock flag and jewel, and computes
 * attack power, prices and pictures from kind, index, stage and strength. CreateWeapon sets the
 * kind and index first, because the store keys, catalogue rows and picture names are all built
 * from them. DeserializeOneTypeWeapons then loads each gun of a kind and adds it to the player's
 * list. Changes to the unlock flag through unLock, or to the jewel through inlayJewel, are written
 * and flushed at once, under two keys that share the weapon tag.
 */
#include "catalogue/Weapon.h"

#include "battle/Hero.h"
#include "catalogue/HandGun.h"
#include "catalogue/Jewel.h"
#include "catalogue/RocketLauncher.h"
#include "catalogue/ShotGun.h"
#include "core/IntLimits.h"
#include "core/Player.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/storage/KeyValueStore.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <utility>

#include "battle/SkillWeapon.h"

namespace {

engine::KeyValueStore& store() {
    return engine::KeyValueStore::getInstance();
}

// One number of the stored jewel text: decimal digits only, the whole piece.
bool parseJewelNumber(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character it can't use, so the ptr test is what refuses "3x";
    // a number too large for int comes back as an error.
    return ec == std::errc() && ptr == end;
}

} // namespace

Weapon* Weapon::CreateWeapon(WeaponType type, int index) {
    Weapon* weapon = nullptr;
    switch (type) {
    case Hand_Gun:
        weapon = HandGun::create();
        break;
    case Shot_Gun:
        weapon = ShotGun::create();
        break;
    case Rocket_Launcher:
        weapon = RocketLauncher::create();
        break;
    case Skill_Weapon:
        weapon = SkillWeapon::create();
        break;
    }
    // A type outside the enum leaves the pointer null and ends here.
    if (!weapon) return nullptr;
    weapon->m_eWeaponType = type;
    weapon->m_nIndex = index;
    return weapon;
}

Weapon* Weapon::clone() {
    Weapon* copy = CreateWeapon(m_eWeaponType, m_nIndex);
    // The flag is copied in memory without writing to the store.
    if (copy) copy->m_bUnlocked = m_bUnlocked;
    return copy;
}

int Weapon::catalogueEntry(const CatalogueColumn& column) const {
    // Index 1 reads entry 0. The clamp keeps the lookup inside the array: index 0 reads the first
    // entry, index 12 the last.
    return column[static_cast<size_t>(std::clamp(m_nIndex, 1, GUNS_PER_KIND) - 1)];
}

int Weapon::getBaseAttackPower() {
    // An unlock stage of 11 gives 10 * 6 + 40 = 100.
    return (getUnlockGameStage() - 1) * ATTACK_PER_UNLOCK_STAGE + BASE_ATTACK;
}

int Weapon::specialBaseAttackPower(int offset) const {
    // Stage 50 with offset 100 gives 400. The product is taken in 64 bits so that a very high
    // stage is clamped instead of overflowing.
    return IntLimits::clampToInt(static_cast<int64_t>(Player::getInstance()->Stage()) * SPECIAL_ATTACK_PER_STAGE +
                      offset);
}

int Weapon::heroStrength() {
    Player* player = Player::getInstance();
    if (player->m_ptrHero) return player->m_ptrHero->m_nStrength;
    return player->m_strength.getValueByLv(HeroProperty::CURRENT_LEVEL);
}

int Weapon::getAttackPower() {
    // Widened before the addition, since the base power may already be at the int limit.
    return IntLimits::clampToInt(static_cast<int64_t>(getBaseAttackPower()) + heroStrength());
}

int Weapon::getFinalCost(int listPrice) {
    if (m_nIndex == SPECIAL_INDEX) return listPrice;
    const int unlock = getUnlockGameStage();
    const int stage = Player::getInstance()->Stage();
    if (stage >= unlock) return listPrice;
    // The bands run from the nearest stage down, so each test sees just the stages the earlier
    // ones left. For a hand gun unlocking at stage 41, stages 36 to 40 pay double, 31 to 35 pay
    // 2.5 times and lower ones triple. The other kinds pay double at any stage before the unlock.
    if (stage >= unlock - 5 || m_eWeaponType != Hand_Gun) return listPrice * 2;
    if (stage >= unlock - 10) return listPrice * 5 / 2; // 2.5 times, truncated
    return listPrice * 3;
}

WeaponCost Weapon::costFrom(const CatalogueColumn& listPrices, int cap, Currency currency) {
    // The cap comes after the markup: a rocket launcher listed at 150 doubles to 300 and is held
    // at 200.
    return {currency, std::min(getFinalCost(catalogueEntry(listPrices)), cap)};
}

std::map<int, int> Weapon::bonusMap(const std::array<int, 3>& skills, const BonusRows& rows, int index) {
    const auto& row = rows[static_cast<size_t>(std::clamp(index, 1, GUNS_PER_KIND) - 1)];
    // Zero bonuses get an entry too: shot gun 1 gives 6 to 1, 7 to 0 and 8 to 0.
    return {{skills[0], row[0]}, {skills[1], row[1]}, {skills[2], row[2]}};
}

// These strings begin the store keys of the unlock flags and jewels, so changing one would cut
// existing saves off from their guns.
const char* Weapon::kindTag(WeaponType type) {
    switch (type) {
    case Hand_Gun:
        return "7HandGun";
    case Shot_Gun:
        return "7ShotGun";
    case Rocket_Launcher:
        return "14RocketLauncher";
    case Skill_Weapon:
        break;
    }
    return "";
}

// Used for picture file names, and kept apart from kindTag so that pictures and store keys don't
// depend on each other.
const char* Weapon::displayName(WeaponType type) {
    switch (type) {
    case Hand_Gun:
        return "HandGun";
    case Shot_Gun:
        return "ShotGun";
    case Rocket_Launcher:
        return "RocketLauncher";
    case Skill_Weapon:
        break;
    }
    return "";
}

std::string Weapon::getWeaponTag() const {
    return std::string(kindTag(m_eWeaponType)) + "_" + std::to_string(m_nIndex);
}

void Weapon::unLock() {
    m_bUnlocked = true;
    store().setBoolForKey(getWeaponTag(), true);
    // Flushed at once so that a paid unlock doesn't wait for a later write.
    store().flush();
}

Weapon::~Weapon() {
    dropJewel();
}

void Weapon::dropJewel() {
    if (!m_ptrJewel) return;
    // The field is cleared before the jewel is let go, so it never points at a released object.
    Jewel* jewel = std::exchange(m_ptrJewel, nullptr);
    // A jewel put in by inlayJewel isn't made a child there, hence the parent test. The gun's own
    // reference keeps the jewel alive through removeChild and is given up last.
    if (jewel->getParent() == this) removeChild(jewel);
    jewel->release();
}

void Weapon::inlayJewel(Jewel* jewel) {
    if (jewel == m_ptrJewel) return;
    // Checked before anything changes, so a refused jewel leaves both the current one and the
    // stored text untouched.
    if (jewel && !Jewel::isValid(jewel->getJewelType(), jewel->getJewelLevel())) {
        engine::logWarning("Weapon: " + getWeaponTag() + " refuses a jewel outside the tables");
        return;
    }
    // The new reference is taken before the old jewel is dropped, so the slot's next jewel is
    // already held when the old one goes.
    if (jewel) jewel->retain();
    dropJewel();
    m_ptrJewel = jewel;
    std::string text;
    if (jewel)
        text =
            std::to_string(jewel->getJewelType()) + JEWEL_SEPARATOR + std::to_string(jewel->getJewelLevel());
    // A jewel of type 2 and level 1 is stored as "2,1"; with a null jewel the text is empty, which
    // Deserialize reads as no jewel.
    store().setStringForKey(getJewelKey(), text);
    store().flush();
}

void Weapon::Deserialize() {
    const std::string text = store().getStringForKey(getJewelKey(), "");
    if (!text.empty()) {
        const size_t comma = text.find(JEWEL_SEPARATOR);
        int type = -1;
        int level = -1;
        // The npos test must come first: without a separator, comma + 1 would wrap round to 0. A
        // second separator, as in "2,1,3", fails in the level part.
        const bool parsed = comma != std::string::npos &&
                            parseJewelNumber(std::string_view(text).substr(0, comma), type) &&
                            parseJewelNumber(std::string_view(text).substr(comma + 1), level);
        if (parsed && Jewel::isValid(type, level)) {
            Jewel* jewel = Jewel::CreateJewel(static_cast<Jewel::JewelType>(type),
                                              static_cast<Jewel::JewelLevel>(level));
            // The gun takes its own reference besides the one addChild takes; dropJewel gives both
            // back.
            jewel->retain();
            dropJewel();
            m_ptrJewel = jewel;
            addChild(jewel);
        } else {
            // Left in the store as it is: the next inlay writes over it.
            engine::logWarning("Weapon: stored jewel \"" + text + "\" of " + getWeaponTag() +
                               " is not a jewel type and grade; the gun has no jewel");
        }
    }
    // The first hand gun is unlocked whatever the store holds, so a new player has a gun to start
    // with.
    if (m_eWeaponType == Hand_Gun && m_nIndex == 1)
        m_bUnlocked = true;
    else
        m_bUnlocked = store().getBoolForKey(getWeaponTag(), false);
}

void Weapon::DeserializeOneTypeWeapons(WeaponType type) {
    Player* player = Player::getInstance();
    for (int index = 1; index <= GUNS_PER_KIND; ++index) {
        Weapon* weapon = CreateWeapon(type, index);
        if (!weapon) return;
        // Needs the kind and index from CreateWeapon, as both keys are built from them.
        weapon->Deserialize();
        weapon->retain();
        // Appends without looking for duplicates, so a second call for the same kind would list
        // its guns twice.
        player->m_vWeapons.push_back(weapon);
    }
}

std::string Weapon::getPictureFrameName() const {
    return std::string(displayName(m_eWeaponType)) + std::to_string(m_nIndex) + ".png";
}

int Weapon::getDisplaySlot() const {
    // Rocket launcher 1 takes slot 11 and shot gun 1 slot 1, so the two don't overwrite each other
    // on the bone they share.
    return m_eWeaponType == Rocket_Launcher ? m_nIndex + RocketLauncher::DISPLAY_SLOT_SHIFT : m_nIndex;
}

void Weapon::setWeaponArmature(Hero* hero, std::span<const int> states, std::span<const char* const> bones,
                               bool change) {
    if (!hero) return;
    const int slot = getDisplaySlot();
    // A switch needs no frame, as it relies on an earlier call with change = false having put the
    // picture at this slot.
    engine::SpriteFrame* frame =
        change ? nullptr
               : engine::SpriteFrameCache::getInstance().getSpriteFrameByName(getPictureFrameName());
    // A picture missing from the pack leaves the bones as they are.
    if (!change && !frame) return;
    for (int state : states) {
        engine::Armature* armature = hero->getArmature(state);
        if (!armature) continue;
        for (const char* bone : bones) {
            // Checked for each armature, since a pose may lack the bone; the others still get the
            // picture.
            if (!armature->getBone(bone)) continue;
            if (change)
                armature->changeBoneDisplayIndex(bone, slot);
            else
                armature->addBoneDisplay(bone, frame, engine::BlendFunc::ALPHA_NON_PREMULTIPLIED, slot);
        }
    }
}
