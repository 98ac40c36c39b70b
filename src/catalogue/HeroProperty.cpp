/*
 * Derives a hero property's value, price and unlock stage from its level through tables indexed by
 * type. A value request is clamped to the allowed levels, run through the level formula and then
 * raised by a matching jewel. Deserialize() sets the level from the store; upgrade() raises it and
 * writes it back under the same tag.
 */
#include "catalogue/HeroProperty.h"

#include "battle/Hero.h"
#include "catalogue/Jewel.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "core/StoredValue.h"
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <algorithm>

int HeroProperty::getMaxLv() const {
    return static_cast<int>(MAX_LEVEL[m_eType]);
}

int HeroProperty::valueWithoutJewel(int level) const {
    if (m_eType != Strength) return BASE_VALUE[m_eType] + level * VALUE_STEP[m_eType];
    // Each level adds a hundredth of what is there, so the growth speeds up past 100.
    int value = BASE_VALUE[Strength];
    // From 20, twenty levels of +4 reach 100, and level 21 adds 1 + 4 for 105. The division
    // truncates at each step, so the sum has to be built level by level.
    for (int n = 1; n <= level; ++n)
        value += value / 100 + STRENGTH_GROWTH;
    return value;
}

int HeroProperty::withJewelBonus(int value) const {
    const Player* player = Player::getInstance();
    const Hero* hero = player->m_ptrHero;
    if (!hero || !hero->m_ptrWeapon || !hero->m_ptrWeapon->m_ptrJewel) return value;
    const Jewel* jewel = hero->m_ptrWeapon->m_ptrJewel;
    const int effect = jewel->getJewelEffect();
    const Jewel::JewelType type = jewel->getJewelType();
    if ((m_eType == Strength && type == Jewel::Jewel_Strength) ||
        (m_eType == HP && type == Jewel::Jewel_Life)) {
        // A percentage, in single precision as the tables were balanced with.
        return static_cast<int>(static_cast<float>(value) * (1.0f + static_cast<float>(effect) / 100.0f));
    }
    // Flat points here, not a percentage: an effect of 20 turns 100 into 120.
    if ((m_eType == MP && type == Jewel::Jewel_Mana) || (m_eType == Critical && type == Jewel::Jewel_Critic))
        return value + effect;
    return value;
}

int HeroProperty::getValueByLv(int level) const {
    // Resolved before the clamp, which would otherwise turn -1 into level 0.
    if (level == CURRENT_LEVEL) level = m_nLevel;
    level = std::clamp(level, 0, getMaxLv() + 1);
    return withJewelBonus(valueWithoutJewel(level));
}

int HeroProperty::getUnlockGameStage() const {
    // Strength at level 30 gives 60 - 15 - 40 = 5; low levels come out negative, -55 at level 0.
    return m_nLevel * UNLOCK_FACTOR[m_eType] - UNLOCK_OFFSET[m_eType] - UNLOCK_SHIFT;
}

int HeroProperty::getCoinCost() const {
    if (!paidWithCoins()) return 0;
    // The coin cap is reached at level 97: 9700 + 300 = 10000.
    return std::min(COIN_COST_STEP * m_nLevel + COIN_BASE_COST, COIN_COST_CAP);
}

int HeroProperty::getCrystalCost() const {
    return paidWithCoins() ? 0 : m_nLevel + CRYSTAL_BASE_COST;
}

void HeroProperty::upgrade() {
    // At the top the hero tab offers nothing more; a stray call must not leave the table.
    if (m_nLevel >= getMaxLv()) {
        engine::logWarning(std::string("HeroProperty: ") + getTag() +
                           " is at its top level; upgrade ignored");
        return;
    }
    ++m_nLevel;
    auto& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(getTag(), m_nLevel);
    store.flush();
}

void HeroProperty::Deserialize() {
    m_nLevel = StoredValue::readInteger("HeroProperty", getTag(), 0, 0, getMaxLv());
}
