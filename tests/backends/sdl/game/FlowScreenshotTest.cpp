// Draws the title screen in both languages and the loading overlay on the desktop backend, keeps the
// pictures to be looked at, and checks that the overlay veils the scene it lies on.
#include "GameScreenshot.h"

#include "core/Cover.h"
#include "core/Loading.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int WIDTH = 1024, HEIGHT = 614;  // the title's design size: one unit a pixel

// The title in `language`, with a loading overlay laid on it when asked (one that asks for
// nothing, so it stays up to be drawn).
class TitleShotApp final : public engine::AppDelegate {
public:
    TitleShotApp(int language, bool overlay) : m_language(language), m_overlay(overlay) {}
    bool applicationDidFinishLaunching() override {
        Player::getInstance()->Deserialize();
        Cover::setStartLanguage(m_language);
        engine::Scene* scene = Cover::createScene();
        engine::Director::getInstance().runWithScene(scene);
        if (m_overlay)
            for (engine::Node* child : scene->getChildren())
                if (auto* title = dynamic_cast<Cover*>(child)) title->addChild(Loading::create(), Loading::OVERLAY_Z);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    int m_language;
    bool m_overlay;
};

// The brightest pixel's mean of red, green and blue in a rectangle (y up from the bottom).
double peak(const gravok::test::Screenshot& shot, int x0, int y0, int x1, int y1) {
    double best = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int r = 0, g = 0, b = 0;
            shot.rgb(x, y, r, g, b);
            best = std::max(best, (r + g + b) / 3.0);
        }
    return best;
}

double brightness(const gravok::test::Screenshot& shot, int x0, int y0, int x1, int y1) {
    return shot.brightness(x0, y0, x1, y1);
}

TEST(FlowScreenshotTest, TheTitleInBothLanguagesAndTheLoadingOverlayVeilingIt) {
    TitleShotApp chinese(Cover::LANGUAGE_CHINESE, false);
    TitleShotApp english(Cover::LANGUAGE_ENGLISH, false);
    TitleShotApp loading(Cover::LANGUAGE_CHINESE, true);
    gravok::test::Screenshot zh = gravok::test::captureGame(chinese, WIDTH, HEIGHT, 20, "title_zh.png");
    gravok::test::Screenshot en = gravok::test::captureGame(english, WIDTH, HEIGHT, 20, "title_en.png");
    gravok::test::Screenshot veiled = gravok::test::captureGame(loading, WIDTH, HEIGHT, 20, "loading.png");
    ASSERT_TRUE(zh.surface && en.surface && veiled.surface) << zh.error;
    // The start button's caption differs between the languages; the cover picture does not.
    EXPECT_NE(brightness(zh, 534, 120, 734, 190), brightness(en, 534, 120, 734, 190));
    EXPECT_NEAR(brightness(zh, 0, 300, 100, 400), brightness(en, 0, 300, 100, 400), 1.0);
    // The moon, bright on the title, is dimmed by the overlay's veil (opacity 200 of 255).
    const double moon = brightness(zh, 180, 340, 260, 420);
    EXPECT_GT(moon, 150.0);
    EXPECT_LT(brightness(veiled, 180, 340, 260, 420), moon * 0.4);
    // What lies on the veil keeps its own colours: the caption under the spinner (at the middle
    // of the screen, 100 units below it) is as bright as it was drawn.
    EXPECT_GT(peak(veiled, 432, 190, 542, 225), 200.0);
    for (gravok::test::Screenshot* shot : {&zh, &en, &veiled}) shot->release();
}

} // namespace
