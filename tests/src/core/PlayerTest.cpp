/*
 * Checks how the player's profile is loaded from the key-value store, changed, written back and
 * reported to the host. A test usually puts values in the store, loads the player once, changes
 * it, and then compares three things: the player's own getters, the store in memory, and a second
 * store read from the file. Setting a key, asking for a flush and the commit at the end of a frame
 * are separate steps, and many checks turn on which of them has happened. Since a process accepts
 * only one load, table-driven tests restart the process for each row.
 */
#include "core/Player.h"

#include "CoreFixture.h"
#include "catalogue/Achievement.h"
#include "catalogue/Skill.h"
#include "engine/storage/KeyValueStore.h"

#include <climits>
#include <functional>

namespace gravok::test {
namespace {

// Gives the tests both views of the storage: store() is what the running game sees, flushed() is
// what is in the file after the commit. A value present in the first and absent from the second
// was set without a flush.
class PlayerTest : public CoreFixture {
protected:
    engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }
    // What a restarted process would read once this frame has ended: the store file with the
    // commit its flushes asked for.
    engine::KeyValueStore flushed() {
        store().commitAtEndOfStep();
        return engine::KeyValueStore(writableDir());
    }
    // The start-up load, in a frame of its own: what it flushes is committed at its end, so a
    // test's changes after it are judged by their own flushes.
    Player& loaded() {
        Player::getInstance()->Deserialize();
        store().commitAtEndOfStep();
        return *Player::getInstance();
    }
    // Only asks for the flush; the commit follows at the end of the load's frame in loaded(), or
    // in flushed().
    void storeCurrencies(int coins, int crystals) {
        store().setIntegerForKey(Player::COIN, coins);
        store().setIntegerForKey(Player::CRYSTAL, crystals);
        store().flush();
    }
};

TEST_F(PlayerTest, EmptyStoreGivesTheNewPlayerDefaultsAndReportsAnUnsavedBalance) {
    Player& player = loaded();
    EXPECT_EQ(player.Coin(), 2000);
    EXPECT_EQ(player.Crystal(), 10);
    EXPECT_EQ(player.Grenade(), 5);
    EXPECT_EQ(player.Stage(), 1);
    EXPECT_EQ(player.TutorialStep(), 1);
    EXPECT_TRUE(player.SoundEffect());
    EXPECT_TRUE(player.MusicEffect());
    EXPECT_TRUE(player.HasNotPaidYet());
    EXPECT_FALSE(player.WeaponNew());
    EXPECT_FALSE(player.SkillNew());
    EXPECT_FALSE(player.JewelNew());
    EXPECT_EQ(player.WeaponNewID(), -1);
    EXPECT_EQ(player.SkillNewID(), -1);
    EXPECT_EQ(player.JewelNewID(), -1);
    // The whole call list is compared, so the load must report exactly once. The 0 goes with a
    // balance that was never saved; saving reports 1, as the tests below show.
    EXPECT_EQ(host().calls(), std::vector<std::string>{"checkBuyCache (I)V 0"});
}

// The limit itself is allowed: 1000000 crystals stay, 1000001 wipe. The coins go too although they
// broke no limit, and the zeros must be in the file right after the load, without any further
// change by the player.
TEST_F(PlayerTest, CrystalsAboveOneMillionWipeBothCurrenciesAndSaveAtOnce) {
    struct Case {
        int storedCoins, storedCrystals;
        int coins, crystals;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {5000, 1000000, 5000, 1000000, {"checkBuyCache (I)V 0"}},
        {5000, 1000001, 0, 0, {"checkBuyCache (I)V 1", "checkBuyCache (I)V 1"}},
        {5000, INT_MAX, 0, 0, {"checkBuyCache (I)V 1", "checkBuyCache (I)V 1"}},
        // the lowest int has no negation: taking it back must still land on 0
        {INT_MIN, 1000001, 0, 0, {"checkBuyCache (I)V 1", "checkBuyCache (I)V 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedCoins) + " coins, " + std::to_string(c.storedCrystals) +
                     " crystals");
        // A second load in one process is refused, so without the restart the later rows would
        // still see the first row's balance. The host's record is cleared for the same reason: it
        // is compared as a whole.
        restartProcess();
        host().clear();
        storeCurrencies(c.storedCoins, c.storedCrystals);
        Player& player = loaded();
        EXPECT_EQ(player.Coin(), c.coins);
        EXPECT_EQ(player.Crystal(), c.crystals);
        // The default of -1 tells a written 0 from a key that is absent.
        EXPECT_EQ(flushed().getIntegerForKey(Player::COIN, -1), c.coins);
        EXPECT_EQ(flushed().getIntegerForKey(Player::CRYSTAL, -1), c.crystals);
        EXPECT_EQ(host().calls(), c.reports);
    }
}

// Follows one balance: 2000 coins + 100 is 2100 at the first save, and two spends of 50 bring it
// back to 2000. The host is told when a save ends an unsaved state, not at every save.
TEST_F(PlayerTest, TheHostHearsOfASavedBalanceOnceAfterEachUnsavedChange) {
    Player& player = loaded();
    host().clear();

    player.upgradeCoin(100, false);
    EXPECT_TRUE(host().calls().empty());
    EXPECT_EQ(flushed().getIntegerForKey(Player::COIN, -1), -1) << "unsaved income must not be written";

    player.flushCoinCrystal();
    EXPECT_EQ(host().calls(), std::vector<std::string>{"checkBuyCache (I)V 1"});
    EXPECT_EQ(flushed().getIntegerForKey(Player::COIN, -1), 2100);
    EXPECT_EQ(flushed().getIntegerForKey(Player::CRYSTAL, -1), 10);

    player.flushCoinCrystal();
    EXPECT_EQ(host().calls().size(), 1u) << "nothing unsaved, nothing to report";

    // The crystals are added without saving and the first spend then saves, which gives one more
    // report and writes the 15 crystals along with the coins. The second spend finds nothing
    // unsaved, so it is written without a report.
    player.upgradeCrystal(5, false);
    player.upgradeCoin(-50, true);
    player.upgradeCoin(-50, true);
    EXPECT_EQ(host().calls(), (std::vector<std::string>{"checkBuyCache (I)V 1", "checkBuyCache (I)V 1"}));
    EXPECT_EQ(flushed().getIntegerForKey(Player::COIN, -1), 2000) << "the second spend is still written";
    EXPECT_EQ(flushed().getIntegerForKey(Player::CRYSTAL, -1), 15);
}

// Each row makes one change on a freshly loaded player and looks at its key twice: the store in
// memory must have the new value at once, the file only if the mutator flushes. The flushes column
// therefore fixes which callers must flush themselves.
TEST_F(PlayerTest, EachMutatorWritesItsKeyAndFlushesOnlyWhereItShould) {
    struct Case {
        const char* name;
        std::function<void(Player&)> change;
        const char* key;
        int value; // booleans as 0 / 1
        bool flushes;
    };
    // Expected values build on the new player's defaults: 5 grenades + 3 is 8, 5 - 2 is 3, stage 1
    // becomes 2. The second grenade row starts from 5 again because the first row's 8 never
    // reached the file. Offer products start at 12, so 13 uses key index 1 and 15 uses index 3.
    const Case cases[] = {
        {"grenade, no flush", [](Player& p) { p.updateGrenade(3, false); }, Player::GRENADE, 8, false},
        {"grenade, flush", [](Player& p) { p.updateGrenade(-2, true); }, Player::GRENADE, 3, true},
        {"stage", [](Player& p) { p.upgradeStage(); }, Player::STAGE, 2, true},
        {"weapon new", [](Player& p) { p.updateWeaponNew(true); }, Player::WEAPON_NEW, 1, false},
        {"skill new", [](Player& p) { p.updateSkillNew(true); }, Player::SKILL_NEW, 1, false},
        {"jewel new", [](Player& p) { p.updateJewelNew(true); }, Player::JEWEL_NEW, 1, true},
        {"jewel new id", [](Player& p) { p.updateJewelNewID(17); }, Player::JEWEL_NEW_ID, 17, true},
        {"tutorial", [](Player& p) { p.updateTutorialStep(4); }, Player::TUTORIAL_STEP, 4, false},
        {"sound", [](Player& p) { p.updateSoundEffect(false); }, Player::SOUND, 0, true},
        {"music", [](Player& p) { p.updateMusicEffect(false); }, Player::MUSIC, 0, true},
        {"paid", [](Player& p) { p.paymentDone(); }, Player::SHOW_AD, 0, false},
        {"offer request", [](Player& p) { p.updateOfferRequests(13, 1); }, Player::OFFER_REQUESTS[1], 1, true},
        {"offer answer on no request", [](Player& p) { p.updateOfferRequests(15, -1); }, Player::OFFER_REQUESTS[3], 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartProcess();
        Player& player = loaded();
        c.change(player);
        // Booleans read as 0 / 1, a missing key of either type as -99.
        auto read = [&](const engine::KeyValueStore& kv) {
            // The key's type is not known here. An integer read that gives the default -1 is taken
            // to mean a boolean, so a row cannot expect the integer -1. The separate -99 keeps a
            // missing key apart from a stored false, which reads as 0.
            if (!kv.hasKey(c.key)) return -99;
            return kv.getIntegerForKey(c.key, -1) != -1 ? kv.getIntegerForKey(c.key, -1)
                                                        : int(kv.getBoolForKey(c.key, false));
        };
        EXPECT_EQ(read(store()), c.value);
        EXPECT_EQ(read(flushed()), c.flushes ? c.value : -99);
    }
}

// Setting -1 means that nothing is new any more. It must clear the current ID but leave the
// previous one at 7 and 4, otherwise the last new item would be forgotten. The default of 99 is
// none of the expected values, so a missing key would show.
TEST_F(PlayerTest, ANewIdIsRememberedAsThePreviousOneButClearingItIsNot) {
    Player& player = loaded();
    player.updateWeaponNewID(7);
    player.updateWeaponNewID(-1);
    player.updateSkillNewID(4);
    player.updateSkillNewID(-1);
    auto file = flushed();
    EXPECT_EQ(file.getIntegerForKey(Player::WEAPON_NEW_ID, 99), -1);
    EXPECT_EQ(file.getIntegerForKey(Player::WEAPON_PREVIOUS_NEW_ID, 99), 7);
    EXPECT_EQ(file.getIntegerForKey(Player::SKILL_NEW_ID, 99), -1);
    EXPECT_EQ(file.getIntegerForKey(Player::SKILL_PREVIOUS_NEW_ID, 99), 4);
    EXPECT_EQ(player.WeaponNewID(), -1);
    EXPECT_EQ(player.SkillNewID(), -1);
}

// Here a bad value is not moved to the nearest valid one: 30 reads as -1 and not as 29, because
// another item's ID would be wrong where none is harmless. The rows take the last valid ID and the
// first one beyond it, and -2 for the lower side.
TEST_F(PlayerTest, AStoredNewIdThatNamesNoItemReadsAsNoneAndStaysInTheStore) {
    struct Case {
        const char* key;
        int stored, loaded;
        int (Player::*read)() const;
    };
    const Case cases[] = {
        {Player::WEAPON_NEW_ID, 29, 29, &Player::WeaponNewID},
        {Player::WEAPON_NEW_ID, 30, -1, &Player::WeaponNewID},
        {Player::SKILL_NEW_ID, 12, 12, &Player::SkillNewID},
        {Player::SKILL_NEW_ID, 13, -1, &Player::SkillNewID},
        {Player::JEWEL_NEW_ID, 29, 29, &Player::JewelNewID},
        {Player::JEWEL_NEW_ID, -2, -1, &Player::JewelNewID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        restartProcess();
        // A bad value stays in the file on purpose, so the previous row's would be loaded again
        // and add a second warning to this row.
        for (const char* key : {Player::WEAPON_NEW_ID, Player::SKILL_NEW_ID, Player::JEWEL_NEW_ID})
            store().removeKey(key);
        store().setIntegerForKey(c.key, c.stored);
        store().flush();
        // Warnings pile up over the rows, so only the growth during this load is counted: one for
        // a rejected value, none for an accepted one.
        const size_t before = warnings().size();
        Player& player = loaded();
        EXPECT_EQ((player.*c.read)(), c.loaded);
        EXPECT_EQ(warnings().size() - before, c.loaded == c.stored ? 0u : 1u);
        EXPECT_EQ(flushed().getIntegerForKey(c.key, 99), c.stored) << "the stored value is left alone";
    }
}

TEST_F(PlayerTest, PaymentDoneOnAPayingPlayerWritesNothing) {
    store().setBoolForKey(Player::SHOW_AD, false);
    store().flush();
    Player& player = loaded();
    EXPECT_FALSE(player.HasNotPaidYet());
    // With the key removed after the load, any write by paymentDone would bring it back, even one
    // of the same value. That makes doing nothing visible.
    store().removeKey(Player::SHOW_AD);
    player.paymentDone();
    EXPECT_FALSE(store().hasKey(Player::SHOW_AD));
}

// Each mutator is used with a value that differs from the default, so a key that was not saved or
// not read shows up as the default. The expected numbers are 2000 + 345, 10 - 3, 5 + 4 and stage 1
// raised twice.
TEST_F(PlayerTest, ARestartedProcessReadsBackEverythingThatWasSaved) {
    Player& player = loaded();
    player.upgradeCoin(345, true);
    player.upgradeCrystal(-3, true);
    player.updateGrenade(4, true);
    player.upgradeStage();
    player.upgradeStage();
    player.updateWeaponNew(true);
    player.updateWeaponNewID(12);
    player.updateSkillNew(true);
    player.updateSkillNewID(5);
    player.updateTutorialStep(6);
    player.updateJewelNew(true);
    player.updateJewelNewID(9);
    player.updateSoundEffect(false);
    player.updateMusicEffect(false);
    player.paymentDone();
    // Two requests for product 12 must add up to 2, while a request and its answer for product 15
    // cancel out to 0.
    player.updateOfferRequests(12, 1);
    player.updateOfferRequests(12, 1);
    player.updateOfferRequests(15, 1);
    player.updateOfferRequests(15, -1);
    // Some mutators above, such as updateTutorialStep and paymentDone, only set their key. This
    // flush asks for whatever is still unwritten before the process goes away.
    engine::KeyValueStore::getInstance().flush();

    restartProcess();
    Player& again = loaded();
    EXPECT_EQ(again.Coin(), 2345);
    EXPECT_EQ(again.Crystal(), 7);
    EXPECT_EQ(again.Grenade(), 9);
    EXPECT_EQ(again.Stage(), 3);
    EXPECT_TRUE(again.WeaponNew());
    EXPECT_EQ(again.WeaponNewID(), 12);
    EXPECT_TRUE(again.SkillNew());
    EXPECT_EQ(again.SkillNewID(), 5);
    EXPECT_EQ(again.TutorialStep(), 6);
    EXPECT_TRUE(again.JewelNew());
    EXPECT_EQ(again.JewelNewID(), 9);
    EXPECT_FALSE(again.SoundEffect());
    EXPECT_FALSE(again.MusicEffect());
    EXPECT_FALSE(again.HasNotPaidYet());
    EXPECT_EQ(again.OfferRequests(12), 2);
    EXPECT_EQ(again.OfferRequests(15), 0);
    EXPECT_EQ(again.OfferRequests(11), 0) << "the revive is no offer product";
}

TEST_F(PlayerTest, ADamagedOfferRequestCountBelowZeroReadsAsNone) {
    store().setIntegerForKey(Player::OFFER_REQUESTS[0], -4);
    store().flush();
    const size_t before = warnings().size();
    Player& player = loaded();
    EXPECT_EQ(player.OfferRequests(12), 0);
    EXPECT_EQ(warnings().size() - before, 1u);
    // The count must go on from the corrected 0 and give 1. Going on from the stored -4 would give
    // -3 and lose the request.
    player.updateOfferRequests(12, 1);
    EXPECT_EQ(player.OfferRequests(12), 1);
}

TEST_F(PlayerTest, ASecondLoadInTheSameProcessIsRefused) {
    Player& player = loaded();
    // The new balance is in the store before the second load, so a load that went through would
    // show 77 coins. The refused one leaves the 2000, tells the host nothing and logs the only
    // warning of the test.
    storeCurrencies(77, 7);
    host().clear();
    player.Deserialize();
    EXPECT_EQ(player.Coin(), 2000);
    EXPECT_TRUE(host().calls().empty());
    EXPECT_EQ(warnings().size(), 1u);
}

// Adding 1000 to a balance 10 below the limit would overflow a signed int, which is undefined in
// C++. The balance stops at the limit and the excess 990 is lost, so the later spend counts down
// from INT_MAX.
TEST_F(PlayerTest, ABalanceAtTheIntegerLimitStopsThereInsteadOfWrapping) {
    storeCurrencies(INT_MAX - 10, 10);
    Player& player = loaded();
    player.upgradeCoin(1000, false);
    EXPECT_EQ(player.Coin(), INT_MAX);
    EXPECT_FALSE(warnings().empty());
    player.upgradeCoin(-1000, false);
    EXPECT_EQ(player.Coin(), INT_MAX - 1000);
}

// INT_MAX is a valid stored count and loads unchanged; only the addition has to stop at the limit.
// Taking 3 away afterwards shows that the count is still usable.
TEST_F(PlayerTest, AStoredGrenadeCountAtTheIntegerLimitStopsThere) {
    store().setIntegerForKey(Player::GRENADE, INT_MAX);
    store().flush();
    Player& player = loaded();
    player.updateGrenade(1, true);
    EXPECT_EQ(player.Grenade(), INT_MAX);
    EXPECT_EQ(flushed().getIntegerForKey(Player::GRENADE, -1), INT_MAX);
    player.updateGrenade(-3, true);
    EXPECT_EQ(player.Grenade(), INT_MAX - 3);
}

// A store with a good checksum is still outside input: every stored number is held to the range
// its rules allow when it is loaded (a stage of INT_MIN hung the battle, INT_MAX showed
// "stage 2147483647 -> 2"), with one warning, and the file keeps the value until the player
// changes it.
TEST_F(PlayerTest, AStoredNumberOutsideItsRangeReadsAsTheNearestValidOneAndStaysInTheFile) {
    using Read = std::function<int(Player&)>;
    // Each reader fetches one loaded number from wherever the player keeps it, so that plain
    // counters, achievements, the strength level and skills can share one table.
    const Read stage = [](Player& p) { return p.Stage(); };
    const Read coins = [](Player& p) { return p.Coin(); };
    const Read crystals = [](Player& p) { return p.Crystal(); };
    const Read grenades = [](Player& p) { return p.Grenade(); };
    const Read tutorial = [](Player& p) { return p.TutorialStep(); };
    const Read stagePass = [](Player& p) { return p.m_vAchievements[Achievement::StagePass]->currentStatus(); };
    const Read allSkill = [](Player& p) { return p.m_vAchievements[Achievement::AllSkill]->currentStatus(); };
    const Read killerTier = [](Player& p) { return p.m_vAchievements[Achievement::MonsterKiller]->getLevel(); };
    const Read strength = [](Player& p) { return p.m_strength.getLevel(); };
    const Read iceBullet = [](Player& p) { return p.m_vSkills[Skill::Ice_Bullet]->getLevel(); };
    struct Case {
        const char* key;
        int stored;
        // Refers to one of the readers above, so these have to live as long as the table does.
        const Read& read;
        int loaded;
    };
    // Two rows hold values that look odd but are valid, MAX_STAGE itself and tutorial step -1.
    // They must load unchanged and without a warning, which keeps the limits from being drawn too
    // tightly.
    const Case cases[] = {
        {Player::STAGE, INT_MIN, stage, 1},
        {Player::STAGE, 0, stage, 1},
        {Player::STAGE, INT_MAX, stage, Player::MAX_STAGE},
        {Player::STAGE, Player::MAX_STAGE, stage, Player::MAX_STAGE},
        {Player::COIN, -1, coins, 0},
        {Player::COIN, INT_MIN, coins, 0},
        {Player::CRYSTAL, INT_MIN, crystals, 0},
        {Player::GRENADE, INT_MIN, grenades, 0},
        {Player::TUTORIAL_STEP, INT_MIN, tutorial, Player::FIRST_TUTORIAL_STEP},
        {Player::TUTORIAL_STEP, -1, tutorial, -1},
        {Player::TUTORIAL_STEP, INT_MAX, tutorial, Player::TUTORIAL_DONE_STEP},
        {"Achieve_StagePass", INT_MIN, stagePass, 0},
        {"Achieve_StagePass", INT_MAX, stagePass, Player::MAX_STAGE},
        {"Achieve_AllSkill", 13, allSkill, Achievement::ALL_SKILL_COUNT},
        {"Achieve_MonsterKiller_LV", INT_MAX, killerTier, Achievement::LAST_LEVEL},
        {"Strength", INT_MIN, strength, 0},
        {"Ice_Bullet", INT_MAX, iceBullet, Skill::MAX_LEVEL[Skill::Ice_Bullet]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        restartProcess();
        // A played profile (its achievements seeded, so the load itself writes nothing) with
        // this one value out of range.
        for (const Case& other : cases) store().removeKey(other.key);
        // The seed comes before the row's own value, so a row about this very key overwrites it;
        // the other way round, the 3 would replace the value under test.
        store().setIntegerForKey("Achieve_StagePass", 3);
        store().setIntegerForKey(c.key, c.stored);
        store().flush();
        // Commits right away, so the profile is already in the file when the load begins and
        // nothing from this setup is left pending.
        store().commit();
        const size_t before = warnings().size();
        Player& player = loaded();
        EXPECT_EQ(c.read(player), c.loaded);
        EXPECT_EQ(warnings().size() - before, c.loaded == c.stored ? 0u : 1u);
        // Loading corrects only the player's copy. If the load wrote the corrected number back,
        // the file would show it here in place of the stored one.
        EXPECT_EQ(flushed().getIntegerForKey(c.key, 99), c.stored) << "the stored value is left alone";
    }
}

} // namespace
} // namespace gravok::test
