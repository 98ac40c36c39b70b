// The game's one start-up path as every platform runs it, through the game harness.
#include "core/GameStartup.h"

#include "core/AppDelegate.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchListener.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>

namespace gravok::test {
namespace {

// For tests that must act between native initialisation and launch, or before either; the default
// harness boots at once.
GameHarnessOptions notBooted() {
    GameHarnessOptions options;
    options.boot = false;
    return options;
}

// Start-up has two stages. Native initialisation logs its line and installs crash capture but
// shows no scene; the launch sets the frame rate, loads the profile and runs the first scene.
TEST(GameStartupTest, LaunchSetsTheFrameRateLoadsTheProfileAndRunsTheFirstScene) {
    GameHarness game(notBooted());
    game.nativeInit();
    EXPECT_EQ(game.countLog(GameStartup::NATIVE_INIT_LINE), 1u);
    EXPECT_EQ(game.captureLayer().installs, 1) << "capture goes in at native initialisation";
    ASSERT_FALSE(game.captureLayer().directories.empty());
    EXPECT_EQ(game.captureLayer().directories.front(), game.writableDir())
        << "the folder known then goes with it";
    // Still no scene, so whatever appears below is the work of the launch.
    EXPECT_EQ(game.director().getRunningScene(), nullptr);

    ASSERT_TRUE(game.boot());
    EXPECT_DOUBLE_EQ(game.director().getAnimationInterval(), 1.0 / 60.0);
    EXPECT_NE(game.director().getRunningScene(), nullptr);
    EXPECT_EQ(game.player().Coin(), Player::DEFAULT_COIN);
    EXPECT_EQ(game.host().calls(), std::vector<std::string>{"checkBuyCache (I)V 0"})
        << "loading the profile reports the purchase cache, and an empty folder has no dumps to send";
    EXPECT_EQ(game.captureLayer().installs, 1) << "launching does not install capture again";

    // A second native initialisation (the library loaded again) changes nothing.
    AppDelegate* app = game.appDelegate();
    // Called directly, past the harness. The same delegate and a single log line show that the
    // second call did not build the application again.
    GameStartup::nativeInit();
    EXPECT_EQ(game.appDelegate(), app);
    EXPECT_EQ(game.countLog(GameStartup::NATIVE_INIT_LINE), 1u);
}

TEST(GameStartupTest, APlatformThatLearnsItsFolderLateHandsItToCrashCaptureAtLaunch) {
    GameHarness game(notBooted());
    GameStartup::nativeInit(); // as the Android library loads: no folder yet
    // The launch passes the folder on to the capture that is already installed. The directories
    // therefore read empty first and the writable folder second, with the install count still 1.
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(game.captureLayer().installs, 1);
    EXPECT_EQ(game.captureLayer().directories, (std::vector<std::string>{"", game.writableDir()}));
}

TEST(GameStartupTest, HostResultsBeforeTheEngineRunsAreKeptAndAppliedOnTheFirstFrame) {
    // Results can arrive while no engine is there to apply them. They are held, survive the launch
    // and are applied by the first frame after it.
    GameHarness game(notBooted());
    game.nativeInit();
    FakeHost::answerPayment(1, true); // a coin pack the player paid for while the game was starting
    JniUtil::onAwardCrystal(4, false);
    JniUtil::onAddFreeCoin(300);
    // The payment, the award and the free coins are held as one entry each.
    EXPECT_EQ(JniUtil::heldHostResultCount(), 3u);

    ASSERT_TRUE(game.boot());
    // Loading the profile and applying the held results are separate steps: the boot alone leaves
    // the balance at its default.
    EXPECT_EQ(game.player().Coin(), Player::DEFAULT_COIN) << "applied on the main thread's next frame";
    game.stepFrames(1);
    EXPECT_EQ(JniUtil::heldHostResultCount(), 0u);
    EXPECT_EQ(MainMenu::s_nLoginAward, 4);
    // The free coins and the pack both land in this one frame: 300 + 50000 = 50300 above the
    // default. The award was posted without the weekend flag, so the pack gives its plain amount.
    EXPECT_EQ(game.player().Coin(), Player::DEFAULT_COIN + 300 + 50000);
    EXPECT_TRUE(MainMenu::s_bNeedUpdateCoinCrystal);
}

TEST(GameStartupTest, AStoreResultIsTakenUpOnTheNextStepEvenUnderAPausedDirector) {
    GameHarness game;
    // A paused director must not hold the result back, since the player would otherwise wait
    // behind the offer they had just paid for.
    game.director().pause(); // the revive offer is up
    JniUtil::payment(11);
    EXPECT_EQ(game.host().payments(), std::vector<int>{11});
    FakeHost::answerPayment(11, true);
    game.stepFrames(1);
    EXPECT_TRUE(MainMenu::s_bNeedUpdateCoinCrystal) << "the scene's update reads it in this same step";
    // Index 11 is not a coin pack: it is reported through the index and success statics and adds
    // nothing to the balance.
    EXPECT_EQ(MainMenu::s_nAddtionalPayIndex, 11);
    EXPECT_TRUE(MainMenu::s_bAddtionalPaySuccess);

    // A second result waits until the scene has consumed the first.
    FakeHost::answerPayment(1, true);
    // Two more frames change nothing while the update flag is still set. Overwriting the statics
    // now would lose the first result before the scene had read it.
    game.stepFrames(2);
    EXPECT_EQ(MainMenu::s_nAddtionalPayIndex, 11);
    // Stands in for the scene's update. Once the flag is down, the next frame may apply the
    // waiting result.
    MainMenu::s_bNeedUpdateCoinCrystal = false;
    MainMenu::s_nAddtionalPayIndex = -1;
    game.stepFrames(1);
    EXPECT_TRUE(MainMenu::s_bNeedUpdateCoinCrystal);
    EXPECT_TRUE(MainMenu::s_bIsPay4Coin);
    // Only pack 1 has added coins; a larger sum would mean a result had been credited twice.
    EXPECT_EQ(game.player().Coin(), Player::DEFAULT_COIN + 50000);
}

TEST(GameStartupTest, ResultsAfterTheEngineStoppedWaitForTheNextLaunch) {
    GameHarness game;
    // After this call results are held again, as they were before the launch: the 70 coins stay
    // queued through two frames and the balance does not move.
    GameStartup::engineStopping();
    JniUtil::onAddFreeCoin(70);
    game.stepFrames(2);
    EXPECT_EQ(game.player().Coin(), Player::DEFAULT_COIN);
    EXPECT_EQ(JniUtil::heldHostResultCount(), 1u);
}

TEST(GameStartupTest, ARestartReadsOnlyWhatTheFirstLifeCommitted) {
    GameHarness game;
    game.player().upgradeCoin(500, true); // saved at once
    game.player().upgradeCoin(40, false); // waits for a save that never comes
    // A frame does not save pending currency by itself, so the 40 coins exist only in memory when
    // the process ends.
    game.stepFrames(1);
    game.restart();
    // The first life ended with 540 above the default; the new one finds the 500 that were saved.
    EXPECT_EQ(game.player().Coin(), Player::DEFAULT_COIN + 500);
    EXPECT_EQ(game.countLog(GameStartup::NATIVE_INIT_LINE), 1u) << "the log is the new life's";
}

TEST(GameStartupTest, BackgroundAndForegroundFollowTheMusicSwitchOutsideABattle) {
    struct Case {
        const char* name;
        bool musicOn;
        bool background; // false: only the focus came and went
        bool playsAgain;
    };
    // The music comes back only if there was a real stay in the background and the switch is on.
    // The second row takes away the switch, the third the background.
    const Case cases[] = {
        {"music on, back from the background", true, true, true},
        {"music off", false, true, false},
        {"focus change only", true, false, false},
    };
    // Each case gets its own harness, so neither the switch nor the music state leaks into the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game;
        game.player().updateMusicEffect(c.musicOn);
        engine::Audio& audio = engine::Audio::getInstance();
        audio.playBackgroundMusic(AppDelegate::TITLE_MUSIC, true);
        // Start-up has already called the host, and the exact list compared below must hold only
        // what the background and foreground changes cause.
        game.host().clear();

        if (c.background) {
            game.harness().enterBackground();
            EXPECT_FALSE(audio.isBackgroundMusicPlaying());
            EXPECT_TRUE(game.appDelegate()->hasEnteredBackground());
            EXPECT_FALSE(game.director().isAnimating());
            game.harness().enterForeground();
            EXPECT_TRUE(game.director().isAnimating());
            EXPECT_FALSE(game.appDelegate()->hasEnteredBackground());
            // The progress display is switched on and off again once in the round trip: JniUtil
            // passes 0 for true and 8 for false.
            EXPECT_EQ(game.host().calls(),
                      (std::vector<std::string>{"showLoadProgress (I)V 0", "showLoadProgress (I)V 8"}));
        } else {
            // The music is stopped by hand first, so a wrong restart would show. Coming to the
            // foreground without having been in the background must leave it stopped.
            audio.stopBackgroundMusic();
            game.harness().loseFocus();
            game.harness().gainFocus();
            game.stepFrames(1);
            game.harness().enterForeground();
        }
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), c.playsAgain);
    }
}

TEST(GameHarnessTest, FingersAreTheirOwnTouchesAndAPressLastsItsTime) {
    GameHarness game;
    engine::Scene* scene = game.director().getRunningScene();
    ASSERT_NE(scene, nullptr);
    // A stick on the left half of the screen and a button on the right, as the battle has them.
    std::vector<std::string> events;
    // Written by the listeners through references, so these locals must outlive the touches sent
    // below.
    uint32_t downAt = 0, heldFor = 0;
    auto control = [&](const char* name, bool left) {
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        engine::TouchListener* listener = engine::TouchListener::create();
        // A touch that one control claims is not passed on to the other.
        listener->setSwallowTouches(true);
        // The name and side are copied because they are parameters of the enclosing lambda and are
        // gone when it returns; the rest is captured by reference and lives as long as the test.
        listener->onTouchDown = [&, name, left](const engine::Touch& touch) {
            // Returning false refuses the touch and leaves it for the other control. At x = 100
            // the test is true, which matches the stick and not the button; at x = 800 it is the
            // other way round.
            if ((touch.getLocation().x < 500.f) != left) return false;
            events.push_back(std::string(name) + " down " + std::to_string(touch.getId()));
            if (!left) downAt = Util::getTickCount();
            return true;
        };
        listener->onTouchUp = [&, name, left](const engine::Touch& touch) {
            events.push_back(std::string(name) + " up " + std::to_string(touch.getId()));
            if (!left) heldFor = Util::getTickCount() - downAt;
        };
        engine::EventDispatcher::getInstance().addListener(listener, node);
    };
    control("stick", true);
    control("button", false);

    game.touchDown({100.f, 100.f}, 0);
    // The second finger has its own id, so its release ends only the button's touch. The stick's
    // release must come last in the event list.
    game.press({800.f, 100.f}, 0.5f, 1); // the button is held half a second while the stick stays down
    game.touchUp({100.f, 100.f}, 0);
    EXPECT_EQ(events,
              (std::vector<std::string>{"stick down 0", "button down 1", "button up 1", "stick up 0"}));
    // The tick count advances with the harness's steps, so half a second is exactly 500 ticks.
    EXPECT_EQ(heldFor, 500u);
}

} // namespace
} // namespace gravok::test
