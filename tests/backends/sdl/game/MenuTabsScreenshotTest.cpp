// Draws the menu's hero, gun, skill and jewel tabs (and the inlay dialog) on the desktop backend, in Chinese and in English.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/sdl/SdlPlatform.h"
#include "battle/Hero.h"
#include "catalogue/Jewel.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "menu/GunLayer.h"
#include "menu/HeroLayer.h"
#include "menu/JewelLayer.h"
#include "menu/MainMenu.h"
#include "menu/SkillLayer.h"

namespace {

// Runs the real menu on a planted profile, once per picture, and judges it in two ways. runShot
// gives each run its own platform, scratch folder and freshly reset statics; MenuShotApp plants
// the profile, starts the menu and, a moment later, calls the tab's touch callback and then the
// shot's extra step. The first test measures how much of the saved PNG is filled. The second uses
// the extra step to walk through descriptions inside the running menu, and gathers the ones that
// are too tall in s_overflows.
constexpr int WIDTH = 1136, HEIGHT = 640;

// What the screenshot shows: a tab, reached the way a player reaches it, and maybe one touch more.
struct Shot {
    const char* name;
    MainMenu::Tab tab;
    // Runs straight after the tab's callback, in the same scheduled call; null when opening the
    // tab is enough.
    std::function<void(MainMenu*)> afterEntry;
};

// A profile a few stages in, with something in every tab: levels, owned guns, jewels.
void plantProfile() {
    // These values go into the store before Deserialize is called, so the player is loaded from
    // them.
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(Player::STAGE, 24);
    store.setIntegerForKey(Player::COIN, 123450);
    store.setIntegerForKey(Player::CRYSTAL, 678);
    store.setIntegerForKey(Player::TUTORIAL_STEP, 100);
    store.setIntegerForKey("HP", 12);
    store.setIntegerForKey("Strength", 7);
    store.setIntegerForKey("MP", 3);
    store.setIntegerForKey("Gatling_Gun", 11);
    store.setIntegerForKey("Ice_Bullet", 4);
    store.setIntegerForKey("Flame_Gun", 2);
    store.setBoolForKey("7HandGun_2", true);
    store.setBoolForKey("7ShotGun_1", true);
    store.setStringForKey("7HandGun_2_Jewel", "2,1");
    store.setStringForKey(Hero::EQUIP_WEAPON_KEY, "0,2");
    store.setStringForKey(Hero::EQUIP_SKILLS_KEY, "3,4,,-6,,,-,,,-");
    // Plants every second one of thirty jewels, five to a prefix, with counts from 0 to 6. For i =
    // 12 the key is the third prefix followed by "2", with the value 5; i = 0, 14 and 28 store a
    // zero.
    for (int i = 0; i < 30; i += 2) store.setIntegerForKey(std::string(Jewel::NAME_PREFIX[i / 5]) + std::to_string(i % 5), i % 7);
}

class MenuShotApp final : public engine::AppDelegate {
public:
    // The shot is copied, so the app does not depend on the caller's object while the platform
    // runs.
    MenuShotApp(const Shot& shot, int language) : m_shot(shot), m_language(language) {}
    bool applicationDidFinishLaunching() override {
        plantProfile();
        // Set before the menu is created, so that its texts are built in the wanted language.
        Cover::s_currentLanguage = m_language;
        Player::getInstance()->Deserialize();
        engine::Scene* scene = MainMenu::createScene();
        engine::Director::getInstance().runWithScene(scene);
        // The touch waits until the scene is running. At sixty frames a second 0.2 s is about 12
        // frames, which leaves most of the 50 frames of runShot for the tab to settle before the
        // picture. The captured pointer stays valid because runShot destroys the app after the
        // platform.
        scene->scheduleOnce(
            [this](float) {
                MainMenu* menu = MainMenu::s_ptrMainMenu;
                if (!menu) return;
                switch (m_shot.tab) {
                case MainMenu::TAB_SKILL: menu->skillTabCallBack(nullptr, engine::Widget::TOUCH_ENDED); break;
                case MainMenu::TAB_GUN: menu->gunTabCallBack(nullptr, engine::Widget::TOUCH_ENDED); break;
                case MainMenu::TAB_JEWEL: menu->jewelTabCallBack(nullptr, engine::Widget::TOUCH_ENDED); break;
                // The hero tab, and any tab without a case of its own, ends up here.
                default: menu->heroTabCallBack(nullptr, engine::Widget::TOUCH_ENDED); break;
                }
                if (m_shot.afterEntry) m_shot.afterEntry(menu);
            },
            0.2f, "shot");
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    Shot m_shot;
    int m_language;
};

// The share of pixels that are not the darkest background: a tab that failed to draw is mostly empty.
double busyShare(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    // An unreadable PNG counts as empty, so it fails the caller's check on the share.
    if (!loaded) return 0.0;
    // Converting to RGBA32 fixes the byte order to red, green, blue, alpha, whatever format the
    // PNG was loaded in.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    long busy = 0;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            // Rows are stepped by pitch, because a surface row may be longer than its width times
            // four bytes.
            const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
            // The three channels are summed and alpha is ignored: (20, 20, 20) gives 60 and is
            // still background, (21, 20, 20) is busy.
            if (p[0] + p[1] + p[2] > 60) ++busy;
        }
    const double share = static_cast<double>(busy) / (surface->w * surface->h);
    SDL_FreeSurface(surface);
    return share;
}

int runShot(const Shot& shot, int language, const std::string& png) {
    // The process id keeps test processes running side by side out of each other's folders. Shots
    // in one process share the name, so the folder is emptied before each run and no saved profile
    // carries over.
    const auto dir = std::filesystem::temp_directory_path() / ("gravok-menutabs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::sdl::SdlConfig config;
    config.engine.assetRoots.push_back(GRAVOK_ASSET_DIR);
    config.engine.writableDir = dir.string() + "/";
    config.window.width = WIDTH;
    config.window.height = HEIGHT;
    config.maxFrames = 50;
    config.screenshotPath = png;
    GameStatics::resetAll();
    int status = -1;
    {
        // Declared before the platform and therefore destroyed after it, so the platform never
        // outlives the app it runs.
        MenuShotApp app(shot, language);
        engine::sdl::SdlPlatform platform(config);
        std::string error;
        if (!platform.open(error)) return -1;
        status = platform.run(app);
        // The menu is swapped for an empty scene, and the hero released, while the platform is
        // still open. The player's pointer is cleared before the release so that it never points
        // to a freed hero, and the statics are reset last.
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        if (Hero* hero = Player::getInstance()->m_ptrHero) {
            Player::getInstance()->m_ptrHero = nullptr;
            hero->release();
        }
        GameStatics::resetAll();
    }
    std::filesystem::remove_all(dir);
    return status;
}

TEST(MenuTabsScreenshotTest, EveryTabDrawsInChineseAndInEnglish) {
    const Shot shots[] = {
        {"hero", MainMenu::TAB_HERO, nullptr},
        {"gun", MainMenu::TAB_GUN, nullptr},
        {"skill", MainMenu::TAB_SKILL,
         [](MainMenu* menu) {
             // Goes on to click the first group button, so the picture shows the skill panel after
             // a choice.
             if (auto* skills = dynamic_cast<SkillLayer*>(menu->getTab(MainMenu::TAB_SKILL)))
                 skills->skillPanelClickCallBack(skills->getGroupButton(0), engine::Widget::TOUCH_ENDED);
         }},
        {"jewel", MainMenu::TAB_JEWEL, nullptr},
        {"jewel_inlay", MainMenu::TAB_JEWEL,
         [](MainMenu* menu) {
             auto* jewels = dynamic_cast<JewelLayer*>(menu->getTab(MainMenu::TAB_JEWEL));
             if (!jewels) return;
             // The jewel is selected first, because the inlay button is pressed without naming
             // one.
             jewels->selectJewelCallBack(jewels->getCellButton(2), engine::Widget::TOUCH_ENDED);
             jewels->encrustJewelButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
         }},
    };
    std::filesystem::create_directories(GRAVOK_SCREENSHOT_DIR);
    for (const Shot& shot : shots)
        for (const auto& [language, suffix] : {std::pair{Cover::LANGUAGE_CHINESE, "cn"}, std::pair{2, "en"}}) {
            const std::string png = std::string(GRAVOK_SCREENSHOT_DIR) + "/menu_" + shot.name + "_" + suffix + ".png";
            SCOPED_TRACE(png);
            // A failed run ends the whole test, while a picture that is too empty is only reported
            // and the remaining shots still run.
            ASSERT_EQ(runShot(shot, language, png), 0);
            EXPECT_GT(busyShare(png), 0.25);
        }
}

// Texts that ran past the bottom of their text area, as "what: text".
std::vector<std::string> s_overflows;

// Measures a text by laying it out again in the same font. With an area 60 high, two lines of 24
// need 48 and fit, while three need 72 and are noted; a height equal to the area's still fits. A
// missing label is noted too, so it cannot pass unseen.
void checkFits(engine::Text* text, const std::string& what) {
    if (!text) {
        s_overflows.push_back(what + ": no label");
        return;
    }
    // As wide as the area and free in height, a label is as tall as the wrapped lines.
    const engine::Size area = text->getTextAreaSize();
    engine::Label* lines = engine::Label::create(text->getText(), text->getFontName(), text->getFontSize(), {area.width, 0.f});
    if (!lines || lines->getContentSize().height > area.height) s_overflows.push_back(what + ": " + text->getText());
}

// Shows every description the hero, skill and gun tabs have, one after the other.
void showEveryDescription(MainMenu* menu) {
    if (auto* skills = dynamic_cast<SkillLayer*>(menu->getTab(MainMenu::TAB_SKILL)))
        for (int type = 0; type < SkillLayer::SKILL_COUNT; ++type) {
            // Each description replaces the one before it in the same label, so it has to be
            // measured before the next is shown.
            skills->updateClickedSkill(type, false);
            checkFits(dynamic_cast<engine::Text*>(menu->widget("Label_SkillDescrip2")), "skill " + std::to_string(type));
        }
    if (auto* guns = dynamic_cast<GunLayer*>(menu->getTab(MainMenu::TAB_GUN)))
        for (int index : {0, 9, 10, 19, 20, 29}) {
            guns->updateGunInfoTexts(index);
            checkFits(dynamic_cast<engine::Text*>(menu->widget("Label_GunDescrip2")), "gun " + std::to_string(index));
        }
    if (auto* hero = dynamic_cast<HeroLayer*>(menu->getTab(MainMenu::TAB_HERO))) {
        engine::Widget* root = hero->getTabRoot();
        // Looked up once, since the four property buttons and the grenade button all write to this
        // label.
        auto* detail = engine::findWidgetAs<engine::Text>(root, "Label_IntroDetail");
        for (const char* name : {"Button_Strength", "Button_Intel", "Button_Agility", "Button_Life"}) {
            hero->propertyButtonCallBack(engine::findWidget(root, name), engine::Widget::TOUCH_ENDED);
            checkFits(detail, name);
        }
        hero->grenadeButtonCallBack(engine::findWidget(root, "Button_Grenade"), engine::Widget::TOUCH_ENDED);
        checkFits(detail, "Button_Grenade");
    }
}

} // namespace

// The findings are collected over the whole run, so one failure lists every text that is too tall
// in that language. The list is cleared first to keep the languages apart.
TEST(MenuTabsScreenshotTest, EveryDescriptionStaysInsideItsArea) {
    const Shot shot{"texts", MainMenu::TAB_SKILL, showEveryDescription};
    std::filesystem::create_directories(GRAVOK_SCREENSHOT_DIR);
    for (const auto& [language, suffix] : {std::pair{Cover::LANGUAGE_CHINESE, "cn"}, std::pair{2, "en"}}) {
        s_overflows.clear();
        const std::string png = std::string(GRAVOK_SCREENSHOT_DIR) + "/menu_texts_" + suffix + ".png";
        ASSERT_EQ(runShot(shot, language, png), 0);
        std::string overflows;
        for (const std::string& line : s_overflows) overflows += "\n  " + line;
        EXPECT_TRUE(s_overflows.empty()) << suffix << ":" << overflows;
    }
}
