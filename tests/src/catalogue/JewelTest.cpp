/*
 * Checks the jewel catalogue against fixed tables: effects, prices, names, pictures, appearance
 * weights, drops, stock and its storage. Tests that need the player's own jewels first load the
 * profile and then reach them through listJewel, while CreateJewel and DropAJewel give jewels
 * outside that list. A drop consumes two random numbers, first for the type and then for the
 * grade, and the grade depends on the current stage. Stock changes go to the key-value store, so
 * values put there by a test must precede load(), and what survives is read back after a restart
 * or from the files on disk.
 */
#include "catalogue/Jewel.h"

#include "CatalogueFixture.h"
#include "catalogue/Achievement.h"
#include "engine/resource/SpriteFrameCache.h"

#include <array>
#include <climits>
#include <filesystem>
#include <string>

namespace gravok::test {
namespace {

class JewelTest : public CatalogueFixture {
protected:
    // The player's list is ordered by type and then by grade. Jewel_Skull (5) at grade 2 is entry
    // 5 * 5 + 2 = 27. There is no range check, and the list is filled only once the profile has
    // been loaded.
    Jewel& listJewel(Jewel::JewelType type, int grade) {
        return *player().m_vJewels[static_cast<size_t>(type * Jewel::LEVEL_COUNT + grade)];
    }
    // A drop whose type draw and grade draw are the given numbers.
    Jewel* dropWith(int typeDraw, int gradeDraw) {
        // The type number has to be pushed first, because the drop takes its type draw before its
        // grade draw. Swapped, a grade draw such as 1013 would be read as a type.
        game().scripted().push(static_cast<uint32_t>(typeDraw));
        game().scripted().push(static_cast<uint32_t>(gradeDraw));
        return Jewel::DropAJewel();
    }
    // Needed before dropWith, which only queues numbers and does not switch the random source
    // itself.
    void useScriptedRandom() { game().useScriptedRandom(); }
};

TEST_F(JewelTest, EffectsAndPricesByTypeAndGrade) {
    struct Case {
        Jewel::JewelType type;
        // Both arrays are indexed by grade, so they need one entry for each of the LEVEL_COUNT
        // grades.
        std::array<int, 5> effects, prices;
    };
    const Case cases[] = {
        {Jewel::Jewel_Life, {4, 8, 12, 16, 24}, {2, 5, 12, 30, 60}},
        {Jewel::Jewel_Mana, {20, 40, 60, 80, 120}, {2, 5, 12, 30, 60}},
        {Jewel::Jewel_Strength, {5, 10, 15, 20, 30}, {2, 5, 12, 30, 60}},
        {Jewel::Jewel_Critic, {2, 4, 6, 8, 12}, {2, 5, 12, 30, 60}},
        {Jewel::Jewel_HitBack, {100, 120, 140, 160, 200}, {3, 7, 18, 45, 90}},
        {Jewel::Jewel_Skull, {4, 5, 6, 7, 9}, {3, 7, 18, 45, 90}},
    };
    for (const Case& c : cases) {
        for (int grade = 0; grade < Jewel::LEVEL_COUNT; ++grade) {
            SCOPED_TRACE(std::to_string(c.type) + "," + std::to_string(grade));
            // This jewel is a separate object and not the player's list entry, so the test gets by
            // without load().
            Jewel* jewel = Jewel::CreateJewel(c.type, static_cast<Jewel::JewelLevel>(grade));
            ASSERT_NE(jewel, nullptr);
            EXPECT_EQ(jewel->getJewelEffect(), c.effects[static_cast<size_t>(grade)]);
            EXPECT_EQ(jewel->getPrice(), c.prices[static_cast<size_t>(grade)]);
        }
    }
}

TEST_F(JewelTest, NamesFramesAndKindsOutsideTheTables) {
    struct Case {
        // Plain ints rather than the enums, so that rows can hold values on both sides of the
        // valid range: types run from 0 to 5 and grades from 0 to 4.
        int type, grade;
        const char* name; // nullptr: no jewel
        const char* frame;
    };
    // The name counts grades from 0 and the picture counts them from 1: mana at grade 2 is
    // "Jewel_Mana_lv2" but "jewel_fl3.png". The last four rows step just past each end of the type
    // and grade ranges.
    const Case cases[] = {
        {0, 0, "Jewel_Life_lv0", "jewel_sm1.png"},
        {1, 2, "Jewel_Mana_lv2", "jewel_fl3.png"},
        {2, 3, "Jewel_Strength_lv3", "jewel_ll4.png"},
        {3, 1, "Jewel_Critic_lv1", "jewel_bj2.png"},
        {4, 4, "Jewel_HitBack_lv4", "jewel_jt5.png"},
        {5, 4, "Jewel_Skull_lv4", "jewel_xx5.png"},
        {6, 0, nullptr, nullptr},
        {-1, 0, nullptr, nullptr},
        {0, 5, nullptr, nullptr},
        {0, -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "," + std::to_string(c.grade));
        Jewel* jewel = Jewel::CreateJewel(static_cast<Jewel::JewelType>(c.type),
                                          static_cast<Jewel::JewelLevel>(c.grade));
        if (!c.name) {
            // An out-of-range type or grade gives a null pointer, so callers of CreateJewel with
            // unchecked numbers have to test the result. The row ends here because there is no
            // name or frame to compare.
            EXPECT_EQ(jewel, nullptr);
            continue;
        }
        ASSERT_NE(jewel, nullptr);
        EXPECT_EQ(jewel->getJewelName(), c.name);
        EXPECT_EQ(jewel->getFrameName(), c.frame);
    }
}

// A jewel from create() alone has no kind: it reads no table, keeps no stock and counts no kind
// collected (under the sanitizer a table read at type -1 stops the test).
TEST_F(JewelTest, AJewelWithoutAKindHasNoPriceEffectOrStock) {
    load();
    const Achievement& collected = *player().m_vAchievements[Achievement::JewelCollect];
    // Taken before the gain is tried, so the later comparison does not depend on how many kinds a
    // loaded profile already counts.
    const int kindsBefore = collected.currentStatus();
    Jewel* jewel = Jewel::create();
    ASSERT_NE(jewel, nullptr);
    EXPECT_EQ(jewel->getPrice(), 0);
    EXPECT_EQ(jewel->getJewelEffect(), 0);
    // A gain on a jewel without a kind is dropped as a whole: the count stays 0 and the
    // achievement does not move.
    jewel->increaseJewel(1);
    EXPECT_EQ(jewel->getJewelCount(), 0);
    EXPECT_EQ(collected.currentStatus(), kindsBefore);
    EXPECT_EQ(store().getIntegerForKey("", -7), -7);
    // Exactly one warning for the whole sequence of price, effect and gain, so those calls must
    // not log one apiece.
    EXPECT_EQ(warningsWith("Jewel: a jewel without a type and grade"), 1u);
}

TEST_F(JewelTest, AppearWeightsFollowTheStage) {
    struct Case {
        int stage;
        std::array<int, 5> weights;
        int total;
    };
    // Rarer grades gain weight as the stage rises, up to a ceiling. At stage 1 the weights add up
    // to 945 + 55 + 12 + 1 + 0 = 1013, and at the far end to 400 + 400 + 400 + 50 + 10 = 1260. The
    // extreme stages also show that the calculation does not overflow.
    const Case cases[] = {
        {1, {945, 55, 12, 1, 0}, 1013},           {10, {900, 100, 30, 6, 1}, 1037},
        {100, {450, 400, 210, 50, 10}, 1120},     {2000000000, {400, 400, 400, 50, 10}, 1260},
        {-2000000000, {945, 55, 12, 1, 0}, 1013}, // a damaged stage reads as stage 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        atStage(c.stage);
        // Running sum over the grades, compared with getTotalAppearWeight at each step. For stage
        // 1 it goes 945, 1000, 1012, 1013, 1013; the last two are equal because the top grade
        // weighs nothing there.
        int cumulative = 0;
        for (int grade = 0; grade < Jewel::LEVEL_COUNT; ++grade) {
            const auto level = static_cast<Jewel::JewelLevel>(grade);
            cumulative += c.weights[static_cast<size_t>(grade)];
            EXPECT_EQ(Jewel::getAppearWeight(level), c.weights[static_cast<size_t>(grade)]);
            EXPECT_EQ(Jewel::getTotalAppearWeight(level), cumulative);
        }
        EXPECT_EQ(cumulative, c.total);
    }
}

TEST_F(JewelTest, DropDrawTypesAndGradeBoundaries) {
    load();
    useScriptedRandom();
    // Indexed by the type draw. Two of the ten draws lead to each of the first four types, and one
    // each to hit-back (8) and skull (9), which makes those two half as frequent.
    const Jewel::JewelType types[10] = {Jewel::Jewel_Life,   Jewel::Jewel_Life,     Jewel::Jewel_Mana,
                                        Jewel::Jewel_Mana,   Jewel::Jewel_Strength, Jewel::Jewel_Strength,
                                        Jewel::Jewel_Critic, Jewel::Jewel_Critic,   Jewel::Jewel_HitBack,
                                        Jewel::Jewel_Skull};
    for (int draw = 0; draw < 10; ++draw) {
        SCOPED_TRACE(draw);
        Jewel* jewel = dropWith(draw, 0);
        ASSERT_NE(jewel, nullptr);
        EXPECT_EQ(jewel->getJewelType(), types[draw]);
    }

    struct Case {
        int stage, draw, grade;
    };
    // The grade is the first one whose cumulative weight is at least the draw, so a draw equal to
    // a sum still belongs to the lower grade. At stage 100 the sums are 450, 850, 1060, 1110 and
    // 1120: a draw of 450 gives grade 0, 451 gives grade 1, and 1111 is the first to reach grade
    // 4.
    const Case cases[] = {
        {1, 0, 0},      {1, 945, 0},    {1, 946, 1},    {1, 1000, 1},  {1, 1001, 2},
        {1, 1012, 2},   {1, 1013, 3},   {100, 450, 0},  {100, 451, 1}, {100, 1060, 2},
        {100, 1110, 3}, {100, 1111, 4}, {100, 1120, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + ": " + std::to_string(c.draw));
        atStage(c.stage);
        useScriptedRandom();
        // Type draw 0 fixes the type to life, so only the grade draw varies between the cases.
        Jewel* jewel = dropWith(0, c.draw);
        ASSERT_NE(jewel, nullptr);
        EXPECT_EQ(jewel->getJewelLevel(), c.grade);
    }
}

// Over many seeded drops at stage 1 every grade but the top one turns up.
TEST_F(JewelTest, SeededDropsAtStageOneNeverGiveTheTopGrade) {
    load();
    std::array<int, 5> grades{};
    std::array<int, 6> types{};
    // Grade 3 has a weight of 1 in 1013 at stage 1, which is about 20 hits in 20000 drops. A much
    // shorter run could miss it by chance and fail the check that grades 0 to 3 occur.
    for (int i = 0; i < 20000; ++i) {
        Jewel* jewel = Jewel::DropAJewel();
        ASSERT_NE(jewel, nullptr);
        ++grades[static_cast<size_t>(jewel->getJewelLevel())];
        ++types[static_cast<size_t>(jewel->getJewelType())];
        // No frame runs inside this loop, so the pool is emptied by hand to keep thousands of
        // dropped jewels from piling up. It comes after the last use of the jewel, which may be
        // gone afterwards.
        if (i % 1000 == 0) engine::AutoreleasePool::current().clear();
    }
    // The top grade has weight 0 at stage 1, so even one hit would mean the draw runs past the
    // last grade with a weight.
    EXPECT_EQ(grades[4], 0);
    for (int grade = 0; grade < 4; ++grade)
        EXPECT_GT(grades[static_cast<size_t>(grade)], 0) << grade;
    // Life, mana, strength and critic twice as often as hit-back and skull.
    for (int type = 0; type < 4; ++type)
        EXPECT_GT(types[static_cast<size_t>(type)], types[4] * 3 / 2) << type;
    EXPECT_GT(types[5], 0);
}

TEST_F(JewelTest, StockStartsNeverOwnedAndSurvivesARestart) {
    load();
    ASSERT_EQ(player().m_vJewels.size(), 30u);
    // Walks the list by position to pin the order listJewel relies on: entry 27 has type 27 / 5 =
    // 5 and grade 27 % 5 = 2.
    for (size_t i = 0; i < player().m_vJewels.size(); ++i) {
        EXPECT_EQ(player().m_vJewels[i]->getJewelType(), static_cast<int>(i / 5));
        EXPECT_EQ(player().m_vJewels[i]->getJewelLevel(), static_cast<int>(i % 5));
        EXPECT_EQ(player().m_vJewels[i]->getJewelCount(), Jewel::NEVER_OWNED);
    }
    // The first gain of a kind counts one kind collected; later gains do not.
    const Achievement& collected = *player().m_vAchievements[Achievement::JewelCollect];
    const int kindsBefore = collected.currentStatus();
    // The first gain starts from nothing, so the result is 1 and not NEVER_OWNED + 1.
    listJewel(Jewel::Jewel_Life, 0).increaseJewel(1);
    EXPECT_EQ(listJewel(Jewel::Jewel_Life, 0).getJewelCount(), 1);
    EXPECT_EQ(collected.currentStatus(), kindsBefore + 1);
    listJewel(Jewel::Jewel_Life, 0).increaseJewel(1);
    EXPECT_EQ(listJewel(Jewel::Jewel_Life, 0).getJewelCount(), 2);
    EXPECT_EQ(collected.currentStatus(), kindsBefore + 1);

    // Evolving three of a grade into one of the next, as the jewel tab does.
    listJewel(Jewel::Jewel_Skull, 2).increaseJewel(3);
    listJewel(Jewel::Jewel_Skull, 2).increaseJewel(-Jewel::EVOLVE_COUNT);
    listJewel(Jewel::Jewel_Skull, 3).increaseJewel(1);

    // The checks below look the jewels up again through listJewel, so no reference taken before
    // the restart is used after it.
    restartProcess();
    EXPECT_EQ(listJewel(Jewel::Jewel_Life, 0).getJewelCount(), 2);
    EXPECT_EQ(listJewel(Jewel::Jewel_Skull, 2).getJewelCount(), 0);
    EXPECT_EQ(listJewel(Jewel::Jewel_Skull, 3).getJewelCount(), 1);
    EXPECT_EQ(listJewel(Jewel::Jewel_Mana, 0).getJewelCount(), Jewel::NEVER_OWNED);
    // The default of 99 tells a stored 0 from a missing key. A stock that was used up has to be
    // written as 0, or the jewel would come back as never owned.
    EXPECT_EQ(store().getIntegerForKey("Jewel_Skull_lv2", 99), 0);
}

// A jewel bought in the menu flushes three times (the price, the first jewel of its kind
// collected, the stock); all three land in the commit at the end of that frame, or none does.
TEST_F(JewelTest, APurchasesPriceItemAndAchievementLandInOneCommitAtTheEndOfTheFrame) {
    // Stored and flushed ahead of load(), so the player starts with enough crystals for the
    // purchase.
    store().setIntegerForKey(Player::CRYSTAL, 500);
    store().flush();
    load();
    // One frame lets pending writes reach the disk, which gives the comparisons below a settled
    // starting point.
    harness().stepFrames(1);
    const std::string folder = game().writableDir();
    // Reads a key from a store file as a new process would, without touching the live store.
    // KeyValueStore opens a folder and expects its own file name there, so the current or previous
    // file is copied under that name into a side folder. Repeated calls replace the earlier copy.
    auto onDisk = [&](const std::string& file, const std::string& key) {
        const std::filesystem::path dir = std::filesystem::path(folder) / "read-back";
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(std::filesystem::path(folder) / file, dir / engine::KeyValueStore::FILE_NAME,
                                   std::filesystem::copy_options::overwrite_existing);
        // -1 stands for a key that is not in the file, which is how the checks recognise a jewel
        // that was never written.
        return engine::KeyValueStore(dir.string()).getIntegerForKey(key, -1);
    };
    const std::string current = engine::KeyValueStore::FILE_NAME;
    const std::string previous = current + engine::KeyValueStore::PREVIOUS_SUFFIX;
    const std::string collected = "Achieve_JewelCollect";
    const int crystals = player().Crystal();
    const int kinds = onDisk(current, collected);

    Jewel& jewel = listJewel(Jewel::Jewel_Life, 0);
    // The price is taken before the stock is raised, and no frame runs in between, so both changes
    // stay in memory. A grade 0 life jewel costs 2, so a balance of 500 would become 498.
    player().upgradeCrystal(-jewel.getPrice(), true);
    jewel.increaseJewel(1);
    // Killed now, the disk holds none of it.
    EXPECT_EQ(onDisk(current, Player::CRYSTAL), crystals);
    EXPECT_EQ(onDisk(current, jewel.getJewelName()), -1);
    EXPECT_EQ(onDisk(current, collected), kinds);

    // The end of this frame is where the pending changes are committed.
    harness().stepFrames(1);
    EXPECT_EQ(onDisk(current, Player::CRYSTAL), crystals - jewel.getPrice());
    EXPECT_EQ(onDisk(current, jewel.getJewelName()), 1);
    EXPECT_EQ(onDisk(current, collected), kinds + 1);
    // One commit: the generation it replaced is the one from before the purchase, not a half of it.
    EXPECT_EQ(onDisk(previous, Player::CRYSTAL), crystals);
    EXPECT_EQ(onDisk(previous, jewel.getJewelName()), -1);
}

TEST_F(JewelTest, FarOutStoredStocksCrashNothing) {
    store().setIntegerForKey("Jewel_Mana_lv1", -5);
    store().setIntegerForKey("Jewel_Critic_lv4", INT_MAX);
    store().setIntegerForKey("Jewel_HitBack_lv0", INT_MIN);
    load();
    EXPECT_EQ(listJewel(Jewel::Jewel_Mana, 1).getJewelCount(), 0);
    EXPECT_EQ(listJewel(Jewel::Jewel_HitBack, 0).getJewelCount(), 0);
    // Two warnings for three odd values: -5 and INT_MIN are below zero and read as 0, while
    // INT_MAX is a valid stock and passes silently.
    EXPECT_EQ(warningsWith("Jewel: stored stock"), 2u);
    // INT_MAX + 1 does not fit an int, so the gain has to stop at INT_MAX instead of wrapping to a
    // negative stock.
    listJewel(Jewel::Jewel_Critic, 4).increaseJewel(1);
    EXPECT_EQ(listJewel(Jewel::Jewel_Critic, 4).getJewelCount(), INT_MAX);
    // The stock was read as 0, so this brings it to exactly INT_MIN, and the next step of -1 has
    // to stay there. The floor of 0 applies when a stock is loaded, not when it is changed.
    listJewel(Jewel::Jewel_HitBack, 0).increaseJewel(INT_MIN);
    listJewel(Jewel::Jewel_HitBack, 0).increaseJewel(-1);
    EXPECT_EQ(listJewel(Jewel::Jewel_HitBack, 0).getJewelCount(), INT_MIN);
}

TEST_F(JewelTest, SpriteComesFromThePackedSheet) {
    load();
    Jewel& jewel = listJewel(Jewel::Jewel_Strength, 3);
    EXPECT_EQ(jewel.createJewelSprite(), nullptr); // sheet not loaded yet
    ASSERT_TRUE(
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("MainMenu/JewelTab/JewelTab0.plist"));
    // Goes through the whole list, so a picture name absent from the sheet shows up with its name
    // in the trace.
    for (Jewel* each : player().m_vJewels) {
        SCOPED_TRACE(each->getFrameName());
        engine::Sprite* sprite = each->createJewelSprite();
        ASSERT_NE(sprite, nullptr);
        // The jewel remembers the sprite it made last, and getLastSprite has to return that same
        // object and not a copy.
        EXPECT_EQ(each->getLastSprite(), sprite);
        EXPECT_TRUE(sprite->isFrameDisplayed(
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(each->getFrameName())));
    }
}

} // namespace
} // namespace gravok::test
