// The desktop host: calls to the log, and a sandbox store whose answers come from its own thread
// and reach the profile only when the main thread applies them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "DesktopHostBridge.h"
#include "SandboxStore.h"
#include "battle/BattleField.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "menu/MainMenu.h"
#include "tests/support/game/GameHarness.h"

namespace gravok::test {
namespace {

using Answer = SandboxStore::Answer;

// Counts the store's answers and notes the thread they come from, then passes them on to the
// game's entry point as the real store would.
class AnswerTap {
public:
    SandboxStore::AnswerFunction function() {
        return [this](int productIndex, bool success) {
            // Counted once it has been handed on, so a waiter sees it posted.
            JniUtil::onAddCrystal(productIndex, success);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_threads.push_back(std::this_thread::get_id());
            }
            m_arrived.notify_all();
        };
    }
    // Waits for the n-th answer; the bound only keeps a broken store from hanging the run.
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_threads.size() >= n; });
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::thread::id> m_threads;
};

class DesktopHostTest : public ::testing::Test {
protected:
    void TearDown() override { DesktopHostBridge::uninstall(); }
    // One frame of the main menu: the step drains what other threads posted and applies the
    // next store result, then the menu clears the flag once it has shown it.
    bool menuFrame() {
        m_game.stepFrames(1);
        const bool applied = MainMenu::s_bNeedUpdateCoinCrystal;
        MainMenu::s_bNeedUpdateCoinCrystal = false;
        return applied;
    }

    GameHarness m_game;
    AnswerTap m_tap;
};

TEST_F(DesktopHostTest, StoreAnswersFromItsOwnThreadAndOnlyTheMainThreadApplies) {
    struct Case {
        const char* name;
        Answer mode;
        int product;
        int coinDelta;
        int additionalIndex;  // what the menu's statics show after the frame
        bool additionalSuccess;
    };
    const Case cases[] = {
        {"coin pack bought", Answer::Success, 1, 50000, -1, false},
        {"offered gun bought", Answer::Success, 13, 0, 13, true},
        {"coin pack declined", Answer::Decline, 1, 0, -1, false},
        {"revive declined", Answer::Decline, 11, 0, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerTap tap;
        DesktopHostBridge host(c.mode, std::chrono::milliseconds(1), tap.function());
        Hooks::setHost(&host);
        MainMenu::resetStatics();
        const int coins = Player::getInstance()->Coin();

        JniUtil::payment(c.product);
        ASSERT_TRUE(tap.waitFor(1));
        EXPECT_NE(tap.threads().front(), std::this_thread::get_id());
        EXPECT_EQ(Player::getInstance()->Coin(), coins) << "the answer changed the profile off the main thread";

        menuFrame();
        EXPECT_EQ(Player::getInstance()->Coin(), coins + c.coinDelta);
        if (c.additionalIndex != -1) {
            EXPECT_EQ(MainMenu::s_nAddtionalPayIndex, c.additionalIndex);
            EXPECT_EQ(MainMenu::s_bAddtionalPaySuccess, c.additionalSuccess);
        }
        EXPECT_EQ(JniUtil::pendingStoreResultCount(), 0);
        Hooks::setHost(nullptr);
        host.store().stop();
        EXPECT_EQ(tap.threads().size(), 1u) << "one payment, one answer";
    }
}

TEST_F(DesktopHostTest, TwoQuickPurchasesAreBothCredited) {
    DesktopHostBridge host(Answer::Success, std::chrono::milliseconds(1), m_tap.function());
    Hooks::setHost(&host);
    const int coins = Player::getInstance()->Coin();
    JniUtil::payment(0);
    JniUtil::payment(1);
    ASSERT_TRUE(m_tap.waitFor(2));
    EXPECT_TRUE(menuFrame());
    EXPECT_TRUE(menuFrame());
    EXPECT_FALSE(menuFrame());
    EXPECT_EQ(Player::getInstance()->Coin(), coins + 20000 + 50000);
}

TEST_F(DesktopHostTest, StoppedOrSwitchedOffStoreNeverAnswers) {
    {
        // A store that is stopped with a purchase still waiting drops it: nothing may post to an
        // engine that is about to go.
        DesktopHostBridge host(Answer::Success, std::chrono::hours(1), m_tap.function());
        Hooks::setHost(&host);
        JniUtil::payment(2);
        EXPECT_EQ(host.store().waiting(), 1u);
        Hooks::setHost(nullptr);
        host.store().stop();
        EXPECT_EQ(host.store().waiting(), 0u);
    }
    {
        DesktopHostBridge host(Answer::Off, std::chrono::milliseconds(1), m_tap.function());
        Hooks::setHost(&host);
        JniUtil::payment(2);
        EXPECT_EQ(host.store().waiting(), 0u);
        EXPECT_EQ(m_game.countLog("payment 2 left unanswered"), 1u);
        Hooks::setHost(nullptr);
    }
    menuFrame();
    EXPECT_TRUE(m_tap.threads().empty());
    EXPECT_EQ(JniUtil::pendingStoreResultCount(), 0);
}

TEST_F(DesktopHostTest, HeadlessTheStoreAnswersAFixedNumberOfFramesLaterAlsoUnderAPausedDirector) {
    struct Case {
        const char* name;
        Answer mode;
        bool paused;
        bool answered, success;
    };
    const Case cases[] = {
        {"bought", Answer::Success, false, true, true},
        {"bought while the revive offer pauses the game", Answer::Success, true, true, true},
        {"declined", Answer::Decline, true, true, false},
        {"store off", Answer::Off, false, false, false},
    };
    constexpr int DELAY = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopHostBridge host(c.mode, DELAY);
        Hooks::setHost(&host);
        MainMenu::resetStatics();
        if (c.paused) m_game.director().pause();
        JniUtil::payment(BattleField::REVIVE_PRODUCT);
        // Answered at the end of step DELAY, applied in the step after it, in every run.
        m_game.stepFrames(DELAY);
        EXPECT_FALSE(MainMenu::s_bNeedUpdateCoinCrystal);
        m_game.stepFrames(1);
        EXPECT_EQ(MainMenu::s_bNeedUpdateCoinCrystal, c.answered);
        EXPECT_EQ(MainMenu::s_nAddtionalPayIndex, c.answered ? BattleField::REVIVE_PRODUCT : -1);
        EXPECT_EQ(MainMenu::s_bAddtionalPaySuccess, c.success);
        EXPECT_EQ(host.store().waiting(), 0u);
        m_game.director().resume();
        Hooks::setHost(nullptr);
    }
}

TEST_F(DesktopHostTest, HeadlessAStoreThatStopsDropsWhatWaitsAndAnswersNoMore) {
    {
        DesktopHostBridge host(Answer::Success, 2);
        Hooks::setHost(&host);
        JniUtil::payment(1);
        m_game.stepFrames(1);
        host.store().stop();
        Hooks::setHost(nullptr);
    }
    m_game.stepFrames(4);
    EXPECT_FALSE(MainMenu::s_bNeedUpdateCoinCrystal);
    EXPECT_EQ(Player::getInstance()->Coin(), Player::DEFAULT_COIN);
}

TEST_F(DesktopHostTest, StoreOptionFromTheCommandLine) {
    struct Case {
        const char* argument;
        std::optional<Answer> parsed;
    };
    const Case cases[] = {
        {"--store=success", Answer::Success}, {"--store=decline", Answer::Decline}, {"--store=off", Answer::Off},
        {"--store=maybe", std::nullopt},      {"--store=", std::nullopt},           {"--stores=off", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SandboxStore::parseOption(c.argument), c.parsed) << c.argument;

    DesktopHostBridge::installFromArguments({"gravok", "--store=maybe"});
    ASSERT_NE(DesktopHostBridge::current(), nullptr);
    EXPECT_EQ(Hooks::host(), DesktopHostBridge::current());
    EXPECT_EQ(DesktopHostBridge::current()->store().mode(), Answer::Success);
    EXPECT_EQ(m_game.countLog("unknown --store=maybe", engine::LogLevel::Warning), 1u);

    DesktopHostBridge::installFromArguments({"gravok", "--frames", "3", "--store=decline"});
    EXPECT_EQ(DesktopHostBridge::current()->store().mode(), Answer::Decline);
    DesktopHostBridge::uninstall();
    EXPECT_EQ(Hooks::host(), nullptr);
    EXPECT_EQ(DesktopHostBridge::current(), nullptr);
}

TEST_F(DesktopHostTest, HostCallsBecomeLogLines) {
    DesktopHostBridge host(Answer::Off);
    Hooks::setHost(&host);
    JniUtil::flurryLogEvent("WinStage", "Win", "12");
    JniUtil::showLoadProgress(false);
    JniUtil::checkBuyCache(true);
    JniUtil::rate();
    JniUtil::share();
    JniUtil::awardClaimed();
    JniUtil::sendDumpFiles();
    JniUtil::freeCoin();
    for (const char* line : {"host: event WinStage Win=12", "host: showLoadProgress 8", "host: checkBuyCache 1",
                             "host: rate", "host: share", "host: awardClaimed", "host: sendDumpFiles"})
        EXPECT_EQ(m_game.countLog(line), 1u) << line;
    EXPECT_EQ(m_game.countLog("freeCoin"), 0u) << "the game never asks the host for free coins";
}

} // namespace
} // namespace gravok::test
