// The whole game from an empty store, headless: title, loading, menu, battle, result and back, and the
// lifecycle events on the way.
#include "battle/BattleField.h"
#include "battle/BattleComplete.h"
#include "battle/Hero.h"
#include "battle/PauseLayer.h"
#include "battle/ScriptedPlayer.h"
#include "catalogue/Jewel.h"
#include "core/AppDelegate.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Loading.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Button.h"
#include "menu/JewelLayer.h"
#include "menu/MainMenu.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gravok::test {
namespace {

using Op = engine::RecordingAudioDevice::Op;

// Drives a headless game frame by frame: helpers tap named widgets and step until a screen or
// condition holds, and the tests check what the game shows. Waiting for a screen and tapping both
// record the screens passed in path, which the first test compares as a whole. gtest builds a new
// fixture for each test, so path starts empty.
class SceneFlowTest : public ::testing::Test {
protected:
    engine::Director& director() { return engine::Director::getInstance(); }
    engine::RecordingAudioDevice& audio() { return game.platform().audio(); }

    // Which screen runs: "title", "menu", "battle", with "+loading" while an overlay is up and
    // "+slide" during a transition.
    std::string screen() {
        // Stays "?" when no scene runs or none of its children is one of the three screens. The
        // suffixes go on in a fixed order, loading before slide, so a menu sliding in under the
        // overlay reads "menu+loading+slide".
        std::string name = "?";
        if (engine::Scene* scene = director().getRunningScene())
            for (engine::Node* child : scene->getChildren()) {
                if (dynamic_cast<Cover*>(child)) name = "title";
                if (dynamic_cast<MainMenu*>(child)) name = "menu";
                if (dynamic_cast<BattleField*>(child)) name = "battle";
            }
        if (Loading::s_ptrLoading) name += "+loading";
        if (director().isInTransition()) name += "+slide";
        return name;
    }
    // Steps until the screen is `wanted`, noting every screen passed on the way.
    bool stepUntilScreen(const std::string& wanted, int frames = 600) {
        // The screen is checked before each step and once more after the last, so a screen that is
        // already up costs no frame and a limit of 2 gives three looks.
        for (int i = 0; i < frames; ++i) {
            note();
            // The match is exact: waiting for "menu" goes on through "menu+loading+slide", so
            // success also means that the overlay and the transition are over.
            if (screen() == wanted) return true;
            game.stepFrames(1);
        }
        note();
        return screen() == wanted;
    }
    void note() {
        const std::string now = screen();
        // Only changes are kept: a screen that stays for a hundred frames is one entry, and one
        // that comes back later is a new entry.
        if (path.empty() || path.back() != now) path.push_back(now);
    }
    engine::Widget* widget(const std::string& name) { return dynamic_cast<engine::Widget*>(game.findNode(name)); }
    void tap(const std::string& name) {
        ASSERT_NE(widget(name), nullptr) << name;
        ASSERT_TRUE(game.tapNode(name)) << name;
        // Noted before the frame is stepped, so that an overlay the tap itself brings up gets into
        // path even if the next frame changes the screen.
        note();
        game.stepFrames(1);
    }
    // Start on the title, Fight in the menu, until the battle has started.
    void startABattleFromTheTitle() {
        ASSERT_TRUE(stepUntilScreen("title"));
        tap("ButtonPlay");
        ASSERT_TRUE(stepUntilScreen("menu"));
        tap("FightButton");
        ASSERT_TRUE(stepUntilScreen("battle"));
        BattleField* field = BattleField::s_ptrBattleField;
        // The battle screen is up before the battle has started, so the start needs a wait of its
        // own, at most 600 frames.
        ASSERT_TRUE(stepUntil([field] { return field->isBattleStarted(); }, 10 * 60));
    }
    // The scripted player fights the running battle to its result panel, then continues.
    void winTheBattle() {
        ScriptedPlayer::Options options;
        options.skill = 1.f;
        ASSERT_NE(ScriptedPlayer::attachToBattle(options), nullptr);
        BattleField* field = BattleField::s_ptrBattleField;
        // The panel counts as shown once it exists and has a parent; the pointer alone is not
        // taken as proof.
        ASSERT_TRUE(stepUntil([field] { return field->m_ptrBattleComplete && field->m_ptrBattleComplete->getParent(); },
                              240 * 60));
        ASSERT_TRUE(BattleField::s_bBattleWin);
        // The button can be found before it takes touches, so the wait asks for both. It is looked
        // up anew each time because it may not exist yet.
        ASSERT_TRUE(stepUntil([this] { return widget("ButtonWinContinue") && widget("ButtonWinContinue")->isTouchEnabled(); },
                              20 * 60));
        game.stepSeconds(1.f);
        tap("ButtonWinContinue");
    }
    // Unlike stepUntilScreen this records nothing in path; a screen that comes and goes during
    // such a wait is not in the list.
    bool stepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            game.stepFrames(1);
        }
        return done();
    }
    void TearDown() override {
        // The empty scene takes the place of the running one, and the frame after it lets the
        // director make the change before the hero is let go.
        director().replaceScene(engine::Scene::create());
        game.stepFrames(1);
        Player* profile = Player::getInstance();
        if (Hero* hero = profile->m_ptrHero) {
            // The profile's pointer is cleared first, so a second call of TearDown finds no hero
            // and cannot release it twice. The release comes last because it may free the hero.
            profile->m_ptrHero = nullptr;
            hero->removeFromParentAndCleanup(true);
            hero->release();
        }
    }

    GameHarness game;
    std::vector<std::string> path;
};

TEST_F(SceneFlowTest, FromAnEmptyStoreThroughABattleAndBackToTheTitle) {
    EXPECT_EQ(Player::getInstance()->Stage(), 1);
    EXPECT_EQ(Player::getInstance()->Coin(), Player::DEFAULT_COIN);
    ASSERT_TRUE(stepUntilScreen("title"));
    EXPECT_EQ(audio().playCount(Cover::TITLE_MUSIC), 1u);

    tap("ButtonPlay");
    ASSERT_EQ(screen(), "title+loading");
    game.harness().pressBack();
    EXPECT_FALSE(director().hasEnded()) << "the back key waits for the loading screen";
    ASSERT_TRUE(stepUntilScreen("menu"));
    EXPECT_FALSE(Loading::s_bIsBattleFieldToMainMenu);

    tap("FightButton");
    // The limit is short on purpose: the overlay must be up within two more frames of the tap,
    // while the menu is still the screen below it.
    ASSERT_TRUE(stepUntilScreen("menu+loading", 2));
    game.harness().pressBack();
    EXPECT_EQ(screen(), "menu+loading") << "the menu's back key waits for the loading screen";
    ASSERT_TRUE(stepUntilScreen("battle"));
    EXPECT_EQ(Player::getInstance()->m_ptrHero != nullptr, true) << "the battle holds the menu's hero";

    winTheBattle();
    ASSERT_TRUE(stepUntilScreen("menu"));
    EXPECT_TRUE(Loading::s_bIsBattleFieldToMainMenu);
    EXPECT_EQ(Player::getInstance()->Stage(), 2);

    tap("BackButton");
    ASSERT_TRUE(stepUntilScreen("title"));
    tap("ButtonPlay");
    ASSERT_TRUE(stepUntilScreen("menu"));
    EXPECT_FALSE(Loading::s_bIsBattleFieldToMainMenu) << "straight from the title";

    // Every screen must appear in this order with nothing between. The second start goes from
    // title to menu with a slide but no loading overlay, unlike the first.
    EXPECT_EQ(path, (std::vector<std::string>{
                        "title", "title+loading", "menu+loading+slide", "menu",         // the first start
                        "menu+loading", "battle",                                       // fight
                        "battle+loading", "menu+loading+slide", "menu",                 // continue
                        "title+slide", "title", "menu+slide", "menu",                   // back and start again
                    }));
}

TEST_F(SceneFlowTest, BackgroundRestartsTheTitleMusicOnlyWhenItWasAwayAndMusicIsOn) {
    ASSERT_TRUE(stepUntilScreen("title"));
    ASSERT_EQ(audio().playCount(Cover::TITLE_MUSIC), 1u);
    game.harness().enterBackground();
    EXPECT_TRUE(audio().currentMusic().empty());
    EXPECT_TRUE(game.appDelegate()->hasEnteredBackground());
    EXPECT_GE(game.host().count("showLoadProgress"), 1u);
    game.harness().enterForeground();
    EXPECT_EQ(audio().playCount(Cover::TITLE_MUSIC), 2u) << "from its beginning";
    EXPECT_FALSE(game.appDelegate()->hasEnteredBackground());

    // A focus change alone (the host's entry point) stops the music outside a battle and never
    // starts it again.
    JniUtil::onWindowFocusChanged(false);
    game.stepFrames(1);
    EXPECT_TRUE(audio().currentMusic().empty());
    JniUtil::onWindowFocusChanged(true);
    // No background event came before this foreground event, so the play count must stay at 2.
    game.harness().enterForeground();
    game.stepFrames(1);
    EXPECT_EQ(audio().playCount(Cover::TITLE_MUSIC), 2u);

    // With music off, coming back stays silent.
    Player::getInstance()->updateMusicEffect(false);
    game.harness().enterBackground();
    game.harness().enterForeground();
    EXPECT_EQ(audio().playCount(Cover::TITLE_MUSIC), 2u);
}

TEST_F(SceneFlowTest, InABattleFocusLossOpensThePauseAndTheBackgroundLeavesTheMusicAlone) {
    // A failed assertion in a helper ends only that helper; this wrapper ends the test too, before
    // the battle's pointer is used.
    ASSERT_NO_FATAL_FAILURE(startABattleFromTheTitle());
    BattleField* field = BattleField::s_ptrBattleField;
    game.stepSeconds(1.f);
    const std::string music = audio().currentMusic();
    ASSERT_FALSE(music.empty()) << "the stage's music";

    game.harness().enterBackground();
    // On the title the same event leaves no current music; here the track must be the one noted
    // before.
    EXPECT_EQ(audio().currentMusic(), music) << "the battle handles its own music";
    game.harness().enterForeground();
    JniUtil::onWindowFocusChanged(false);
    // The pause is looked for one frame after the focus change, not at once.
    game.stepFrames(1);
    ASSERT_NE(field->m_ptrPauseLayer, nullptr);
    EXPECT_NE(field->m_ptrPauseLayer->getParent(), nullptr) << "the pause overlay is up";
    EXPECT_TRUE(director().isPaused());
    EXPECT_FALSE(field->m_bMusicPaused) << "resuming restarts the stage's music";
}

TEST_F(SceneFlowTest, AfterAWinTheJewelTabOpensOnTheJewelTheBattleDropped) {
    // With every kind owned the drop is no new kind and the profile marks nothing new; with
    // none owned it is always a new kind.
    for (const int stock : {1, -1}) {
        SCOPED_TRACE(stock);
        auto& store = engine::KeyValueStore::getInstance();
        // The values go straight into the store and are flushed before the restart, so that the
        // new game begins with them.
        store.setIntegerForKey(Player::STAGE, 7);
        store.setIntegerForKey(Player::TUTORIAL_STEP, 100);
        for (const char* prefix : Jewel::NAME_PREFIX)
            for (int grade = 0; grade < Jewel::LEVEL_COUNT; ++grade)
                store.setIntegerForKey(prefix + std::to_string(grade), stock);
        store.flush();
        game.stepFrames(1);
        // Called by hand to drop the running scene and the profile's hero before the restart;
        // gtest calls it again when the test ends.
        TearDown();
        game.restart();
        // A static outlives the restart, so without this reset the second round could begin on the
        // jewel the first one showed.
        JewelLayer::s_nLastShown = 0;
        ASSERT_NO_FATAL_FAILURE(startABattleFromTheTitle());
        BattleField* field = BattleField::s_ptrBattleField;
        // The win is set by hand and the panel opened directly, so no fight is needed to get a
        // drop.
        BattleField::s_bBattleWin = true;
        field->showBattleCompleteLayer();
        const int dropped = field->m_ptrBattleComplete->m_nDroppedJewel;
        ASSERT_GE(dropped, 0);
        ASSERT_NE(dropped, 0) << "a drop of cell 0 would show nothing here; pick another seed";
        // With a stock of -1 the profile names the dropped jewel as new; with a stock of 1 it
        // holds -1. The tab must open on the drop in both rounds, so the new mark alone cannot be
        // what selects it.
        EXPECT_EQ(Player::getInstance()->JewelNewID(), stock == -1 ? dropped : -1);
        ASSERT_TRUE(stepUntil([this] { return widget("ButtonWinContinue") && widget("ButtonWinContinue")->isTouchEnabled(); },
                              20 * 60));
        tap("ButtonWinContinue");
        ASSERT_TRUE(stepUntilScreen("menu"));

        MainMenu* menu = MainMenu::s_ptrMainMenu;
        menu->openTab(MainMenu::TAB_JEWEL);
        game.stepFrames(1);
        auto* jewels = dynamic_cast<JewelLayer*>(menu->getTab(MainMenu::TAB_JEWEL));
        ASSERT_NE(jewels, nullptr);
        EXPECT_EQ(jewels->findCurrentSelectedJewelIndex(), dropped);
        // With a drop of 5, say, the button of cell 5 must be visible and every other one hidden.
        for (int cell = 0; cell < JewelLayer::JEWEL_COUNT; ++cell)
            EXPECT_EQ(jewels->getCellButton(cell)->isVisible(), cell == dropped) << cell;
    }
}

} // namespace
} // namespace gravok::test
