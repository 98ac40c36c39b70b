// Draws every step of the tutorial that shows something on the desktop backend, over the first battle
// and over the first menu, and checks that the veil darkens the screen but not the hole.
#include "backends/sdl/SdlPlatform.h"
#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "battle/QuickBattle.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"
#include "menu/Tutorial.h"

#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int WIDTH = 1136, HEIGHT = 640;

// Runs the first battle (or the first menu) with the tutorial on and, once it runs, shows `step`.
class TutorialShotApp final : public engine::AppDelegate {
public:
    TutorialShotApp(int step, bool battle, bool english) : m_nStep(step), m_bBattle(battle), m_bEnglish(english) {}
    bool applicationDidFinishLaunching() override {
        engine::KeyValueStore::getInstance().setIntegerForKey(Player::STAGE, 1);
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
        if (m_bBattle && !(BattleField::s_ptrBattleField && BattleField::s_ptrBattleField->m_bBattleStarted)) return;
        m_bDone = true;
        overlay->hideAll();
        // The mana lesson waits for a bottle that is not full.
        if (Hero* hero = Player::getInstance()->m_ptrHero) hero->m_nMP = hero->m_nMaxMP / 3;
        Player::getInstance()->updateTutorialStep(m_nStep);
        overlay->nextStep(true);
        m_hole = overlay->getPrompt().hole;
    }
    int m_nStep;
    bool m_bBattle;
    bool m_bEnglish;
    bool m_bDone = false;
};

double brightness(SDL_Surface* s, const engine::Rect& designRect, float scale) {
    double sum = 0;
    int n = 0;
    const int x0 = static_cast<int>(designRect.getMinX() * scale), x1 = static_cast<int>(designRect.getMaxX() * scale);
    const int y0 = s->h - static_cast<int>(designRect.getMaxY() * scale), y1 = s->h - static_cast<int>(designRect.getMinY() * scale);
    for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            sum += (p[0] + p[1] + p[2]) / 3.0;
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
    const auto dir = std::filesystem::temp_directory_path() / ("gravok-tutorial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(GRAVOK_SCREENSHOT_DIR);
    const std::string png = std::string(GRAVOK_SCREENSHOT_DIR) + "/" + file;
    engine::sdl::SdlConfig config;
    config.engine.assetRoots.push_back(GRAVOK_ASSET_DIR);
    config.engine.writableDir = dir.string() + "/";
    config.window.width = WIDTH;
    config.window.height = HEIGHT;
    config.maxFrames = 40;
    config.screenshotPath = png;
    GameStatics::resetAll();
    int status = -1;
    engine::Rect hole;
    {
        engine::sdl::SdlPlatform platform(config);
        std::string error;
        ASSERT_TRUE(platform.open(error)) << error;
        TutorialShotApp app(c.step, c.battle, c.english);
        status = platform.run(app);
        hole = app.m_hole;
        GameStatics::resetAll();
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 0);
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << png;
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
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
    if (c.darkVeil && !c.battle) {
        ASSERT_GT(hole.size.width, 0.f);
        const engine::Rect inside{hole.getMidX() - 8.f, hole.getMidY() - 8.f, 16.f, 16.f};
        EXPECT_GT(brightness(shot, inside, scale), outside * 1.3) << file;
    }
    SDL_FreeSurface(shot);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TutorialScreenshotTest,
    ::testing::Values(ShotCase{1, true, false, false}, ShotCase{2, true, false, false}, ShotCase{3, true, true, false},
                      ShotCase{5, true, false, true}, ShotCase{5, true, true, true}, ShotCase{7, true, false, true},
                      ShotCase{9, true, true, false}, ShotCase{10, true, false, false}, ShotCase{11, true, true, false},
                      ShotCase{12, true, false, true}, ShotCase{14, true, true, false}, ShotCase{15, true, false, true},
                      ShotCase{17, true, true, false}, ShotCase{18, true, false, false}, ShotCase{-1, false, false, true},
                      ShotCase{-1, false, true, true}),
    [](const ::testing::TestParamInfo<ShotCase>& p) {
        return std::string(p.param.battle ? "Battle" : "Menu") + (p.param.step < 0 ? "Before" : std::to_string(p.param.step)) +
               (p.param.english ? "En" : "Cn");
    });

} // namespace
