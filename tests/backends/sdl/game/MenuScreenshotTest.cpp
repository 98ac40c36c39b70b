// Draws the main menu on the desktop backend on its own tabs in both languages and checks what a
// person must be able to read: the shop's buy captions and the achievement panel's claim button.
#include "GameScreenshot.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "menu/MainMenu.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int WIDTH = 1136, HEIGHT = 640;
// The menu's design width is kept: window pixels per design unit.
constexpr float SCALE = static_cast<float>(WIDTH) / MainMenu::DESIGN_WIDTH;

class MenuShotApp final : public engine::AppDelegate {
public:
    MenuShotApp(MainMenu::Tab tab, bool english, bool weekend) : m_tab(tab), m_bEnglish(english), m_bWeekend(weekend) {}
    bool applicationDidFinishLaunching() override {
        Player::getInstance()->Deserialize();
        Cover::s_currentLanguage = m_bEnglish ? 0 : Cover::LANGUAGE_CHINESE;
        MainMenu::s_bIsWeekend = m_bWeekend;
        engine::Scene* scene = MainMenu::createScene();
        if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->openTab(m_tab);
        engine::Director::getInstance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    MainMenu::Tab m_tab;
    bool m_bEnglish;
    bool m_bWeekend;
};

// The colour at a design point (y up), averaged over a few window pixels around it.
struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb colourAt(SDL_Surface* s, float designX, float designY) {
    const int cx = static_cast<int>(designX * SCALE);
    const int cy = s->h - static_cast<int>(designY * SCALE);
    Rgb sum;
    int n = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) {
            if (x < 0 || y < 0 || x >= s->w || y >= s->h) continue;
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
            ++n;
        }
    if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

SDL_Surface* shoot(MainMenu::Tab tab, bool english, const std::string& file, bool weekend = false) {
    MenuShotApp app(tab, english, weekend);
    const gravok::test::Screenshot shot = gravok::test::captureGame(app, WIDTH, HEIGHT, 30, file);
    EXPECT_TRUE(shot.error.empty()) << shot.error;
    EXPECT_EQ(shot.status, 0);
    return shot.surface;
}

TEST(MenuScreenshotTest, TheShopShowsEveryPacksBuyCaptionInBothLanguages) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "cn");
        SDL_Surface* shot = shoot(MainMenu::TAB_SHOP, english, english ? "menu_shop_en.png" : "menu_shop_cn.png");
        ASSERT_NE(shot, nullptr);
        // The orange buy captions of the six packs (three columns 265 apart, two rows 160 apart),
        // read beside their text.
        for (int pack = 0; pack < 6; ++pack) {
            const Rgb buy = colourAt(shot, 262.f + 265.f * static_cast<float>(pack % 3) - 29.f,
                                     310.f - 160.f * static_cast<float>(pack / 3) - 10.f);
            EXPECT_GT(buy.r, 180) << "pack " << pack;
            EXPECT_LT(buy.b, 90) << "pack " << pack;
        }
        SDL_FreeSurface(shot);
    }
}

TEST(MenuScreenshotTest, TheAchievementTabShowsItsInformationPanelAndClaimButton) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "cn");
        SDL_Surface* shot = shoot(MainMenu::TAB_ACHIEVEMENT, english,
                                  english ? "menu_achievement_en.png" : "menu_achievement_cn.png");
        ASSERT_NE(shot, nullptr);
        // The claim button (green, dimmed: nothing is claimable on a new profile) in the panel.
        const Rgb claim = colourAt(shot, 25.f + 720.f, 80.f + 60.f - 18.f);
        EXPECT_GT(claim.g, claim.r) << claim.r << " " << claim.g << " " << claim.b;
        EXPECT_GT(claim.g, 50);
        SDL_FreeSurface(shot);
    }
}

TEST(MenuScreenshotTest, OnAWeekendTheShopTabWearsItsTag) {
    SDL_Surface* shot = shoot(MainMenu::TAB_SHOP, true, "menu_shop_weekend_en.png", true);
    ASSERT_NE(shot, nullptr);
    // The orange tag over the shop's tab button (at 1.3 after its first beats), read left of its
    // caption.
    const Rgb tag = colourAt(shot, 578.f - 27.f, 505.f);
    EXPECT_GT(tag.r, 200) << tag.r << " " << tag.g << " " << tag.b;
    EXPECT_LT(tag.b, 90) << tag.r << " " << tag.g << " " << tag.b;
    SDL_FreeSurface(shot);
}

} // namespace
