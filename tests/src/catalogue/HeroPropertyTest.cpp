/*
 * Checks the level, value, price and unlock stage of the hero's four upgradable properties against
 * tables of expected numbers. A level gets into a property through the key-value store: a test
 * plants it under the property's tag, then either a free-standing property deserializes it or the
 * whole profile loads it. Values are asked for by explicit level or by the CURRENT_LEVEL marker,
 * and both routes must agree. The later tests add the jewel in the hero's gun, stored levels
 * outside the table, the step past the top level and a process restart.
 */
#include "catalogue/HeroProperty.h"

#include "CatalogueFixture.h"
#include "battle/Hero.h"
#include "catalogue/Jewel.h"
#include "catalogue/Weapon.h"

#include <climits>
#include <string>

namespace gravok::test {
namespace {

class HeroPropertyTest : public CatalogueFixture {
protected:
    // A property at `level`, loaded from the store as at start-up.
    HeroProperty atLevel(HeroProperty::HeroPropertyType type, int level) {
        HeroProperty property(type);
        // The store must hold the level before Deserialize reads it. The property's own tag is the
        // key, so this also overwrites what a later profile load would find for that type.
        store().setIntegerForKey(property.getTag(), level);
        property.Deserialize();
        return property;
    }
    // Gives the player's own property by reference, so it shows what the profile load put there,
    // unlike atLevel, which returns a separate copy. Call load() first.
    HeroProperty& of(HeroProperty::HeroPropertyType type) {
        switch (type) {
        case HeroProperty::Strength:
            return player().m_strength;
        case HeroProperty::Critical:
            return player().m_critical;
        case HeroProperty::HP:
            return player().m_hp;
        case HeroProperty::MP:
            return player().m_mp;
        }
        // Reached only by a value outside the four enumerators; it gives the function a result on
        // every path.
        return player().m_strength;
    }
};

TEST_F(HeroPropertyTest, NewPlayerValuesPricesAndUnlockStages) {
    struct Case {
        HeroProperty::HeroPropertyType type;
        const char* tag;
        int maxLevel, value, coins, crystals, unlockStage;
    };
    // The negative unlock stages are simply the level 0 end of a straight line: Strength and HP
    // gain 2 stages a level from -55 and -60, Critical and MP gain 3 from -70.
    const Case cases[] = {
        {HeroProperty::Strength, "Strength", 990, 20, 300, 0, -55},
        {HeroProperty::Critical, "Critical", 40, 10, 0, 4, -70},
        {HeroProperty::HP, "HP", 990, 100, 300, 0, -60},
        {HeroProperty::MP, "MP", 40, 100, 0, 4, -70},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const HeroProperty& property = of(c.type);
        EXPECT_STREQ(property.getTag(), c.tag);
        EXPECT_EQ(property.getLevel(), 0);
        EXPECT_EQ(property.getMaxLv(), c.maxLevel);
        EXPECT_EQ(property.getValueByLv(HeroProperty::CURRENT_LEVEL), c.value);
        EXPECT_EQ(property.getValueByLv(0), c.value);
        EXPECT_EQ(property.getCoinCost(), c.coins);
        EXPECT_EQ(property.getCrystalCost(), c.crystals);
        EXPECT_EQ(property.getUnlockGameStage(), c.unlockStage);
        EXPECT_EQ(property.getDescription(), "");
    }
}

// Strength compounds: each level adds 4 plus a whole hundredth of the value so far. From 20 it
// gains 4 a level up to 100 at level 20, then 5 a level up to 200 at level 40, and reaches 653 at
// level 100. The others grow evenly: 20 a level for HP, 5 for MP, 1 for Critical.
TEST_F(HeroPropertyTest, ValuesAtNamedLevels) {
    struct Case {
        HeroProperty::HeroPropertyType type;
        int level, value;
    };
    const Case cases[] = {
        {HeroProperty::Strength, 1, 24},    {HeroProperty::Strength, 2, 28},
        {HeroProperty::Strength, 20, 100},  {HeroProperty::Strength, 21, 105},
        {HeroProperty::Strength, 30, 150},  {HeroProperty::Strength, 40, 200},
        {HeroProperty::Strength, 100, 653}, {HeroProperty::Critical, 40, 50},
        {HeroProperty::HP, 10, 300},        {HeroProperty::MP, 10, 150},
        {HeroProperty::MP, 40, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " level " + std::to_string(c.level));
        EXPECT_EQ(HeroProperty(c.type).getValueByLv(c.level), c.value);
        EXPECT_EQ(atLevel(c.type, c.level).getValueByLv(HeroProperty::CURRENT_LEVEL), c.value);
    }
}

// Coin prices are 300 plus 100 a level, held at 10000: level 96 gives 9900 and level 97 gives
// 10000. Crystal prices are 4 plus the level, so 24 gives 28. For the unlock stage, MP at 39 gives
// 3 x 39 - 70 = 47.
TEST_F(HeroPropertyTest, PricesAndUnlockStagesOfTheNextLevel) {
    struct Case {
        HeroProperty::HeroPropertyType type;
        int level, coins, crystals, unlockStage;
    };
    const Case cases[] = {
        {HeroProperty::Strength, 96, 9900, 0, 137},  // one below the cap
        {HeroProperty::Strength, 97, 10000, 0, 139}, // the cap is reached ...
        {HeroProperty::HP, 500, 10000, 0, 940},      // ... and stays
        {HeroProperty::Critical, 24, 0, 28, 2},      {HeroProperty::MP, 24, 0, 28, 2},
        {HeroProperty::MP, 39, 0, 43, 47}, // the last level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " level " + std::to_string(c.level));
        const HeroProperty property = atLevel(c.type, c.level);
        EXPECT_EQ(property.getCoinCost(), c.coins);
        EXPECT_EQ(property.getCrystalCost(), c.crystals);
        EXPECT_EQ(property.getUnlockGameStage(), c.unlockStage);
    }
}

// The jewel in the hero's current gun raises its own property only.
TEST_F(HeroPropertyTest, JewelBonusComesOnlyFromTheHerosCurrentGun) {
    struct Case {
        const char* name;
        HeroProperty::HeroPropertyType type;
        int level;
        Jewel::JewelType jewelType;
        int grade;
        bool inCurrentGun;
        int value;
    };
    // Life, grade 2, adds 12 % (300 to 336) and Strength, grade 4, adds 30 % (200 to 260), while
    // Critic, grade 4, adds 12 points to the base of 10. Fractions are cut off, not rounded.
    const Case cases[] = {
        {"life jewel grade 2 on HP 300", HeroProperty::HP, 10, Jewel::Jewel_Life, 2, true, 336},
        {"mana jewel grade 0 on MP 150", HeroProperty::MP, 10, Jewel::Jewel_Mana, 0, true, 170},
        {"critic jewel grade 4 adds points", HeroProperty::Critical, 0, Jewel::Jewel_Critic, 4, true, 22},
        {"strength jewel grade 4 on 200", HeroProperty::Strength, 40, Jewel::Jewel_Strength, 4, true, 260},
        // 100 x (1 + 5 / 100) in single precision is just below 105.
        {"strength jewel grade 0 on 100", HeroProperty::Strength, 20, Jewel::Jewel_Strength, 0, true, 104},
        {"mana jewel on HP", HeroProperty::HP, 10, Jewel::Jewel_Mana, 4, true, 300},
        {"skull jewel on strength", HeroProperty::Strength, 20, Jewel::Jewel_Skull, 4, true, 100},
        {"strength jewel in another gun", HeroProperty::Strength, 20, Jewel::Jewel_Strength, 4, false, 100},
    };
    load();
    // This reference keeps the hero alive while the player points at it; the pointer is cleared
    // again before the test ends.
    engine::RefPtr<Hero> hero(Hero::create());
    player().m_ptrHero = hero.get();
    hero->m_ptrWeapon = player().m_vWeapons[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Weapon 0 was made the hero's current gun above, so weapon 1 stands for a gun that is
        // owned but not in hand.
        Weapon* holder = player().m_vWeapons[c.inCurrentGun ? 0 : 1];
        // The jewel list is laid out type by type with LEVEL_COUNT grades each, hence type x
        // LEVEL_COUNT + grade.
        holder->inlayJewel(
            player().m_vJewels[static_cast<size_t>(c.jewelType * Jewel::LEVEL_COUNT + c.grade)]);
        // This temporary property has no link to the player, so the bonus must be looked up
        // through the player's hero at the time of the call.
        EXPECT_EQ(HeroProperty(c.type).getValueByLv(c.level), c.value);
        // Empties the gun so that one case's jewel cannot count in the next.
        holder->inlayJewel(nullptr);
    }
    // Without a hero nothing is raised.
    player().m_vWeapons[0]->inlayJewel(player().m_vJewels[2 * Jewel::LEVEL_COUNT + 4]);
    // The jewel stays in weapon 0 here; only the hero is taken away, and level 40 reads as its
    // plain 200.
    player().m_ptrHero = nullptr;
    EXPECT_EQ(HeroProperty(HeroProperty::Strength).getValueByLv(40), 200);
}

// Stored levels past either end are held at the end once, with one line each, and every
// formula then stays inside the table.
TEST_F(HeroPropertyTest, FarOutStoredLevelsAreHeldAtTheEnds) {
    // All four levels are planted before load(), because the profile reads them only then.
    store().setIntegerForKey("Strength", 2000000000);
    store().setIntegerForKey("HP", -5);
    store().setIntegerForKey("Critical", INT_MIN);
    store().setIntegerForKey("MP", INT_MAX);
    load();
    EXPECT_EQ(player().m_strength.getLevel(), 990);
    EXPECT_EQ(player().m_hp.getLevel(), 0);
    EXPECT_EQ(player().m_critical.getLevel(), 0);
    EXPECT_EQ(player().m_mp.getLevel(), 40);
    // One warning for each of the four properties, whether the level was too high or too low.
    EXPECT_EQ(warningsWith("HeroProperty: stored"), 4u);
    EXPECT_EQ(player().m_hp.getValueByLv(HeroProperty::CURRENT_LEVEL), 100);
    EXPECT_EQ(player().m_mp.getValueByLv(HeroProperty::CURRENT_LEVEL), 300);
    // Strength has compounded over 990 levels here, so the check is only that the sum has stayed
    // positive.
    EXPECT_GT(player().m_strength.getValueByLv(HeroProperty::CURRENT_LEVEL), 0);
    EXPECT_EQ(player().m_strength.getCoinCost(), 10000);
    EXPECT_EQ(player().m_strength.getUnlockGameStage(), 990 * 2 - 55);
    // A far-out argument reads as the nearest end of what the hero tab can ask for.
    EXPECT_EQ(player().m_strength.getValueByLv(INT_MAX), player().m_strength.getValueByLv(991));
    // The lowest int reads as level 0, which is HP's starting 100.
    EXPECT_EQ(player().m_hp.getValueByLv(INT_MIN), 100);
}

// At the top level the hero tab still shows the formula's next step as its "next" value.
TEST_F(HeroPropertyTest, TheNextValueAtTheTopLevelFollowsTheFormula) {
    struct Case {
        HeroProperty::HeroPropertyType type;
        int top, current, next;
    };
    const Case cases[] = {
        {HeroProperty::Critical, 40, 50, 51},
        {HeroProperty::MP, 40, 300, 305},
        {HeroProperty::HP, 990, 19900, 19920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const HeroProperty property = atLevel(c.type, c.top);
        EXPECT_EQ(property.getMaxLv(), c.top);
        EXPECT_EQ(property.getValueByLv(HeroProperty::CURRENT_LEVEL), c.current);
        // One level past the top is still answered by the formula instead of being held: HP goes
        // from 19900 to 19920.
        EXPECT_EQ(property.getValueByLv(c.top + 1), c.next);
    }
    // Strength keeps its own growth one level on: 1 % of the value plus 4.
    HeroProperty strength(HeroProperty::Strength);
    const int top = strength.getValueByLv(990);
    // The division drops the remainder, as in the growth itself: a value of 653 would step to 653
    // + 6 + 4 = 663.
    EXPECT_EQ(strength.getValueByLv(991), top + top / 100 + 4);
}

TEST_F(HeroPropertyTest, UpgradesSurviveARestartAndStopAtTheTop) {
    load();
    player().m_hp.upgrade();
    player().m_hp.upgrade();
    player().m_critical.upgrade();
    // Five calls more than MP has levels; those past level 40 must leave it unchanged.
    for (int i = 0; i < 45; ++i)
        player().m_mp.upgrade();
    EXPECT_EQ(player().m_mp.getLevel(), 40);
    // Only committed data outlives this, so the levels below show that the upgrades reached the
    // disk.
    restartProcess();
    EXPECT_EQ(player().m_hp.getLevel(), 2);
    EXPECT_EQ(player().m_hp.getValueByLv(HeroProperty::CURRENT_LEVEL), 140);
    EXPECT_EQ(player().m_critical.getLevel(), 1);
    EXPECT_EQ(player().m_mp.getLevel(), 40);
    EXPECT_EQ(player().m_strength.getLevel(), 0);
    // A stored level exactly at the top, as MP's 40 is now, counts as in range and must load
    // without a warning.
    EXPECT_EQ(warningsWith("HeroProperty"), 0u);
}

} // namespace
} // namespace gravok::test
