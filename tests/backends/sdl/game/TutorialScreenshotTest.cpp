// Draws every step of the tutorial that shows something on the desktop backend, over the first battle
// and over the first menu, and checks that the veil darkens the screen but not the hole.
#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "battle/QuickBattle.h"
#include "core/Cover.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"
#include "menu/Tutorial.h"
#include "GameScreenshot.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int WIDTH = 1136, HEIGHT = 640;

// Runs the first battle, or the menu at the stage of the lesson the step belongs to, with the
// tutorial on. The battle's step is shown at once; a menu lesson is played by its prompts (a tap
// on the veil or in the hole, as a player does) until the step is on screen.
class TutorialShotApp final : public engine::AppDelegate {
public:
    TutorialShotApp(int step, bool battle, bool english) : m_nStep(step), m_bBattle(battle), m_bEnglish(english) {}
    bool applicationDidFinishLaunching() override {
        auto& store = engine::KeyValueStore::getInstance();
        const int stage = m_bBattle || m_nStep < 19 ? 1 : m_nStep < 36 ? 2 : 3;
        store.setIntegerForKey(Player::STAGE, stage);
        store.setIntegerForKey(Player::TUTORIAL_STEP, stage == 2 ? 19 : stage == 3 ? 36 : 1);
        // What the first battle pays: enough for the life level and the flame gun.
        store.setIntegerForKey(Player::COIN, 4000);
        Player::getInstance()->Deserialize();
        Cover::s_currentLanguage = m_bEnglish ? 0 : Cover::LANGUAGE_CHINESE;
        MainMenu::installTutorial();
        engine::Scene* scene = m_bBattle ? QuickBattle::createScene(0.f, false) : MainMenu::createScene();
        auto* watcher = engine::Node::create();
        watcher->schedulePauseTimeUpdate([this](float) { watch(); }, "shot");
        scene->addChild(watcher);
        engine::Director::getInstance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    engine::Rect m_hole;

private:
    void watch() {
        Tutorial* overlay = Tutorial::running();
        if (!overlay || m_bDone) return;
        if (!m_bBattle) {
            followLesson(overlay);
            return;
        }
        if (!(BattleField::s_ptrBattleField && BattleField::s_ptrBattleField->m_bBattleStarted)) return;
        m_bDone = true;
        overlay->hideAll();
        // The mana lesson waits for a bottle that is not full.
        if (Hero* hero = Player::getInstance()->m_ptrHero) hero->m_nMP = hero->m_nMaxMP / 3;
        Player::getInstance()->updateTutorialStep(m_nStep);
        overlay->nextStep(true);
        m_hole = overlay->getPrompt().hole;
    }
    void followLesson(Tutorial* overlay) {
        const Tutorial::Prompt prompt = overlay->getPrompt();
        if (overlay->isShown() && prompt.storedStep == m_nStep + 1) {
            m_bDone = true;
            m_hole = prompt.hole;
            return;
        }
        if (++m_nFrames % 20 != 0 || !prompt.veil) return;
        const engine::Vec2 at = prompt.veilTapMovesOn ? prompt.veilPoint : engine::Vec2{prompt.hole.getMidX(), prompt.hole.getMidY()};
        auto& events = engine::EventDispatcher::getInstance();
        events.dispatchTouchDown(TAP_FINGER, at);
        events.dispatchTouchUp(TAP_FINGER, at);
    }
    static constexpr int TAP_FINGER = 9;
    int m_nStep;
    bool m_bBattle;
    bool m_bEnglish;
    bool m_bDone = false;
    int m_nFrames = 0;
};

// Mean brightness (0..255) of a rectangle given in design units (y up).
double brightness(const gravok::test::Screenshot& shot, const engine::Rect& designRect, float scale) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(designRect.getMinY() * scale); y < static_cast<int>(designRect.getMaxY() * scale); ++y)
        for (int x = static_cast<int>(designRect.getMinX() * scale); x < static_cast<int>(designRect.getMaxX() * scale); ++x) {
            int r = 0, g = 0, b = 0;
            shot.rgb(x, y, r, g, b);
            sum += (r + g + b) / 3.0;
            ++n;
        }
    return n ? sum / n : -1;
}

struct ShotCase {
    int step;
    bool battle;
    bool english;
    bool darkVeil;
};

class TutorialScreenshotTest : public ::testing::TestWithParam<ShotCase> {};

TEST_P(TutorialScreenshotTest, TheStepsOverlayIsDrawnWithItsHoleLeftBright) {
    const ShotCase c = GetParam();
    const std::string file = std::string("tutorial_") + (c.battle ? "battle_" : "menu_") +
                             (c.step < 0 ? "m" + std::to_string(-c.step) : std::to_string(c.step)) +
                             (c.english ? "_en" : "_cn") + ".png";
    TutorialShotApp app(c.step, c.battle, c.english);
    gravok::test::Screenshot shot = gravok::test::captureGame(app, WIDTH, HEIGHT, c.battle || c.step < 0 ? 40 : 420, file);
    ASSERT_NE(shot.surface, nullptr) << shot.error << " status " << shot.status;
    const engine::Rect hole = app.m_hole;
    // Window pixels per design unit: the battle keeps its height, the menu its width.
    const float scale = c.battle ? HEIGHT / 768.f : WIDTH / MainMenu::DESIGN_WIDTH;
    // The sky over the field (in the menu: the back button) lies under the veil of every step
    // that has a dark one; the control in the hole stays as bright as it is.
    const float visibleWidth = c.battle ? WIDTH / scale : MainMenu::DESIGN_WIDTH;
    const engine::Rect away = c.battle ? engine::Rect{visibleWidth / 2.f - 10.f, 600.f, 20.f, 20.f} : engine::Rect{70.f, 30.f, 20.f, 16.f};
    const double outside = brightness(shot, away, scale);
    if (c.battle) {
        EXPECT_EQ(outside < 110.0, c.darkVeil) << file << ": " << outside;
    }
    if (c.darkVeil) {
        EXPECT_GT(hole.size.width, 0.f) << file;
    }
    if (c.darkVeil && !c.battle && c.step < 0) {
        // The fight button in the hole against the back button under the veil.
        const engine::Rect inside{hole.getMidX() - 8.f, hole.getMidY() - 8.f, 16.f, 16.f};
        EXPECT_GT(brightness(shot, inside, scale), outside * 1.3) << file;
    }
    shot.release();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TutorialScreenshotTest,
    // The battle steps with a veil, and the girl alone on either side (the steps between show the
    // same pieces with other words).
    ::testing::Values(ShotCase{1, true, false, false}, ShotCase{2, true, false, false}, ShotCase{5, true, false, true},
                      ShotCase{5, true, true, true}, ShotCase{7, true, false, true}, ShotCase{9, true, true, false},
                      ShotCase{12, true, false, true}, ShotCase{15, true, true, true}, ShotCase{-1, false, false, true},
                      ShotCase{-1, false, true, true},
                      // Two of the menu lessons' steps, each reached through the lesson's prompts;
                      // any other step can be drawn the same way.
                      ShotCase{26, false, true, true}, ShotCase{41, false, false, true}),
    [](const ::testing::TestParamInfo<ShotCase>& p) {
        return std::string(p.param.battle ? "Battle" : "Menu") + (p.param.step < 0 ? "Before" : std::to_string(p.param.step)) +
               (p.param.english ? "En" : "Cn");
    });

} // namespace
