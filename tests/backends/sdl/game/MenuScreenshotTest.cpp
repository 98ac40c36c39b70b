// Draws the main menu on the desktop backend on its own tabs in both languages and checks what a
// person must be able to read: the shop's buy captions and the achievement panel's claim button.
#include "GameScreenshot.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/ui/Widget.h"
#include "menu/MainMenu.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1136, HEIGHT = 640;

class MenuShotApp final : public engine::AppDelegate {
public:
    MenuShotApp(MainMenu::Tab tab, bool english, bool weekend) : m_tab(tab), m_bEnglish(english), m_bWeekend(weekend) {}
    bool applicationDidFinishLaunching() override {
        Player::getInstance()->Deserialize();
        Cover::s_currentLanguage = m_bEnglish ? 0 : Cover::LANGUAGE_CHINESE;
        MainMenu::s_bIsWeekend = m_bWeekend;
        engine::Scene* scene = MainMenu::createScene();
        if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->openTab(m_tab);
        engine::Director& director = engine::Director::getInstance();
        director.runWithScene(scene);
        scale = director.getContentScale();
        // Where the test reads the picture: the packs' buy captions, the claim button, the
        // shop's weekend tag, in design units, wherever the screen's shape put them.
        for (int pack = 1; pack <= 6; ++pack) buyCaptions.push_back(at(scene, "ImageBuy" + std::to_string(pack), 0.5f, 0.12f));
        claimButton = at(scene, "AchievementButton", 0.5f, 0.2f);
        weekendTag = at(scene, "ShopDiscount", 0.5f, 0.12f);
        return true;
    }
    // The point at (fx, fy) of the widget's own rectangle, in the scene.
    static engine::Vec2 at(engine::Node* scene, const std::string& name, float fx, float fy) {
        const engine::Widget* widget = engine::findWidget(scene, name);
        if (!widget) return {-1.f, -1.f};
        const engine::Size size = widget->getContentSize();
        return widget->convertToWorldSpace({size.width * fx, size.height * fy});
    }
    std::vector<engine::Vec2> buyCaptions;
    engine::Vec2 claimButton, weekendTag;
    float scale = 1.f;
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
Rgb colourAt(SDL_Surface* s, const MenuShotApp& app, engine::Vec2 design) {
    const int cx = static_cast<int>(design.x * app.scale);
    const int cy = s->h - static_cast<int>(design.y * app.scale);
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

SDL_Surface* shoot(MenuShotApp& app, const std::string& file) {
    const gravok::test::Screenshot shot = gravok::test::captureGame(app, WIDTH, HEIGHT, 30, file);
    EXPECT_TRUE(shot.error.empty()) << shot.error;
    EXPECT_EQ(shot.status, 0);
    return shot.surface;
}

TEST(MenuScreenshotTest, TheShopShowsEveryPacksBuyCaptionInBothLanguages) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "cn");
        MenuShotApp app(MainMenu::TAB_SHOP, english, false);
        SDL_Surface* shot = shoot(app, english ? "menu_shop_en.png" : "menu_shop_cn.png");
        ASSERT_NE(shot, nullptr);
        // The orange buy captions of the six packs, read under their text.
        ASSERT_EQ(app.buyCaptions.size(), 6u);
        for (int pack = 0; pack < 6; ++pack) {
            const Rgb buy = colourAt(shot, app, app.buyCaptions[static_cast<size_t>(pack)]);
            EXPECT_GT(buy.r, 180) << "pack " << pack;
            EXPECT_LT(buy.b, 90) << "pack " << pack;
        }
        SDL_FreeSurface(shot);
    }
}

TEST(MenuScreenshotTest, TheAchievementTabShowsItsInformationPanelAndClaimButton) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "cn");
        MenuShotApp app(MainMenu::TAB_ACHIEVEMENT, english, false);
        SDL_Surface* shot = shoot(app, english ? "menu_achievement_en.png" : "menu_achievement_cn.png");
        ASSERT_NE(shot, nullptr);
        // The claim button (green, dimmed: nothing is claimable on a new profile) in the panel.
        const Rgb claim = colourAt(shot, app, app.claimButton);
        EXPECT_GT(claim.g, claim.r) << claim.r << " " << claim.g << " " << claim.b;
        EXPECT_GT(claim.g, 50);
        SDL_FreeSurface(shot);
    }
}

TEST(MenuScreenshotTest, OnAWeekendTheShopTabWearsItsTag) {
    MenuShotApp app(MainMenu::TAB_SHOP, true, true);
    SDL_Surface* shot = shoot(app, "menu_shop_weekend_en.png");
    ASSERT_NE(shot, nullptr);
    // The orange tag over the shop's tab button, read under its caption.
    const Rgb tag = colourAt(shot, app, app.weekendTag);
    EXPECT_GT(tag.r, 200) << tag.r << " " << tag.g << " " << tag.b;
    EXPECT_LT(tag.b, 90) << tag.r << " " << tag.g << " " << tag.b;
    SDL_FreeSurface(shot);
}

} // namespace
