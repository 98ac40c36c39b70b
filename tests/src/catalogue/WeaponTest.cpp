/*
 * Checks the thirty guns of the player's list: identity, unlock stages, power, prices, skill
 * bonuses, inlaid jewels, pictures on the hero and storage. The list holds ten hand guns, ten shot
 * guns and ten rocket launchers, and a gun is addressed by its position there. Common values come
 * from Weapon, while price, bonus and picture calls go through WeaponInterface, reached by a cast
 * from the same object. Power and damage combine the gun, the stage and the hero's strength, so
 * those tests set the stage before anything else. Stored values must be in place before the
 * profile is loaded.
 */
#include "catalogue/Weapon.h"

#include "CatalogueFixture.h"
#include "battle/Hero.h"
#include "catalogue/HandGun.h"
#include "catalogue/Jewel.h"
#include "catalogue/RocketLauncher.h"
#include "catalogue/ShotGun.h"
#include "catalogue/WeaponInterface.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/resource/SpriteFrameCache.h"

#include <climits>
#include <map>
#include <string>

namespace gravok::test {
namespace {

// List positions of the guns the cases name.
constexpr size_t HG = 0, SG = 10, RL = 20;

class WeaponTest : public CatalogueFixture {
protected:
    // Positions count from 0 and gun indexes from 1, so gun(SG + 2) is shot gun 3. The list has to
    // be loaded first.
    Weapon& gun(size_t position) { return *player().m_vWeapons[position]; }
    WeaponInterface& interfaceOf(size_t position) {
        // Weapon does not offer the interface itself, so the cast looks at the real type of the
        // object. EXPECT is used because ASSERT contains a bare return, which does not compile in
        // a function that returns a value.
        auto* gunInterface = dynamic_cast<WeaponInterface*>(&gun(position));
        EXPECT_NE(gunInterface, nullptr);
        return *gunInterface;
    }
    Jewel& listJewel(int type, int grade) {
        // Same order as the player's list: type first, then five grades, so type 2 at grade 3 is
        // entry 13.
        return *player().m_vJewels[static_cast<size_t>(type * 5 + grade)];
    }
};

TEST_F(WeaponTest, TheThirtyGunsInListOrder) {
    load();
    ASSERT_EQ(player().m_vWeapons.size(), 30u);
    const char* tags[3] = {"7HandGun_", "7ShotGun_", "14RocketLauncher_"};
    const float coolDowns[3] = {0.0f, 0.125f, 0.25f};
    // Kind and index both follow from the position: entry 23 has kind 23 / 10 = 2 and index 23 %
    // 10 + 1 = 4, which gives the tag "14RocketLauncher_4" and a cool-down of 0.25.
    for (size_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        Weapon& w = gun(i);
        EXPECT_EQ(w.getWeaponType(), static_cast<int>(i / 10));
        EXPECT_EQ(w.getIndex(), static_cast<int>(i % 10 + 1));
        EXPECT_EQ(w.getWeaponTag(), tags[i / 10] + std::to_string(i % 10 + 1));
        // Comparing floats exactly works here because 0, 0.125 and 0.25 have exact binary forms.
        EXPECT_EQ(w.m_fCoolDown, coolDowns[i / 10]);
        EXPECT_EQ(w.isUnlocked(), i == 0); // a new player owns hand gun 1 only
        EXPECT_EQ(w.getJewel(), nullptr);
        EXPECT_TRUE(w.m_bCanFire);
    }
    EXPECT_EQ(gun(RL + 9).getJewelKey(), "14RocketLauncher_10_Jewel");
    EXPECT_EQ(gun(SG + 2).getPictureFrameName(), "ShotGun3.png");
    EXPECT_EQ(gun(RL + 9).getPictureFrameName(), "RocketLauncher10.png");
    // Shot guns and rocket launchers share a bone, so their slots must not overlap: a shot gun
    // uses its index (3), a launcher its index plus 10 (10 + 10 = 20).
    EXPECT_EQ(gun(SG + 2).getDisplaySlot(), 3);
    EXPECT_EQ(gun(RL + 9).getDisplaySlot(), 20);
}

TEST_F(WeaponTest, CreateWeaponMakesTheKindsAndNothingElse) {
    struct Case {
        int type;
        bool made;
    };
    // Only kinds 0 to 2 exist. The other numbers have to give null rather than a gun of some
    // default kind.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {5, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Weapon* w = Weapon::CreateWeapon(static_cast<Weapon::WeaponType>(c.type), 4);
        EXPECT_EQ(w != nullptr, c.made);
        if (!w) continue;
        EXPECT_EQ(w->getWeaponType(), c.type);
        EXPECT_EQ(w->getIndex(), 4);
        EXPECT_NE(dynamic_cast<WeaponInterface*>(w), nullptr);
    }
    // The type number alone would not show which class was built, so the class is checked
    // separately for each kind.
    EXPECT_NE(dynamic_cast<HandGun*>(Weapon::CreateWeapon(Weapon::Hand_Gun, 1)), nullptr);
    EXPECT_NE(dynamic_cast<ShotGun*>(Weapon::CreateWeapon(Weapon::Shot_Gun, 1)), nullptr);
    EXPECT_NE(dynamic_cast<RocketLauncher*>(Weapon::CreateWeapon(Weapon::Rocket_Launcher, 1)), nullptr);
}

TEST_F(WeaponTest, CloneKeepsTheKindIndexAndLockButNotTheJewel) {
    load();
    // The lock and the jewel are both changed from their starting values, so the copy shows which
    // of the two is carried over.
    gun(SG + 4).unLock();
    gun(SG + 4).inlayJewel(&listJewel(2, 1));
    // The RefPtr holds the copy for as long as the checks need it, since the clone is not part of
    // the player's list.
    engine::RefPtr<Weapon> copy(gun(SG + 4).clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), &gun(SG + 4));
    EXPECT_EQ(copy->getWeaponType(), Weapon::Shot_Gun);
    EXPECT_EQ(copy->getIndex(), 5);
    EXPECT_TRUE(copy->isUnlocked());
    EXPECT_EQ(copy->getJewel(), nullptr);
    EXPECT_EQ(copy->m_fCoolDown, 0.125f);
}

TEST_F(WeaponTest, UnlockStagesAndBaseAttackPower) {
    struct Case {
        size_t position;
        int stage, unlock, paidUnlock, baseAttack;
    };
    // The rows for guns 1 to 9 fit simple rules. The unlock stage rises by 15 per gun from 1, 6 or
    // 11, so hand gun 9 opens at 1 + 8 * 15 = 121. The paid stage lies 15 earlier (106), and may
    // be negative. The base attack is 6 * unlock + 34, here 6 * 121 + 34 = 760. The tenth guns
    // have unlock stage 0 and do not fit that attack rule.
    const Case cases[] = {
        {HG, 1, 1, -14, 40},        {HG + 1, 1, 16, 1, 130},    {HG + 8, 1, 121, 106, 760},
        {SG, 1, 6, -9, 70},         {SG + 8, 1, 126, 111, 790}, {RL, 1, 11, -4, 100},
        {RL + 8, 1, 131, 116, 820}, {HG + 9, 1, 0, -15, 86},    {SG + 9, 7, 0, -15, 142},
        {RL + 9, 50, 0, -15, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " at stage " + std::to_string(c.stage));
        atStage(c.stage);
        EXPECT_EQ(gun(c.position).getUnlockGameStage(), c.unlock);
        EXPECT_EQ(gun(c.position).getPaidUnlockGameStage(), c.paidUnlock);
        EXPECT_EQ(gun(c.position).getBaseAttackPower(), c.baseAttack);
    }
}

TEST_F(WeaponTest, AttackPowerAndDamageWithTheHerosStrength) {
    struct Case {
        size_t position;
        int strength, attack, bullet, explosion;
    };
    // Attack is base attack plus strength: hand gun 1 has 40 + 20 = 60. Damage is a share of it
    // with the fraction cut off: for the hand gun 0.55 fits, as 60 gives 33 and 141 gives 77.55,
    // so 77. Only the launcher has explosion damage, a fifth of its attack: 201 gives 40.2, so 40.
    const Case cases[] = {
        {HG, 20, 60, 33, 0},   {SG, 20, 90, 36, 0},   {RL, 20, 120, 92, 24},
        {HG, 101, 141, 77, 0}, {SG, 101, 171, 68, 0}, {RL, 101, 201, 154, 40},
    };
    load();
    // No hero yet: the strength property stands in for it.
    EXPECT_EQ(gun(HG).getAttackPower(), 60);
    // The hero is held by the test for its whole length, because the player's pointer is read in
    // each damage call below.
    engine::RefPtr<Hero> hero(Hero::create());
    player().m_ptrHero = hero.get();
    EXPECT_EQ(hero->m_nStrength, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " with strength " + std::to_string(c.strength));
        hero->m_nStrength = c.strength;
        EXPECT_EQ(gun(c.position).getAttackPower(), c.attack);
        EXPECT_EQ(gun(c.position).getBulletDamage(), c.bullet);
        EXPECT_EQ(gun(c.position).getExplodeDamage(), c.explosion);
    }
}

TEST_F(WeaponTest, PricesPerStageWindow) {
    struct Case {
        size_t position;
        int stage;
        Currency currency;
        int amount;
    };
    // Hand gun prices fall in steps of five stages until the gun unlocks. Hand gun 2 unlocks at 16
    // and costs 2000 from then on, but 3 times that at stages 1 to 5, 2.5 times at 6 to 10 and
    // twice at 11 to 15. The shot gun and launcher rows with a change show just one step, from
    // double to single price: shot gun 3 drops from 72 to 36 at its unlock stage 36. The tenth
    // launcher costs the same at stage 1 and at stage 500.
    const Case cases[] = {
        {HG, 1, Currency::Coin, 500},
        {HG + 1, 1, Currency::Coin, 6000},
        {HG + 1, 5, Currency::Coin, 6000},
        {HG + 1, 6, Currency::Coin, 5000},
        {HG + 1, 10, Currency::Coin, 5000},
        {HG + 1, 11, Currency::Coin, 4000},
        {HG + 1, 15, Currency::Coin, 4000},
        {HG + 1, 16, Currency::Coin, 2000},
        {HG + 1, 300, Currency::Coin, 2000},
        {HG + 8, 107, Currency::Coin, 200000}, // 3 x 120000, held at the cap
        {HG + 9, 1, Currency::Coin, 200000},
        {SG + 2, 21, Currency::Crystal, 72},
        {SG + 2, 30, Currency::Crystal, 72},
        {SG + 2, 35, Currency::Crystal, 72},
        {SG + 2, 36, Currency::Crystal, 36},
        {SG + 8, 111, Currency::Crystal, 180}, // 2 x 140 held at the cap
        {RL, 1, Currency::Crystal, 32},
        {RL, 11, Currency::Crystal, 16},
        {RL + 9, 1, Currency::Crystal, 200},
        {RL + 9, 500, Currency::Crystal, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " at stage " + std::to_string(c.stage));
        atStage(c.stage);
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // of macro arguments.
        EXPECT_EQ(interfaceOf(c.position).getCost(), (WeaponCost{c.currency, c.amount}));
    }
}

TEST_F(WeaponTest, BuiltInSkillBonus) {
    struct Case {
        size_t position;
        std::map<int, int> bonus;
    };
    // The rows fit a number of points dealt out in turn, starting at the kind's first skill. Hand
    // guns get index - 1, shot guns the index, launchers index + 1. Launcher 4 has 5 points, dealt
    // as 2, 2, 1; shot gun 10 has 10, dealt as 4, 3, 3.
    const Case cases[] = {
        {HG, {{3, 0}, {4, 0}, {5, 0}}},       {HG + 5, {{3, 2}, {4, 2}, {5, 1}}},
        {HG + 9, {{3, 3}, {4, 3}, {5, 3}}},   {SG, {{6, 1}, {7, 0}, {8, 0}}},
        {SG + 9, {{6, 4}, {7, 3}, {8, 3}}},   {RL + 3, {{9, 2}, {10, 2}, {11, 1}}},
        {RL + 9, {{9, 4}, {10, 4}, {11, 3}}},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // The maps are compared whole, so a skill with no bonus still has to be present with the
        // value 0.
        EXPECT_EQ(interfaceOf(c.position).additionSkill(), c.bonus);
    }
}

TEST_F(WeaponTest, StoredJewelTexts) {
    struct Case {
        const char* text;
        int type, grade; // -1: no jewel
        size_t warnings;
    };
    // A valid text is two numbers with one comma and nothing around them, types 0 to 5 and grades
    // 0 to 4. Spaces, a third number or a missing half make the whole text invalid; no part of it
    // is used. 99999999999 is there because it does not fit a 32-bit int.
    const Case cases[] = {
        {"5,4", 5, 4, 0},      {"2,3", 2, 3, 0},    {"0,0", 0, 0, 0},
        {"", -1, -1, 0},       {"5", -1, -1, 1},    {"5,", -1, -1, 1},
        {",4", -1, -1, 1},     {"6,0", -1, -1, 1},  {"0,5", -1, -1, 1},
        {"-1,2", -1, -1, 1},   {"a,b", -1, -1, 1},  {"1,2,3", -1, -1, 1},
        {" 1,2", -1, -1, 1},   {"1,2 ", -1, -1, 1}, {"99999999999,1", -1, -1, 1},
        {"%s%n,1", -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        store().setStringForKey("7ShotGun_3_Jewel", c.text);
        // Cleared before the reload that reads the text, so the warning count belongs to this case
        // alone.
        clearLog();
        reload();
        Jewel* jewel = gun(SG + 2).getJewel();
        EXPECT_EQ(warningsWith("stored jewel"), c.warnings);
        if (c.type < 0) {
            EXPECT_EQ(jewel, nullptr);
            // An inlaid jewel is a child node of its gun, so a rejected text must not leave a
            // child behind either.
            EXPECT_EQ(gun(SG + 2).getChildrenCount(), 0u);
            continue;
        }
        ASSERT_NE(jewel, nullptr);
        EXPECT_EQ(jewel->getJewelType(), c.type);
        EXPECT_EQ(jewel->getJewelLevel(), c.grade);
        EXPECT_EQ(jewel->getParent(), &gun(SG + 2));
    }
}

// Stages and strengths far out of range: every number stays defined (the sanitizer build
// stops the test on any overflow).
TEST_F(WeaponTest, FarOutStagesAndStrengthsCrashNothing) {
    // The hero is created anew for each stage, after atStage has set it, and handed to the player
    // for the damage calls.
    for (int stage : {2000000000, INT_MAX, -2000000000, INT_MIN}) {
        SCOPED_TRACE(stage);
        atStage(stage);
        engine::RefPtr<Hero> hero(Hero::create());
        player().m_ptrHero = hero.get();
        for (int strength : {INT_MAX, INT_MIN, 20}) {
            hero->m_nStrength = strength;
            for (Weapon* w : player().m_vWeapons) {
                auto* gunInterface = dynamic_cast<WeaponInterface*>(w);
                ASSERT_NE(gunInterface, nullptr);
                // The results are dropped on purpose: with INT_MAX as strength there is no
                // sensible number to expect, only that adding it to the base does not overflow.
                // The price is checked, as a wrapped one would be zero or negative.
                w->getBaseAttackPower();
                w->getAttackPower();
                w->getBulletDamage();
                w->getExplodeDamage();
                EXPECT_GT(gunInterface->getCost().amount, 0);
            }
        }
        // The player's pointer is cleared before the RefPtr lets go of this hero at the end of the
        // pass, so the next atStage runs without it.
        player().m_ptrHero = nullptr;
    }
    // A stored stage past the last one reads as the last one, so the guns are those of stage 9999.
    atStage(Player::MAX_STAGE);
    const int attack = gun(RL + 9).getBaseAttackPower();
    const int explode = gun(RL + 9).getExplodeDamage();
    EXPECT_GT(attack, 0);
    atStage(2000000000);
    EXPECT_EQ(player().Stage(), Player::MAX_STAGE);
    EXPECT_EQ(gun(RL + 9).getBaseAttackPower(), attack);
    EXPECT_EQ(gun(RL + 9).getExplodeDamage(), explode);
}

TEST_F(WeaponTest, InlayReplacesTheJewelAndIsStored) {
    load();
    // The inlay writes the jewel's type and grade to the store at once, in the same form that
    // loading reads.
    gun(HG).inlayJewel(&listJewel(2, 3));
    EXPECT_EQ(store().getStringForKey("7HandGun_1_Jewel"), "2,3");
    gun(HG).inlayJewel(&listJewel(5, 0));
    EXPECT_EQ(gun(HG).getJewel(), &listJewel(5, 0));
    EXPECT_EQ(store().getStringForKey("7HandGun_1_Jewel"), "5,0");
    // A replaced jewel does not go back to stock.
    EXPECT_EQ(listJewel(2, 3).getJewelCount(), Jewel::NEVER_OWNED);

    // A jewel of its own, dropped and inlaid without being kept by anybody else, stays alive.
    gun(RL).inlayJewel(Jewel::CreateJewel(Jewel::Jewel_Critic, Jewel::Jewel_Level_4));
    // Emptying the pool drops the reference that came with creation. The jewel survives only if
    // the gun took one of its own.
    engine::AutoreleasePool::current().clear();
    ASSERT_NE(gun(RL).getJewel(), nullptr);
    // 12 is the critic effect at the fifth grade, so Jewel_Level_4 counts from 0.
    EXPECT_EQ(gun(RL).getJewel()->getJewelEffect(), 12);
}

// The gun pictures hang on the hero's gun bones: every gun adds its own slot, the current gun
// switches the bones of its kind's poses to it.
TEST_F(WeaponTest, GunPicturesOnTheHerosArmatures) {
    load();
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("Weapon/Weapon.plist"));
    auto data = std::make_shared<engine::ArmatureData>();
    data->name = "pose";
    for (const char* name : {"gun1", "gun2", "gun3"}) {
        engine::BoneData bone;
        bone.name = name;
        // One empty display fills slot 0 of each bone, so the guns' slots start at 1 and a bone
        // that nobody switches shows no picture.
        bone.displays.push_back({});
        data->bones.push_back(bone);
    }
    engine::RefPtr<Hero> hero(Hero::create());
    // Armatures 0 and 1 are for the hand guns, 9 for the shot guns alone, and 10 to 12 for shot
    // guns and launchers. They are built from the same data, yet the pictures added to one do not
    // appear in another, as the different counts below show.
    const int poses[] = {0, 1, 9, 10, 11, 12};
    for (int state : poses)
        hero->setArmature(state, engine::Armature::createWithData(data));
    for (Weapon* w : player().m_vWeapons) {
        dynamic_cast<WeaponInterface*>(w)->setWeaponArmatureInUI(hero.get(), false);
        dynamic_cast<WeaponInterface*>(w)->setWeaponArmatureInBattle(hero.get(), false);
    }
    auto shown = [&](int state, const char* bone) {
        return hero->getArmature(state)->getBone(bone)->getShownFrame();
    };
    auto frameOf = [](const char* name) {
        return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    };
    engine::Bone* gun1 = hero->getArmature(10)->getBone("gun1");
    // The empty slot 0 plus 10 shot guns plus 10 launchers makes 21.
    ASSERT_EQ(gun1->getDisplayCount(), 21); // shot guns 1..10, rocket launchers 11..20
    EXPECT_EQ(gun1->getDisplay(3)->frame.get(), frameOf("ShotGun3.png"));
    EXPECT_EQ(gun1->getDisplay(13)->frame.get(), frameOf("RocketLauncher3.png"));
    EXPECT_EQ(hero->getArmature(1)->getBone("gun2")->getDisplay(7)->frame.get(), frameOf("HandGun7.png"));
    // Rocket launchers have no running-shot pose: armature 9 holds only the shot guns.
    EXPECT_EQ(hero->getArmature(9)->getBone("gun1")->getDisplayCount(), 11);

    // The order matters for the checks below: launcher 10 comes after shot gun 3 and takes over
    // armatures 10 to 12, while 9 keeps the shot gun because no launcher has a slot there.
    dynamic_cast<WeaponInterface*>(&gun(SG + 2))->changeWeaponBoneInBattle(hero.get());
    dynamic_cast<WeaponInterface*>(&gun(RL + 9))->changeWeaponBoneInBattle(hero.get());
    dynamic_cast<WeaponInterface*>(&gun(HG + 3))->changeWeaponBoneInUI(hero.get());
    EXPECT_EQ(shown(9, "gun1"), frameOf("ShotGun3.png"));
    for (int state : {10, 11, 12})
        EXPECT_EQ(shown(state, "gun1"), frameOf("RocketLauncher10.png")) << state;
    for (int state : {0, 1}) {
        EXPECT_EQ(shown(state, "gun2"), frameOf("HandGun4.png")) << state;
        EXPECT_EQ(shown(state, "gun3"), frameOf("HandGun4.png")) << state;
        // Hand guns are shown on gun2 and gun3 only, so gun1 stays on its empty slot.
        EXPECT_EQ(shown(state, "gun1"), nullptr) << state;
    }
}

// Everything the catalogue stores comes back in a new process exactly.
TEST_F(WeaponTest, ARestartRestoresLevelsStocksGunsAndJewels) {
    load();
    player().m_strength.upgrade();
    player().m_strength.upgrade();
    player().m_mp.upgrade();
    gun(HG + 1).unLock();
    gun(SG + 2).unLock();
    gun(RL + 9).unLock();
    gun(HG + 1).inlayJewel(&listJewel(0, 2));
    gun(RL + 9).inlayJewel(&listJewel(5, 4));
    listJewel(0, 2).increaseJewel(4);
    // One gained and one spent leaves a stock of 0, which must come back as 0 and not as never
    // owned.
    listJewel(3, 1).increaseJewel(1);
    listJewel(3, 1).increaseJewel(-1);

    // Holds plain numbers and no pointers, so a copy taken before the restart can still be
    // compared afterwards.
    struct Snapshot {
        std::vector<int> levels, stocks, jewels;
        std::vector<bool> unlocked;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [this] {
        Snapshot s;
        for (const HeroProperty* p :
             {&player().m_strength, &player().m_critical, &player().m_hp, &player().m_mp})
            s.levels.push_back(p->getLevel());
        for (const Jewel* j : player().m_vJewels)
            s.stocks.push_back(j->getJewelCount());
        for (const Weapon* w : player().m_vWeapons) {
            s.unlocked.push_back(w->isUnlocked());
            // Type and grade are packed into one number: the skull jewel (5, 4) becomes 29, the
            // life jewel (0, 2) becomes 2, and -1 marks a gun without a jewel.
            s.jewels.push_back(
                w->getJewel() ? w->getJewel()->getJewelType() * 5 + w->getJewel()->getJewelLevel() : -1);
        }
        return s;
    };
    const Snapshot before = snapshot();
    restartProcess();
    EXPECT_TRUE(snapshot() == before);
    // Fixed values as well as the comparison, because two snapshots would also match if the
    // changes had never taken effect before the restart.
    EXPECT_EQ(player().m_strength.getLevel(), 2);
    EXPECT_TRUE(gun(RL + 9).isUnlocked());
    ASSERT_NE(gun(RL + 9).getJewel(), nullptr);
    EXPECT_EQ(gun(RL + 9).getJewel()->getJewelName(), "Jewel_Skull_lv4");
    EXPECT_EQ(listJewel(0, 2).getJewelCount(), 4);
    EXPECT_EQ(listJewel(3, 1).getJewelCount(), 0);
}

} // namespace
} // namespace gravok::test
