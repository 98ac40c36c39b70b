// HeroProperty: one of the hero's four upgradeable properties: its level, value, price and unlock stage.
#pragma once

#include <string>

// A small value object owned by the profile (four of them); not a scene node. Nothing is
// cached: every value and price is recomputed from the level, and the value also from the jewel
// in the hero's current gun, so a new jewel or gun shows at once.
class HeroProperty {
public:
    enum HeroPropertyType : int { Strength = 0, Critical = 1, HP = 2, MP = 3 };
    static constexpr int TYPE_COUNT = 4;

    // The property constant table, one entry per type in enumeration order. The maximum levels
    // were kept as floats by the original tables and are read back truncated.
    static constexpr float MAX_LEVEL[TYPE_COUNT] = {990.0f, 40.0f, 990.0f, 40.0f};
    static constexpr int BASE_VALUE[TYPE_COUNT] = {20, 10, 100, 100}; // strength: start of its growth
    static constexpr int VALUE_STEP[TYPE_COUNT] = {0, 1, 20, 5};      // strength grows by its rule
    static constexpr int UNLOCK_FACTOR[TYPE_COUNT] = {2, 3, 2, 3};
    static constexpr int UNLOCK_OFFSET[TYPE_COUNT] = {15, 30, 20, 30};
    static constexpr int UNLOCK_SHIFT = 40;
    static constexpr const char* TAG[TYPE_COUNT] = {"Strength", "Critical", "HP", "MP"};

    // Strength adds (value / 100) + STRENGTH_GROWTH per level.
    static constexpr int STRENGTH_GROWTH = 4;
    static constexpr int COIN_BASE_COST = 300;
    static constexpr int COIN_COST_STEP = 100;
    static constexpr int COIN_COST_CAP = 10000;
    static constexpr int CRYSTAL_BASE_COST = 4;

    // The value argument that stands for the current level.
    static constexpr int CURRENT_LEVEL = -1;

    explicit HeroProperty(HeroPropertyType type) : m_eType(type) {}

    HeroPropertyType getType() const { return m_eType; }
    int getLevel() const { return m_nLevel; }
    int getMaxLv() const;
    // The value at `level` (CURRENT_LEVEL for the current one) with the bonus of the jewel in
    // the hero's current gun. The hero tab asks for the level after the current one, so the
    // formula runs up to one past the top; levels below 0 or beyond that read as the nearest end.
    int getValueByLv(int level) const;
    // The stage the player must have reached before the next level can be bought.
    int getUnlockGameStage() const;
    int getCoinCost() const;    // 0 for the crystal-paid types
    int getCrystalCost() const; // 0 for the coin-paid types
    const char* getTag() const { return TAG[m_eType]; }
    // The hero tab takes its texts from the string table; this stays empty.
    std::string getDescription() const { return std::string(); }

    // Level + 1, written under the tag and flushed. The caller has taken the payment.
    void upgrade();
    // Reads the level (absent: 0). A stored level outside 0..max is held at the nearest end
    // with one log line, so no formula ever sees it.
    void Deserialize();

private:
    bool paidWithCoins() const { return m_eType == Strength || m_eType == HP; }
    int valueWithoutJewel(int level) const;
    int withJewelBonus(int value) const;

    HeroPropertyType m_eType;
    int m_nLevel = 0;
};
