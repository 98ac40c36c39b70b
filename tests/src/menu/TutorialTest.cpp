// The tutorial: its three lessons played from a fresh profile through the scenes, the veil and its
// hole, the steps that wait, the arrow, the texts, and what a restart in the middle resumes.
#include "battle/BattleComplete.h"
#include "battle/BattleDashBoard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "battle/ScriptedPlayer.h"
#include "battle/SneakyJoystickSkinnedBase.h"
#include "core/Cover.h"
#include "core/Loading.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/NineSlice.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/Dictionary.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "menu/JewelLayer.h"
#include "menu/MainMenu.h"
#include "menu/Tutorial.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gravok::test {
namespace {

// Plays the tutorial in a booted game and checks what the overlay shows, which touches it lets
// through and which step the profile stores. The tests boot, plant stored values where they start
// later in the story, open the menu, and then drive the game with touches and frames. Two step
// numbers run side by side: the one the overlay shows and the one the profile stores, which in the
// battle lesson is one ahead. Shown steps are noted as frames pass, so a whole lesson can be
// compared as one list.
class TutorialTest : public ::testing::Test {
protected:
    // A game with the tutorial on, from an empty store or with these values planted.
    void boot(const std::vector<std::pair<std::string, int>>& values = {}, HarnessOptions engine = {}) {
        GameHarnessOptions options;
        options.boot = false;
        options.tutorial = true;
        options.engine = engine;
        game = std::make_unique<GameHarness>(options);
        game->nativeInit();
        game->boot();
        // With nothing to plant, the first boot is the run under test. Otherwise the values go
        // into the store of this first game and take hold through the restart below.
        if (values.empty()) return;
        auto& store = engine::KeyValueStore::getInstance();
        for (const auto& [key, value] : values) store.setIntegerForKey(key, value);
        store.flush();
        game->stepFrames(1);
        game->restart();
    }
    // The assertion returns from this helper only, so a test runs on after a failure here and
    // still has to check the overlay it gets before using it.
    void openMenu() {
        engine::Director::getInstance().replaceScene(MainMenu::createScene());
        game->stepFrames(2);
        ASSERT_NE(MainMenu::s_ptrMainMenu, nullptr);
    }
    // Empties the screen first, so no menu or battle scene is running while the hero is released.
    // The profile's pointer is cleared before the release, so the next test finds no dead hero in
    // it. Without a game it returns at once, which lets the looping tests call it on their first
    // pass too.
    void TearDown() override {
        if (!game) return;
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        game->stepFrames(1);
        Player* profile = Player::getInstance();
        if (Hero* hero = profile->m_ptrHero) {
            profile->m_ptrHero = nullptr;
            hero->removeFromParentAndCleanup(true);
            hero->release();
        }
    }
    // Asks before each frame and once more after the last, so a condition that already holds costs
    // no frame and one met by the final frame still counts. False means the frames ran out.
    bool stepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            game->stepFrames(1);
            noteStep();
        }
        return done();
    }
    // Every step the overlay showed, in order.
    void noteStep() {
        Tutorial* overlay = Tutorial::running();
        if (!overlay || !overlay->isShown()) return;
        const int step = overlay->getCurrentStep();
        // Only a change is noted: frames that show 1, 1, 2, 2 leave 1, 2. A step that passes while
        // the overlay is hidden leaves a gap. The empty check comes first, since back() needs an
        // element.
        if (shown.empty() || shown.back() != step) shown.push_back(step);
    }
    Player& player() { return *Player::getInstance(); }
    static engine::Widget* menuWidget(const std::string& name) { return Tutorial::menuWidget(name); }
    // Measures from the node's lower left corner, so the result is the middle whatever the anchor;
    // convertToWorldSpaceAR({}), also used in these tests, gives the anchor point instead.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace({s.width / 2.f, s.height / 2.f});
    }
    // Down and up fall in separate frames, so the press is handled before the release. The finger
    // has the id 7; a test that needs another finger at the same time has to give it a different
    // id.
    void tapAt(const engine::Vec2& at) {
        game->touchDown(at, 7);
        game->stepFrames(1);
        game->touchUp(at, 7);
        game->stepFrames(1);
        noteStep();
    }

    std::unique_ptr<GameHarness> game;
    std::vector<int> shown;
};

// --- the first menu and the first battle, as a new player meets them -----------------------------

TEST_F(TutorialTest, AFreshProfileIsLedToTheFirstBattleWhoseLessonTheScriptedPlayerFollowsToTheEnd) {
    boot();
    openMenu();
    Tutorial* overlay = Tutorial::running();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), Tutorial::MIDDLELAYER);
    EXPECT_EQ(overlay->getCurrentStep(), -1);
    EXPECT_EQ(player().TutorialStep(), 0);
    const Tutorial::Prompt atFight = overlay->getPrompt();
    ASSERT_TRUE(atFight.veil);
    EXPECT_FALSE(atFight.veilTapMovesOn);
    engine::Widget* fight = menuWidget("FightButton");
    EXPECT_TRUE(atFight.hole.containsPoint(fight->convertToWorldSpaceAR({})));

    // The veil keeps the back button away; a tap on it moves nothing on.
    tapAt(centreOf(menuWidget("BackButton")));
    EXPECT_EQ(player().TutorialStep(), 0);
    EXPECT_FALSE(MainMenu::s_ptrMainMenu->isLeavingForBattle());

    // Down and up within one frame, as a quick finger does.
    game->touchDown(centreOf(fight), 7);
    game->touchUp(centreOf(fight), 7);
    game->stepFrames(1);
    ASSERT_TRUE(stepUntil([] { return BattleField::s_ptrBattleField && BattleField::s_ptrBattleField->m_bBattleStarted; }, 600));
    BattleField* field = BattleField::s_ptrBattleField;
    ASSERT_NE(Tutorial::running(), nullptr);
    EXPECT_EQ(field->getChildByTag(Tutorial::TAG), Tutorial::running());
    EXPECT_FALSE(Tutorial::s_bJoystickCanMoveByTouch);

    shown.clear();
    ScriptedPlayer::Options options;
    options.skill = 0.6f;
    ScriptedPlayer* scripted = ScriptedPlayer::attachToBattle(options);
    ASSERT_NE(scripted, nullptr);
    // The lesson ends with the last words gone and the pause button back, or with the battle won.
    ASSERT_TRUE(stepUntil(
        [this, field] {
            // A win ends the wait too, because the battle can be over before the last words are
            // gone. running() is tested before isShown(), as it can be null.
            return BattleField::s_bBattleWin || (player().TutorialStep() == 19 && Tutorial::running() && !Tutorial::running()->isShown());
        },
        150 * 60))
        << "stored " << player().TutorialStep() << " shown " << testing::PrintToString(shown) << " won "
        << BattleField::s_bBattleWin << " hp " << player().m_ptrHero->m_nHP << " mp " << player().m_ptrHero->m_nMP << "/"
        << player().m_ptrHero->m_nMaxMP << " mp button " << testing::PrintToString(centreOf(field->m_ptrDashBoard->m_ptrMPButton))
        << " auto " << field->m_ptrDashBoard->m_bMPAutoRecover;
    // The gaps at 6, 8, 13 and 16 are steps that pass with nothing on the screen. After 5, for
    // example, pushing the stick takes the stored step from 6 to 7 while the overlay is hidden,
    // and 7 is the next one seen.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 14, 15, 17, 18}));
    EXPECT_TRUE(Tutorial::s_bJoystickCanMoveByTouch);
    EXPECT_GT(scripted->stats().tutorialTaps, 0);
    if (!BattleField::s_bBattleWin) {
        EXPECT_TRUE(field->m_ptrDashBoard->m_ptrPauseButton->isTouchEnabled());
    }
    // The panel must have a parent as well as exist, so the wait ends when it hangs in the scene.
    // The limit is 14400 frames, since the lesson can end well before the battle is won.
    ASSERT_TRUE(stepUntil([field] { return field->m_ptrBattleComplete && field->m_ptrBattleComplete->getParent(); }, 240 * 60));
    EXPECT_TRUE(BattleField::s_bBattleWin);
    EXPECT_EQ(field->getChildByTag(Tutorial::TAG), nullptr) << "the result panel takes the overlay away";
}

TEST_F(TutorialTest, TheFirstMenuLessonLocksNothingButTheVeilSoTheEnlargedFightAreaStillStartsTheBattle) {
    boot();
    openMenu();
    Tutorial* overlay = Tutorial::running();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(MainMenu::s_ptrMainMenu->hasTutorial()) << "the first menu's overlay carries no tutorial tag";
    const engine::Rect hole = overlay->getPrompt().hole;
    // In the hole, beside the button itself: only the enlarged area takes it.
    engine::Widget* fight = menuWidget("FightButton");
    const engine::Vec2 corner = fight->convertToWorldSpace({0.f, 0.f});
    const engine::Rect button{corner, fight->getContentSize()};
    const engine::Vec2 beside{button.getMinX() - 2.f, button.getMidY()};
    // Both checks keep the tap meaningful: a point outside the hole would only meet the veil, and
    // one inside the button would start the battle without any help from the enlarged area.
    ASSERT_TRUE(hole.containsPoint(beside)) << "hole " << hole.getMinX() << " button " << button.getMinX();
    ASSERT_FALSE(button.containsPoint(beside));
    tapAt(beside);
    EXPECT_TRUE(stepUntil([] { return BattleField::s_ptrBattleField != nullptr; }, 600));
}

TEST_F(TutorialTest, TheBattleLessonRunsOnTimersAndTapsAndWaitsForTheControlInTheHole) {
    boot();
    ASSERT_TRUE(Player::getInstance()->m_ptrHero == nullptr);
    openMenu();
    tapAt(menuWidget("FightButton")->convertToWorldSpaceAR({}));
    ASSERT_TRUE(stepUntil([] { return BattleField::s_ptrBattleField && BattleField::s_ptrBattleField->m_bBattleStarted; }, 600));
    BattleField* field = BattleField::s_ptrBattleField;
    Tutorial* overlay = Tutorial::running();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getCurrentStep(), 1);
    EXPECT_EQ(player().TutorialStep(), 2);
    EXPECT_FALSE(overlay->getPrompt().veil);

    // 2.9 and then 0.2 seconds close in on the timer from both sides: step 1 still stands at 2.9
    // and has given way to step 2 at 3.1.
    game->stepSeconds(2.9f);
    EXPECT_EQ(overlay->getCurrentStep(), 1);
    EXPECT_FALSE(field->m_ptrDashBoard->m_ptrPauseButton->isTouchEnabled()) << "no pause during the lesson";
    game->stepSeconds(0.2f);
    EXPECT_EQ(overlay->getCurrentStep(), 2);
    Tutorial::Prompt prompt = overlay->getPrompt();
    ASSERT_TRUE(prompt.veil);
    EXPECT_TRUE(prompt.veilTapMovesOn);
    // Opacity 0 hides the panel but does not stop it from taking touches: the tap that follows
    // still lands on it and moves the lesson on.
    EXPECT_EQ(overlay->getVeil(0)->getOpacity(), 0) << "the whole-screen veil of step 2 is invisible";

    // Step 2's veil covers everything: a tap anywhere shows step 3.
    tapAt({700.f, 500.f});
    EXPECT_EQ(overlay->getCurrentStep(), 3);
    EXPECT_FALSE(overlay->getPrompt().veil);
    game->stepSeconds(3.1f);
    EXPECT_EQ(overlay->getCurrentStep(), 4);
    tapAt({100.f, 700.f});
    ASSERT_EQ(overlay->getCurrentStep(), 5);
    prompt = overlay->getPrompt();
    EXPECT_FALSE(prompt.veilTapMovesOn) << "step 6 waits for the joystick";
    EXPECT_GT(overlay->getVeil(0)->getOpacity(), 0);
    SneakyJoystickSkinnedBase* skin = field->m_ptrJoystick;
    EXPECT_TRUE(prompt.hole.containsPoint(skin->getPosition()));
    // A tap on the dark veil changes nothing while the step waits; the joystick does not jump.
    const engine::Vec2 joystickAt = skin->getPosition();
    // This point is 250 to the right of the stick and 150 above it, so it falls on the veil
    // outside the hole. The overlay shows 5, the stored step is 6, and both the step and the stick
    // must stay where they are.
    tapAt({joystickAt.x + 250.f, joystickAt.y + 150.f});
    EXPECT_EQ(player().TutorialStep(), 6);
    EXPECT_EQ(skin->getPosition(), joystickAt);

    // Pushing the stick in the hole ends the step; the next one follows on its timer.
    const engine::Vec2 stick = skin->getPosition();
    game->touchDown(stick, 3);
    game->touchMove(stick + engine::Vec2{40.f, 0.f}, 3);
    game->stepFrames(3);
    // Checked while the finger is still down: the push itself ends the step, not the release. The
    // stored step is already 7, but the overlay stays hidden until the timer brings step 7 up.
    EXPECT_EQ(player().TutorialStep(), 7);
    EXPECT_FALSE(overlay->isShown());
    game->touchUp(stick + engine::Vec2{40.f, 0.f}, 3);
    game->stepFrames(1);
    EXPECT_TRUE(Tutorial::s_bJoystickCanMoveByTouch);
    game->stepSeconds(2.1f);
    EXPECT_EQ(overlay->getCurrentStep(), 7);
    EXPECT_EQ(player().TutorialStep(), 8);
}

// --- the veil ------------------------------------------------------------------------------------

struct VeilCase {
    const char* name;
    float screenHeight; // of a 1024-wide screen
    float margin;       // how far the veil reaches into the enlarged hole at the sides
    float topMargin;    // and at the top and bottom
    // How much larger than the hole the frame is: a growth of {10, 6} around a hole of 120 by 60
    // gives a frame of 130 by 66.
    engine::Size frameGrowth;
};

class TutorialVeilTest : public TutorialTest, public ::testing::WithParamInterface<VeilCase> {};

TEST_P(TutorialVeilTest, TheFourPanelsLeaveTheEnlargedHoleOpenAndTheFrameGoesAroundIt) {
    const VeilCase& c = GetParam();
    HarnessOptions screen;
    screen.frameSize = {1024.f, c.screenHeight};
    // A stored step of 50 lies past the last lesson, so the menu starts none of its own and the
    // overlay made below is the one under test.
    boot({{Player::STAGE, 5}, {Player::TUTORIAL_STEP, 50}}, screen);
    openMenu();
    Tutorial* overlay = Tutorial::create();
    MainMenu::s_ptrMainMenu->addChild(overlay, Tutorial::MIDDLELAYER, Tutorial::TAG);
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    // Ties the case to the layout it is meant for: a negative margin goes with screens at least
    // TALL_SCREEN high. A mismatch stops the test here, before the border checks fail in less
    // obvious ways.
    ASSERT_EQ(visible.height >= Tutorial::TALL_SCREEN, c.margin < 0.f) << visible.height;
    const engine::Vec2 centre{500.f, 300.f};
    const engine::Size hole{120.f, 60.f};
    overlay->restrictTouchArea(centre, hole, true);
    const engine::Rect left = overlay->getVeil(0)->getBoundingBox();
    const engine::Rect right = overlay->getVeil(1)->getBoundingBox();
    const engine::Rect top = overlay->getVeil(2)->getBoundingBox();
    const engine::Rect bottom = overlay->getVeil(3)->getBoundingBox();
    // The window's edges: the veil's inner borders, 2 beyond the margin.
    EXPECT_FLOAT_EQ(left.getMaxX(), centre.x - hole.width / 2.f + c.margin - 2.f);
    // The hole spans 440 to 560. On Wide the side borders lie at 444 and 556, a little inside it;
    // on Tall they lie at 434 and 566, a little outside, because the margin there is negative.
    EXPECT_FLOAT_EQ(right.getMinX(), centre.x + hole.width / 2.f - c.margin + 2.f);
    // In height the hole spans 270 to 330. The top margin brings the panels in over it, to 276 and
    // 324 on Wide and to 271 and 329 on Tall. The extra 2 of the sides has no part here.
    EXPECT_FLOAT_EQ(top.getMinY(), centre.y + hole.height / 2.f - c.topMargin);
    EXPECT_FLOAT_EQ(bottom.getMaxY(), centre.y - hole.height / 2.f + c.topMargin);
    EXPECT_FLOAT_EQ(left.size.height, visible.height);
    EXPECT_FLOAT_EQ(right.getMaxX(), visible.width);
    EXPECT_FLOAT_EQ(top.getMaxY(), visible.height);
    EXPECT_FLOAT_EQ(top.getMinX(), left.getMaxX());
    EXPECT_FLOAT_EQ(top.getMaxX(), right.getMinX());
    ASSERT_NE(overlay->getHoleFrame(), nullptr);
    EXPECT_EQ(overlay->getHoleFrame()->getContentSize(),
              (engine::Size{hole.width + c.frameGrowth.width, hole.height + c.frameGrowth.height}));
    EXPECT_EQ(overlay->getHoleFrame()->getPosition(), centre);
    EXPECT_EQ(overlay->getHoleFrame()->getLocalZOrder(), Tutorial::MIDDLELAYER);
    EXPECT_EQ(overlay->getVeil(0)->getLocalZOrder(), Tutorial::BOTTOMLAYER);

    // A second veil while one is up changes nothing; taking it down clears everything.
    overlay->restrictTouchArea({100.f, 100.f}, {10.f, 10.f}, false);
    // While a veil is up, restrictTouchArea() leaves it alone, so moving the hole takes a call of
    // unRestrictTouchArea() first. The rectangle compared here was copied before the second call.
    EXPECT_EQ(overlay->getVeil(0)->getBoundingBox(), left);
    overlay->unRestrictTouchArea();
    for (int side = 0; side < 4; ++side) EXPECT_EQ(overlay->getVeil(side), nullptr);
    EXPECT_EQ(overlay->getHoleFrame(), nullptr);
    EXPECT_FALSE(overlay->isShown());

    // A hole at the corner would give panels of no size: they get 2.
    overlay->restrictTouchArea({0.f, 0.f}, hole, true);
    EXPECT_FLOAT_EQ(overlay->getVeil(0)->getContentSize().width, 2.f);
    // On Wide the left panel would end at 0 - 60 + 6 - 2 = -56, so its width is held at 2 whatever
    // the margin. For the bottom panel the 2 comes before the top margin is added, which makes its
    // height 8 on Wide and 3 on Tall.
    EXPECT_FLOAT_EQ(overlay->getVeil(3)->getContentSize().height, 2.f + c.topMargin);
}

// A case reads name, screen height, side margin, top margin, frame growth. The name becomes part
// of the test's name, so it has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Screens, TutorialVeilTest,
                         ::testing::Values(VeilCase{"Wide", 614.f, 6.f, 6.f, {10.f, 6.f}},
                                           VeilCase{"Tall", 768.f, -4.f, 1.f, {30.f, 15.f}}),
                         [](const ::testing::TestParamInfo<VeilCase>& p) { return std::string(p.param.name); });

TEST_F(TutorialTest, TheArrowTurnsAndBobsByItsDirection) {
    boot({{Player::STAGE, 5}, {Player::TUTORIAL_STEP, 50}});
    openMenu();
    Tutorial* overlay = Tutorial::create();
    MainMenu::s_ptrMainMenu->addChild(overlay, Tutorial::MIDDLELAYER, Tutorial::TAG);
    struct Case {
        Tutorial::Direction direction;
        float rotation;
        engine::Vec2 bob;
    };
    for (const Case c : {Case{Tutorial::UP_SIDE_DOWN, -180.f, {0.f, 20.f}}, Case{Tutorial::DOWN, 0.f, {0.f, 20.f}},
                         Case{Tutorial::LEFT, 90.f, {-20.f, 0.f}}, Case{Tutorial::RIGHT, -90.f, {20.f, 0.f}}}) {
        SCOPED_TRACE(c.direction);
        overlay->showArrow(c.direction, 0.0, 0.35f, {300.f, 200.f});
        engine::Sprite* arrow = overlay->getArrow();
        ASSERT_NE(arrow, nullptr);
        EXPECT_FLOAT_EQ(arrow->getRotation(), c.rotation);
        EXPECT_FLOAT_EQ(arrow->getScale(), 0.35f);
        EXPECT_EQ(arrow->getLocalZOrder(), Tutorial::TOPLAYER);
        // Asks for another direction, size and place, and must be ignored: had it moved the arrow,
        // the positions checked below would be near (0, 0) instead of (300, 200).
        overlay->showArrow(Tutorial::DOWN, 0.0, 1.f, {0.f, 0.f});
        EXPECT_EQ(overlay->getArrow(), arrow) << "one arrow at a time";
        // 0.4 seconds is half a bob, with the arrow farthest from its place, and 0.4 more bring it
        // back. The tolerance of 0.5 allows for frames that do not end exactly on the turn.
        game->stepSeconds(0.4f);
        EXPECT_NEAR(arrow->getPositionX(), 300.f + c.bob.x, 0.5f);
        EXPECT_NEAR(arrow->getPositionY(), 200.f + c.bob.y, 0.5f);
        game->stepSeconds(0.4f);
        EXPECT_NEAR(arrow->getPositionX(), 300.f, 0.5f);
        // The arrow has to go before the next case, because showArrow() would otherwise keep this
        // one with its old rotation.
        overlay->hideArrow();
        EXPECT_EQ(overlay->getArrow(), nullptr);
    }
}

// --- texts and tables ----------------------------------------------------------------------------

TEST_F(TutorialTest, EveryStepThatSpeaksHasItsTextInBothLanguagesAndTheWaitFlagsFollowTheScript) {
    boot({{Player::STAGE, 5}, {Player::TUTORIAL_STEP, 50}});
    openMenu();
    Tutorial* overlay = Tutorial::create();
    MainMenu::s_ptrMainMenu->addChild(overlay);
    // The steps at which waitsAt() must be true. Every step from -1 to 45 is compared with this
    // set in both directions, so a step that starts or stops waiting has to be changed here too.
    const std::set<int> waiting{0, 4, 6, 8, 10, 11, 12, 13, 15, 16, 18, 21, 23, 25, 27, 29, 31, 33,
                                36, 37, 38, 39, 40, 41, 42, 43};
    for (int step = -1; step <= 45; ++step) EXPECT_EQ(overlay->waitsAt(step), waiting.count(step) == 1) << step;
    std::vector<std::string> keys{"welcome1", "welcome2", "move1", "attack1", "attack2", "attack3", "skill1",
                                  "skill2", "manaplus1", "manaplus2", "hpplus1", "hpplus2"};
    for (int step = -1; step <= 44; ++step)
        if (!overlay->girlTextKey(step).empty()) keys.push_back(overlay->girlTextKey(step));
    // Twelve keys are listed by hand, so at least twenty must come from girlTextKey(). Without
    // this, a function that returned only empty keys would slip through the checks below.
    EXPECT_GE(keys.size(), 32u);
    for (const char* file : {Tutorial::STRINGS_FILE_CN, Tutorial::STRINGS_FILE_EN}) {
        engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(file);
        ASSERT_NE(table, nullptr) << file;
        for (const std::string& key : keys) {
            const std::string* text = table->objectForKey(key);
            EXPECT_TRUE(text && !text->empty()) << file << ": " << key;
        }
    }
    // The girl speaks; with a key the tables lack she still stands there, with an empty box.
    overlay->showGirlSprite({300.f, 300.f}, {}, "no such key", true);
    ASSERT_NE(overlay->getGirl(), nullptr);
    ASSERT_NE(overlay->getSpeechBox(), nullptr);
    EXPECT_TRUE(overlay->getSpeechBox()->getChildren().empty());
    EXPECT_FALSE(overlay->getGirl()->isFlippedX());
    overlay->hideGirlSprite();
    overlay->showGirlSprite({300.f, 300.f}, {}, "start", false);
    EXPECT_EQ(overlay->getSpeechBox()->getChildren().size(), 1u);
    EXPECT_TRUE(overlay->getGirl()->isFlippedX());
}

// --- restarts ------------------------------------------------------------------------------------

TEST_F(TutorialTest, ARestartInTheMiddleOfALessonResumesItFromItsStartOrNotAtAll) {
    struct Case {
        const char* name;
        int stage;
        int storedStep;
        bool overlay;
        // Read only where an overlay is expected; the 0 in the other cases has no meaning.
        int shownStep;
    };
    // At stage 1 the lesson starts over whatever the stored step: with 12 stored the overlay is
    // back at -1. The later lessons are not taken up from the middle. They do start when the
    // stored step is at their beginning, as 19 at stage 2 and 36 at stage 3 show below.
    for (const Case c : {Case{"first menu, fight not yet pressed", 1, 0, true, -1},
                         Case{"first battle lost or quit midway", 1, 12, true, -1},
                         Case{"the stage-2 lesson abandoned at the skill tab", 2, 27, false, 0},
                         Case{"the jewel lesson abandoned at the inlay", 4, 41, false, 0},
                         Case{"every lesson done", 9, 46, false, 0}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        // The old game has to be gone before boot() makes the next, since the assignment there
        // would build the new harness while the old one still lives. On the first pass there is
        // nothing to reset.
        game.reset();
        boot({{Player::STAGE, c.stage}, {Player::TUTORIAL_STEP, c.storedStep}});
        openMenu();
        Tutorial* overlay = Tutorial::running();
        EXPECT_EQ(overlay != nullptr, c.overlay);
        if (overlay) {
            EXPECT_EQ(overlay->getCurrentStep(), c.shownStep);
        } else {
            EXPECT_EQ(player().TutorialStep(), c.storedStep) << "nothing is rewritten";
            EXPECT_TRUE(menuWidget("FightButton")->isTouchEnabled());
        }
    }
}

// --- the menu lessons, followed the way a player does: the veil's tap or the control in the hole ------

class TutorialMenuLessonTest : public TutorialTest {
protected:
    // Follows the prompts until the stored step reaches `until`; false when they stop leading.
    bool followUntil(int until, int frames = 60 * 60) {
        // Each turn steps one frame and a tap adds two more that are not counted. With a tap in
        // every twentieth turn, 3600 turns can last up to 3960 frames.
        for (int i = 0; i < frames; ++i) {
            if (player().TutorialStep() >= until) return true;
            game->stepFrames(1);
            noteStep();
            Tutorial* overlay = Tutorial::running();
            // Tapping only every twentieth turn leaves the menu time to react, while the steps are
            // still noted each frame so that short ones are not lost.
            if (!overlay || i % 20 != 0) continue;
            const Tutorial::Prompt prompt = overlay->getPrompt();
            if (!prompt.veil) continue;
            // A veil that leads on is tapped where the prompt says; otherwise the middle of the
            // hole is tapped, as the control to use lies there. The width check keeps an empty
            // hole from being tapped at a point that means nothing.
            if (prompt.veilTapMovesOn)
                tapAt(prompt.veilPoint);
            else if (prompt.hole.size.width > 0.f)
                tapAt({prompt.hole.getMidX(), prompt.hole.getMidY()});
        }
        return player().TutorialStep() >= until;
    }
};

TEST_F(TutorialMenuLessonTest, AfterTheFirstBattleTheMenuLessonBuysAPropertyAndASkillEquipsTwoAndEndsAtFight) {
    // What the first battle leaves: stage 2 and the coins it paid.
    boot({{Player::STAGE, 2}, {Player::TUTORIAL_STEP, 19}, {Player::COIN, 4000}});
    openMenu();
    ASSERT_NE(Tutorial::running(), nullptr);
    EXPECT_FALSE(menuWidget("BackButton")->isTouchEnabled());
    ASSERT_TRUE(followUntil(36)) << "stored " << player().TutorialStep() << " shown " << testing::PrintToString(shown);
    // The odd steps from 21 to 33 are the ones that wait for a press in the hole. They pass
    // without being shown themselves: with 20 on the screen the stored step waits at 21, and the
    // next step seen is 22.
    EXPECT_EQ(shown, (std::vector<int>{19, 20, 22, 24, 26, 28, 30, 32, 34, 35}));
    Hero* hero = player().m_ptrHero;
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->hasEquipedSkill(Skill::Gatling_Gun));
    EXPECT_TRUE(hero->hasEquipedSkill(Skill::Flame_Gun));
    EXPECT_EQ(player().m_vSkills[Skill::Flame_Gun]->getLevel(), 1) << "the flame gun was learnt";
    EXPECT_EQ(player().Coin(), 4000 - 300 - 2000) << "a life level and the flame gun";
    game->stepFrames(2);
    EXPECT_TRUE(menuWidget("FightButton")->isTouchEnabled()) << "the lesson ends at Fight";
    EXPECT_FALSE(menuWidget("BackButton")->isTouchEnabled());
    // Away from the hole the veil keeps everything else closed.
    const int coins = player().Coin();
    tapAt(centreOf(menuWidget("ShopButton")));
    EXPECT_EQ(MainMenu::s_ptrMainMenu->getCurrentTab(), MainMenu::TAB_SKILL);
    EXPECT_EQ(player().Coin(), coins);
}

// Stops at the purchase step and lets two fingers disagree: one rests on the button and slides off
// it, the other taps elsewhere in the hole. Neither may spend coins or move the stored step. The
// plain tap that follows must do both.
TEST_F(TutorialMenuLessonTest, ThePurchaseLessonMovesOnOnlyWhenTheBuyButtonIsReleased) {
    boot({{Player::STAGE, 2}, {Player::TUTORIAL_STEP, 19}, {Player::COIN, 4000}});
    openMenu();
    ASSERT_TRUE(followUntil(21));
    game->stepFrames(1);
    const engine::Rect hole = Tutorial::running()->getPrompt().hole;
    engine::Widget* buy = menuWidget("BuyButton");
    ASSERT_GT(hole.size.width, 0.f);
    const int coins = player().Coin();
    // A second finger taps the hole while the first rests on the button and then slides away:
    // a release in the hole, but the button was never released.
    const engine::Vec2 on = centreOf(buy);
    const engine::Vec2 away{on.x, hole.getMaxY() + 200.f};
    game->touchDown(on, 7);
    game->stepFrames(1);
    game->touchDown({hole.getMinX() + 4.f, hole.getMinY() + 4.f}, 8);
    game->stepFrames(1);
    game->touchUp({hole.getMinX() + 4.f, hole.getMinY() + 4.f}, 8);
    game->stepFrames(1);
    game->touchMove(away, 7);
    game->stepFrames(1);
    game->touchUp(away, 7);
    game->stepFrames(3);
    ASSERT_EQ(player().Coin(), coins) << "nothing was bought";
    EXPECT_EQ(player().TutorialStep(), 21) << "no purchase, no next step";
    tapAt(on);
    game->stepFrames(2);
    EXPECT_LT(player().Coin(), coins);
    EXPECT_GT(player().TutorialStep(), 21);
}

TEST_F(TutorialMenuLessonTest, AfterTheSecondBattleTheJewelLessonEvolvesAndInlaysAJewelAndGivesTheMenuBack) {
    boot({{Player::STAGE, 3}, {Player::TUTORIAL_STEP, 36}});
    openMenu();
    ASSERT_NE(Tutorial::running(), nullptr);
    ASSERT_TRUE(followUntil(46)) << "stored " << player().TutorialStep() << " shown " << testing::PrintToString(shown);
    // No gaps in this lesson: each step from 36 to 44 is shown, and the stored step then runs on
    // to 46 without another one appearing.
    EXPECT_EQ(shown, (std::vector<int>{36, 37, 38, 39, 40, 41, 42, 43, 44}));
    auto* intro = dynamic_cast<engine::Text*>(menuWidget("Label_Intro"));
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getText(), MainMenu::getString("label_mana")) << "the lesson shows the mana the jewel raised";
    game->stepFrames(2);
    EXPECT_NE(player().m_ptrHero->m_ptrWeapon->getJewel(), nullptr) << "the evolved jewel is in the gun";
    EXPECT_TRUE(MainMenu::s_ptrMainMenu->areButtonsEnabled());
    EXPECT_TRUE(menuWidget("GunButton")->isTouchEnabled());
    EXPECT_TRUE(menuWidget("FightButton")->isTouchEnabled());
}

TEST_F(TutorialTest, TheJewelLessonsThreeJewelsShowInTheirCellAtOnce) {
    struct Case {
        int stored; // -1: never owned
        int shown;
    };
    // The lesson adds three jewels to the stock. A stored -1 counts as none, so it leads to 3 and
    // not to -1 + 3 = 2; a stock of 2 leads to 5.
    for (const Case c : {Case{-1, 3}, Case{0, 3}, Case{2, 5}}) {
        SCOPED_TRACE(c.stored);
        TearDown();
        game.reset();
        const std::string key = std::string(Jewel::NAME_PREFIX[1]) + "0"; // list jewel 5: mana, grade 0
        boot({{Player::STAGE, 3}, {Player::TUTORIAL_STEP, 36}, {key, c.stored}});
        openMenu();
        ASSERT_NE(Tutorial::running(), nullptr);
        auto* jewels = dynamic_cast<JewelLayer*>(MainMenu::s_ptrMainMenu->getTab(MainMenu::TAB_JEWEL));
        ASSERT_NE(jewels, nullptr);
        EXPECT_EQ(player().m_vJewels[5]->getJewelCount(), c.shown);
        ASSERT_NE(jewels->getCellStock(5), nullptr);
        EXPECT_TRUE(jewels->getCellStock(5)->isVisible());
        EXPECT_EQ(jewels->getCellStock(5)->getText(), std::to_string(c.shown));
        EXPECT_FALSE(jewels->getCellQuestion(5)->isVisible());
        EXPECT_TRUE(jewels->getCellImage(5)->isVisible());
        EXPECT_EQ(jewels->getCellImage(5)->getColor(), (engine::Color3B{255, 255, 255}));
    }
}

} // namespace
} // namespace gravok::test
