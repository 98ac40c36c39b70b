/*
 * Checks both directions of the bridge between the game and its host. Outgoing operations are
 * compared with the calls that a fake host records, and incoming results with the player's
 * currency and the menu's statics. Incoming results may be posted from other threads, but they
 * take effect only when the main thread steps a frame. Store results go one at a time: the next is
 * applied only after the menu has consumed the last by clearing its update flag, which
 * consumeResult imitates here.
 */
#include "core/Hooks.h"
#include "core/JniUtil.h"

#include "CoreFixture.h"
#include "core/Player.h"
#include "engine/audio/Audio.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"

#include <atomic>
#include <thread>

namespace gravok::test {
namespace {

class JniUtilTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        boot();
        // The boot itself reports to the host, so the record is emptied to let each test begin
        // with no calls.
        host().clear();
    }
    Player& player() { return *Player::getInstance(); }
    // What the menu's per-frame update does with an applied result, as far as these statics go.
    static void consumeResult() {
        // While this flag is set no further store result is applied, so a test that leaves it set
        // blocks the ones behind.
        MainMenu::s_bNeedUpdateCoinCrystal = false;
        MainMenu::s_nAddtionalPayIndex = -1;
    }
    // Includes the operations that are expected to stay silent, so one list can prove both what
    // reaches the host and what does not.
    static void callEveryOperation() {
        JniUtil::sendDumpFiles();
        JniUtil::flurryLogEvent("Event", "Key", "Value");
        JniUtil::rate();
        JniUtil::share();
        JniUtil::showLoadProgress(true);
        JniUtil::showLoadProgress(false);
        JniUtil::payment(3);
        JniUtil::checkBuyCache(true);
        JniUtil::checkBuyCache(false);
        JniUtil::awardClaimed();
        JniUtil::AdmobSetAdViewVisiblity(true, JniUtil::AD_POSITION_BOTTOM_CENTER);
        JniUtil::AdmobShowInterstitial(true);
        JniUtil::MoreShowInterstitial(true);
        JniUtil::MoreShowCatalog(true);
        JniUtil::freeCoin();
    }
};

TEST_F(JniUtilTest, EveryUsedOperationReachesTheHostWithItsNameSignatureAndValues) {
    callEveryOperation();
    // The whole list is compared, so order, repeats and extra calls all count: 15 operations are
    // called and 10 arrive. A true value is not passed alike everywhere: showLoadProgress turns it
    // into 0, checkBuyCache into 1.
    EXPECT_EQ(host().calls(),
              (std::vector<std::string>{
                  "sendDumpFiles ()V",
                  "flurryLogEvent (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V Event Key Value",
                  "rate ()V",
                  "share ()V",
                  "showLoadProgress (I)V 0",
                  "showLoadProgress (I)V 8",
                  "payment (I)V 3",
                  "checkBuyCache (I)V 1",
                  "checkBuyCache (I)V 0",
                  "awardClaimed ()V",
              }))
        << "the ad, cross-promotion and free-coin operations must never reach the host";
}

TEST_F(JniUtilTest, WithoutAHostEveryOperationIsASilentNoOp) {
    // Only the registration is removed. The fake still exists, so its empty record below shows
    // that nothing reached it.
    Hooks::setHost(nullptr);
    callEveryOperation();
    // Saving currency involves the host too, so spending and flushing are tried without one: 2000
    // - 100 = 1900.
    player().upgradeCoin(-100, true);
    player().flushCoinCrystal();
    EXPECT_EQ(player().Coin(), 1900);
    EXPECT_TRUE(host().calls().empty());
    EXPECT_TRUE(warnings().empty());
}

TEST_F(JniUtilTest, StoreResultsCreditOnlyKnownPacksThatSucceeded) {
    struct Case {
        int index;
        bool success, weekend;
        int coins, crystals; // credited
        bool applied;        // a result waits for the menu
        bool pay4Coin;
        int pay4Money, additionalIndex;
        bool additionalSuccess, logged;
    };
    // At the weekend a pack credits more than the amount announced to the menu: pack 1 gives 65000
    // but reports 50000, pack 3 gives 24 and reports 20. A failed pack leaves no result, while 11,
    // 13 and 15 are reported even on failure and credit nothing. Indexes outside these groups,
    // such as 6 or -1, are dropped with a warning.
    const Case cases[] = {
        {0, true, false, 20000, 0, true, true, 20000, -1, false, false},
        {1, true, true, 65000, 0, true, true, 50000, -1, false, false},
        {2, true, true, 168000, 0, true, true, 120000, -1, false, false},
        {3, true, true, 0, 24, true, false, 20, -1, false, false},
        {4, true, true, 0, 65, true, false, 50, -1, false, false},
        {5, true, false, 0, 120, true, false, 120, -1, false, false},
        {1, false, false, 0, 0, false, false, 0, -1, false, false},
        {11, true, false, 0, 0, true, false, 0, 11, true, false},
        {13, false, false, 0, 0, true, false, 0, 13, false, false},
        {15, true, true, 0, 0, true, false, 0, 15, true, false},
        {6, true, false, 0, 0, false, false, 0, -1, false, true},
        {10, true, false, 0, 0, false, false, 0, -1, false, true},
        {16, true, false, 0, 0, false, false, 0, -1, false, true},
        {-1, true, false, 0, 0, false, false, 0, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + (c.success ? " ok" : " failed") +
                     (c.weekend ? " weekend" : ""));
        // The previous row may have left the update flag set, which would block this row's result.
        // The weekend flag is set after the reset so that the reset cannot undo it.
        MainMenu::resetStatics();
        MainMenu::s_bIsWeekend = c.weekend;
        // Balances and log lines add up over the rows, so each row is judged by the difference it
        // makes.
        const int coins = player().Coin(), crystals = player().Crystal();
        const size_t logged = warnings().size();

        JniUtil::onAddCrystal(c.index, c.success);
        // The result has only been posted: even asking for it directly finds nothing until a frame
        // has moved it over to the main thread.
        EXPECT_FALSE(JniUtil::applyPendingStoreResult()) << "nothing before the main thread has run";
        stepFrame();  // the step applies it

        EXPECT_EQ(player().Coin() - coins, c.coins);
        EXPECT_EQ(player().Crystal() - crystals, c.crystals);
        EXPECT_EQ(MainMenu::s_bNeedUpdateCoinCrystal, c.applied);
        EXPECT_EQ(MainMenu::s_bIsPay4Coin, c.pay4Coin);
        EXPECT_EQ(MainMenu::s_nPay4Money, c.pay4Money);
        EXPECT_EQ(MainMenu::s_nAddtionalPayIndex, c.additionalIndex);
        EXPECT_EQ(MainMenu::s_bAddtionalPaySuccess, c.additionalSuccess);
        EXPECT_EQ(warnings().size() - logged, c.logged ? 1u : 0u);
        EXPECT_EQ(JniUtil::pendingStoreResultCount(), 0);
    }
}

TEST_F(JniUtilTest, ACreditedPackWaitsForTheNextSaveAndTellsTheHostItIsUnsaved) {
    // Puts the starting 2000 coins into storage, so the check at the end has a known saved value
    // to find.
    player().flushCoinCrystal();
    JniUtil::onAddCrystal(2, true);
    stepFrame();
    ASSERT_TRUE(MainMenu::s_bNeedUpdateCoinCrystal);
    // 2000 + 120000, the plain amount of pack 2, as no weekend is set.
    EXPECT_EQ(player().Coin(), 122000);
    EXPECT_FALSE(player().CurrencySaved());
    // A separate store opened on the same folder reads what is on disk and not the live balance.
    // It still says 2000, and -1 would mean that the key was never written.
    EXPECT_EQ(engine::KeyValueStore(writableDir()).getIntegerForKey(Player::COIN, -1), 2000);
}

TEST_F(JniUtilTest, TwoResultsBeforeAFrameAreAppliedOnePerFrame) {
    JniUtil::onAddCrystal(0, true);
    JniUtil::onAddCrystal(4, true);
    // Both results reach the main thread in this frame, but only the first is applied.
    stepFrame();
    EXPECT_EQ(JniUtil::pendingStoreResultCount(), 1) << "the step applies one, the other waits";
    EXPECT_TRUE(MainMenu::s_bIsPay4Coin);
    EXPECT_EQ(MainMenu::s_nPay4Money, 20000);
    stepFrame();
    EXPECT_EQ(JniUtil::pendingStoreResultCount(), 1) << "the first result has not been consumed yet";
    // Asking directly does not get round the wait either; the flag from the first result still
    // stands.
    EXPECT_FALSE(JniUtil::applyPendingStoreResult());
    consumeResult();

    stepFrame();
    EXPECT_EQ(JniUtil::pendingStoreResultCount(), 0);
    EXPECT_FALSE(MainMenu::s_bIsPay4Coin);
    // The announced amount has moved from the coin pack's 20000 to the crystal pack's 50, so the
    // second result replaced the first only after it was consumed.
    EXPECT_EQ(MainMenu::s_nPay4Money, 50);
    consumeResult();
    // One more frame with an empty queue must not apply the last result again.
    stepFrame();
    EXPECT_FALSE(MainMenu::s_bNeedUpdateCoinCrystal);

    // Each pack was credited once: 2000 + 20000 coins and 10 + 50 crystals.
    EXPECT_EQ(player().Coin(), 22000);
    EXPECT_EQ(player().Crystal(), 60);
}

TEST_F(JniUtilTest, ResultsFromManyHostThreadsChangeNothingUntilTheMainThreadAppliesThemOnceEach) {
    constexpr int THREADS = 4, COINS_PER_THREAD = 100, PACKS_PER_THREAD = 5;
    // One run posts 100 single coins, 5 packs of 20 crystals and one award for day 5. Both rounds
    // below use it, so eight runs are expected in the totals.
    auto post = [] {
        for (int i = 0; i < COINS_PER_THREAD; ++i)
            JniUtil::onAddFreeCoin(1);
        for (int i = 0; i < PACKS_PER_THREAD; ++i)
            JniUtil::onAddCrystal(3, true);
        JniUtil::onAwardCrystal(5, false); // no weekend: packs credit their plain amount
    };
    // What the menu's frame does with the statics.
    auto frame = [this] {
        stepFrame();
        // Consuming at once lets the next frame apply the next pack; otherwise the queue would
        // stop after the first.
        if (MainMenu::s_bNeedUpdateCoinCrystal) consumeResult();
    };

    // Posted from four threads while the main loop is idle: nothing has changed yet.
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back(post);
    // Joining before any frame is stepped proves that posting alone leaves the player and the
    // award untouched.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(player().Coin(), 2000);
    EXPECT_EQ(player().Crystal(), 10);
    EXPECT_EQ(MainMenu::s_nLoginAward, -1);

    // Posted while the main loop runs.
    threads.clear();
    // Counts the threads that are still posting. Each lowers it only after its last post, so
    // frames keep running alongside the posts until the final one is in.
    std::atomic<int> running{THREADS};
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            post();
            --running;
        });
    while (running > 0)
        frame();
    for (auto& thread : threads)
        thread.join();
    // At most one pack is applied per frame and up to 2 * 4 * 5 = 40 may be waiting, so 42 frames
    // empty the queue with two to spare.
    for (int i = 0; i < 2 * THREADS * PACKS_PER_THREAD + 2; ++i)
        frame();

    // 2000 + 800 coins and 10 + 800 crystals: a lost post would make the sum smaller, a repeated
    // one larger.
    EXPECT_EQ(player().Coin(), 2000 + 2 * THREADS * COINS_PER_THREAD);
    EXPECT_EQ(player().Crystal(), 10 + 2 * THREADS * PACKS_PER_THREAD * 20);
    EXPECT_EQ(MainMenu::s_nLoginAward, 5);
    EXPECT_EQ(JniUtil::pendingStoreResultCount(), 0);
}

TEST_F(JniUtilTest, FreeCoinsArriveOnTheMainThreadAndNegativeAmountsAreIgnored) {
    JniUtil::onAddFreeCoin(500);
    // The negative amount is dropped when the frame applies it, with one warning, and does not
    // reduce the 500 credited beside it.
    JniUtil::onAddFreeCoin(-100);
    EXPECT_EQ(player().Coin(), 2000);
    stepFrame();
    EXPECT_EQ(player().Coin(), 2500);
    // Free coins are not saved at once either; they wait for the next save.
    EXPECT_FALSE(player().CurrencySaved());
    EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(JniUtilTest, ALoginAwardSetsTheDayAndTheWeekendOnlyForDaysOneToSeven) {
    JniUtil::onAwardCrystal(3, true);
    EXPECT_EQ(MainMenu::s_nLoginAward, -1);
    stepFrame();
    EXPECT_EQ(MainMenu::s_nLoginAward, 3);
    EXPECT_TRUE(MainMenu::s_bIsWeekend);

    // A day outside 1 to 7 discards the whole result. These calls also pass false for the weekend,
    // yet the flag keeps the true from the valid award.
    for (int day : {0, 8, -1})
        JniUtil::onAwardCrystal(day, false);
    stepFrame();
    EXPECT_EQ(MainMenu::s_nLoginAward, 3);
    EXPECT_TRUE(MainMenu::s_bIsWeekend);
    EXPECT_EQ(warnings().size(), 3u);
}

TEST_F(JniUtilTest, LosingTheFocusStopsTheMusicUnlessTheBattleHandlesIt) {
    // One byte is enough, as the test asks whether music is playing and never listens to it.
    writeAsset("Audio/title.ogg", "x");
    auto& audio = engine::Audio::getInstance();
    audio.playBackgroundMusic("Audio/title.ogg", true);

    JniUtil::onWindowFocusChanged(true);
    stepFrame();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "regaining the focus does nothing";

    // The handler captures nothing, so its count is kept in a static that it can reach without a
    // capture.
    static int s_nPauses;
    s_nPauses = 0;  // a static of this test: the repeat runs it again
    // While a handler is set, losing the focus calls it and leaves the music to it.
    Hooks::setFocusLostHandler([] { ++s_nPauses; });
    JniUtil::onWindowFocusChanged(false);
    stepFrame();
    EXPECT_EQ(s_nPauses, 1);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    // Without a handler the default applies again and the music is stopped, but only once the
    // posted focus change has reached the main thread in the next frame.
    Hooks::setFocusLostHandler(nullptr);
    JniUtil::onWindowFocusChanged(false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "not before the main thread runs";
    stepFrame();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

} // namespace
} // namespace gravok::test
