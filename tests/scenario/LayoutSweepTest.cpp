// Every screen a player meets, on eight screen shapes from 4:3 to 21:9 and in both languages:
// the whole game from a fresh profile (title, loading, every lesson of the tutorial in the menu
// and in the first battle, the battles and their results), then every tab of the menu, the
// sign-in and the weapon offer, and a battle paused, lost and offered a revive. Each screen is
// looked at once it has settled (checkLayout): what is wrong is printed, one line a fault.
#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "battle/PauseLayer.h"
#include "battle/ReviveLayer.h"
#include "battle/BattleComplete.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Loading.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "engine/node/NineSlice.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "menu/MainMenu.h"
#include "menu/RecommendWeaponLayer.h"
#include "menu/SignInLayer.h"
#include "menu/Tutorial.h"
#include "tests/scenario/LayoutCheck.h"
#include "tests/support/game/GameHarness.h"
#include "WholeGameRun.h"
#if GRAVOK_LAYOUT_FONTS
#include "backends/web/StbFontRasterizer.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gravok::test {
namespace {

struct Shape {
    int width, height;
};
const Shape SHAPES[] = {{1024, 768}, {2048, 1536}, {960, 640}, {1280, 800}, {1920, 1080}, {2340, 1080}, {2400, 1080}, {2560, 1080}};

struct SweepCase {
    Shape shape;
    bool english;
};

std::string caseName(const SweepCase& c) {
    return std::string(c.english ? "en" : "zh") + " " + std::to_string(c.shape.width) + "x" + std::to_string(c.shape.height);
}

// Frames a screen keeps still before it is looked at: a dialog's pop-in (0.37 s) is over.
constexpr int SETTLE_FRAMES = 30;

MainMenu* menu() { return MainMenu::s_ptrMainMenu; }
BattleField* field() { return BattleField::s_ptrBattleField; }

// What a player sees now, as one name: the scene, the overlay or dialog over it, the tab, the
// lesson's step.
std::string screenName() {
    std::string name = app::WholeGameRun::screen();
    if (name.find("sliding") != std::string::npos) return name;
    if (MainMenu* m = menu(); m && name == "main menu") {
        static const char* TABS[] = {"hero", "skill", "gun", "shop", "jewel", "achievement"};
        const int tab = m->getCurrentTab();
        name += std::string(" ") + (tab >= 0 && tab < 6 ? TABS[tab] : "?") + " tab";
        if (m->getSignInLayer() && m->isDialogShown(m->getSignInLayer())) name += " + sign-in";
        if (m->isDialogShown(m->getRecommendWeaponLayer())) name += " + weapon offer";
        if (engine::Node* inlay = m->getJewelConfirmLayer(); inlay && inlay->getParent()) name += " + jewel inlay";
    }
    if (BattleField* f = field(); f && name == "battle") {
        if (!f->isBattleStarted()) name += " opening";
        if (f->m_ptrPauseLayer && f->m_ptrPauseLayer->getParent()) name += " + pause";
        if (f->isReviveOfferUp()) name += " + revive";
        if (f->m_ptrBattleComplete && f->m_ptrBattleComplete->getParent())
            name += BattleField::s_bBattleWin ? " + result won" : " + result lost";
    }
    if (Tutorial* lesson = Tutorial::running(); lesson && lesson->isShown())
        name += " + lesson step " + std::to_string(lesson->getCurrentStep());
    return name;
}

// Pairs the Parts stack on purpose.
bool stackedOnPurpose(const std::string& a, const std::string& b) {
    auto ends = [](const std::string& s, const char* tail) {
        const std::string t = tail;
        return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
    };
    // The hero tab's larger buy area lies round its buy button (Part of the hero tab's layout).
    return ends(a, "/ImageBuyLarger") && ends(b, "/BuyButton");
}

class Sweeper : public app::WholeGameVisitor {
public:
    Sweeper(GameHarness& game, const SweepCase& c, engine::FontRasterizer* fonts) : m_game(game), m_case(c) {
        m_options.fonts = fonts;
        m_options.skip = [](const engine::Node* node) {
            // The battle's world walks off the screen's edges with the camera.
            BattleField* f = field();
            return f && (node == static_cast<const engine::Node*>(f->m_ptrBattleLayer) ||
                         node == static_cast<const engine::Node*>(f->m_ptrBackground));
        };
        m_options.stacked = stackedOnPurpose;
        m_options.overlay = [](const engine::Node* node) { return dynamic_cast<const Tutorial*>(node) != nullptr; };
    }

    void everyFrame(app::WholeGameRun&) override {
        look();
        battleVisits();
    }

    // After the lessons, every tab of the menu and its two dialogs, then a battle to lose.
    bool inMenu(app::WholeGameRun&) override {
        MainMenu* m = menu();
        if (!m || Player::getInstance()->Stage() < 3 || m_menuVisitsDone) return false;
        if (Tutorial* lesson = Tutorial::running(); lesson && lesson->isShown()) return true;
        if (!m_settled) return true;
        const auto released = engine::Widget::TOUCH_ENDED;
        if (m_menuVisit == 0) {
            m->skillTabCallBack(nullptr, released);
        } else if (m_menuVisit == 1) {
            m->gunTabCallBack(nullptr, released);
        } else if (m_menuVisit == 2) {
            m->shopTabCallBack(nullptr, released);
        } else if (m_menuVisit == 3) {
            m->jewelTabCallBack(nullptr, released);
        } else if (m_menuVisit == 4) {
            m->achievementTabCallBack(nullptr, released);
        } else if (m_menuVisit == 5) {
            m->heroTabCallBack(nullptr, released);
        } else if (m_menuVisit == 6) {
            JniUtil::onAwardCrystal(3, false);
        } else if (m_menuVisit == 7) {
            m->awardButtonClicked();
        } else if (m_menuVisit == 8) {
            m->showRecommendWeaponLayer();
        } else if (m_menuVisit == 9) {
            m->hideRecommendWeaponLayer();
        } else {
            m_menuVisitsDone = true;
            return false;
        }
        ++m_menuVisit;
        acted();
        return true;
    }

    // One more battle, to lose, once the menu has been looked at.
    bool fightAgain(app::WholeGameRun&) override {
        if (m_lostOne || !m_menuVisitsDone) return false;
        m_wantLoss = true;
        return true;
    }

    const std::vector<std::string>& faults() const { return m_faults; }
    const std::set<std::string>& screensSeen() const { return m_seen; }

private:
    void look() {
        const std::string now = screenName();
        if (now != m_screen) {
            m_screen = now;
            m_still = 0;
        }
        ++m_still;
        ++m_sinceAction;
        // The loading screen is up for a frame or two headless: looked at at once. The battle's
        // opening brings its controls in from off the screen.
        const bool moving = now.find("sliding") != std::string::npos || now.find("opening") != std::string::npos;
        const bool loading = now.find("loading") != std::string::npos && !moving;
        const bool still = !moving && m_still >= SETTLE_FRAMES;
        m_settled = still && m_sinceAction >= SETTLE_FRAMES;
        if (!(still || loading) || m_seen.count(now)) return;
        m_seen.insert(now);
        engine::Director& director = engine::Director::getInstance();
        const engine::Rect visible{director.getVisibleOrigin(), director.getVisibleSize()};
        for (const std::string& fault : checkLayout(director.getRunningScene(), visible, m_options))
            m_faults.push_back(caseName(m_case) + " " + now + ": " + fault);
        for (const std::string& fault : lessonFaults())
            m_faults.push_back(caseName(m_case) + " " + now + ": " + fault);
    }

    // The lesson's hole lies over its control on the screen (its middle inside, most of it
    // showing: a hole round a corner button may reach past the edge), and neither the girl nor
    // her words cover it.
    static std::vector<std::string> lessonFaults() {
        Tutorial* lesson = Tutorial::running();
        if (!lesson || !lesson->isShown()) return {};
        const Tutorial::Prompt prompt = lesson->getPrompt();
        if (!prompt.veil || prompt.hole.size.width <= 0.f) return {};
        std::vector<std::string> faults;
        const engine::Size visible = engine::Director::getInstance().getVisibleSize();
        const engine::Rect& hole = prompt.hole;
        const float shownWidth = std::min(hole.getMaxX(), visible.width) - std::max(hole.getMinX(), 0.f);
        const float shownHeight = std::min(hole.getMaxY(), visible.height) - std::max(hole.getMinY(), 0.f);
        if (!engine::Rect({}, visible).containsPoint({hole.getMidX(), hole.getMidY()}) ||
            shownWidth * shownHeight < 0.75f * hole.size.width * hole.size.height)
            faults.push_back("the lesson's hole " + std::to_string(int(hole.getMidX())) + "," +
                             std::to_string(int(hole.getMidY())) + " is not on the screen");
        auto worldRect = [](const engine::Node* node) {
            return node->getNodeToWorldTransform().applyToRect({{}, node->getContentSize()});
        };
        for (const engine::Node* cover : {static_cast<const engine::Node*>(lesson->getGirl()),
                                          static_cast<const engine::Node*>(lesson->getSpeechBox())}) {
            if (!cover) continue;
            const engine::Rect r = worldRect(cover);
            const float x0 = std::max(r.getMinX(), hole.getMinX()), x1 = std::min(r.getMaxX(), hole.getMaxX());
            const float y0 = std::max(r.getMinY(), hole.getMinY()), y1 = std::min(r.getMaxY(), hole.getMaxY());
            if (x1 - x0 > 3.f && y1 - y0 > 3.f)
                faults.push_back(std::string("the lesson's ") + (cover == lesson->getGirl() ? "girl" : "speech box") +
                                 " covers its hole");
        }
        return faults;
    }

    // An action of the visitor's, once the screen has settled since the last one.
    void acted() {
        m_settled = false;
        m_sinceAction = 0;
    }

    // In the battle that is lost on purpose: paused, then the hero falls and the revive is refused.
    void battleVisits() {
        BattleField* f = field();
        if (!m_wantLoss || !f || !f->isBattleStarted() || !m_settled) return;
        if (m_battleVisit == 0 && f->m_ptrDashBoard) {
            f->m_ptrDashBoard->showPauseDialog();
        } else if (m_battleVisit == 1 && f->m_ptrPauseLayer) {
            f->m_ptrPauseLayer->resumeButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        } else if (m_battleVisit == 2) {
            if (Hero* hero = Player::getInstance()->m_ptrHero) hero->m_nHP = 0;
            f->showReviveLayer();
        } else if (m_battleVisit == 3 && f->m_ptrReviveLayer) {
            f->m_ptrReviveLayer->buttonCancelCallBack(nullptr, engine::Widget::TOUCH_ENDED);
            m_lostOne = true;
            m_wantLoss = false;
        } else {
            return;
        }
        ++m_battleVisit;
        acted();
    }

    GameHarness& m_game;
    SweepCase m_case;
    LayoutCheckOptions m_options;
    std::string m_screen;
    int m_still = 0;
    int m_sinceAction = 0;
    bool m_settled = false;
    std::set<std::string> m_seen;
    std::vector<std::string> m_faults;
    int m_menuVisit = 0;
    bool m_menuVisitsDone = false;
    bool m_wantLoss = false;
    bool m_lostOne = false;
    int m_battleVisit = 0;
};

class LayoutSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(LayoutSweepTest, EveryScreenFitsTheShape) {
    const SweepCase c = GetParam();
#if GRAVOK_LAYOUT_FONTS
    const std::string assets = GRAVOK_ASSET_DIR;
    engine::web::StbFontRasterizer fonts(assets + "/Fonts/wqy-microhei.ttc");
    engine::FontRasterizer* measure = &fonts;
#else
    engine::FontRasterizer* measure = nullptr;
#endif
    GameHarnessOptions options;
    options.engine.frameSize = {static_cast<float>(c.shape.width), static_cast<float>(c.shape.height)};
    options.engine.fonts = measure;
    options.tutorial = true;
    options.boot = false;
    GameHarness game(options);
    game.nativeInit();
    if (c.english) Cover::setStartLanguage(Cover::LANGUAGE_ENGLISH);
    ASSERT_TRUE(game.boot());

    Sweeper sweeper(game, c, measure);
    app::WholeGameOptions run;
    // The run's story, told when it did not come back to the title.
    char* storyText = nullptr;
    size_t storySize = 0;
    std::FILE* story = open_memstream(&storyText, &storySize);
    app::WholeGameRun whole(game.platform(), run, story, &sweeper);
    const int status = whole.run();
    app::shutDownGame();
    std::fclose(story);
    const std::string told = storyText ? std::string(storyText, storySize) : std::string();
    std::free(storyText);
    EXPECT_EQ(status, 0) << told.substr(told.size() > 3000 ? told.size() - 3000 : 0);

    for (const char* needed : {"title", "main menu + loading", "main menu hero tab + lesson step -1",
                               "battle + result won", "main menu achievement tab", "main menu hero tab + sign-in",
                               "main menu hero tab + weapon offer", "battle + pause", "battle + revive",
                               "battle + result lost", "main menu jewel tab + jewel inlay + lesson step 41"})
        EXPECT_TRUE(sweeper.screensSeen().count(needed)) << "never saw \"" << needed << "\"";
    std::string seen;
    for (const std::string& s : sweeper.screensSeen()) seen += "  " + s + "\n";
    std::string faults;
    for (const std::string& f : sweeper.faults()) faults += "  " + f + "\n";
    EXPECT_TRUE(sweeper.faults().empty()) << sweeper.faults().size() << " faults:\n" << faults << "screens looked at:\n" << seen;
}

std::vector<SweepCase> allCases() {
    std::vector<SweepCase> cases;
    for (bool english : {false, true})
        for (const Shape& shape : SHAPES) cases.push_back({shape, english});
    return cases;
}

std::string testName(const ::testing::TestParamInfo<SweepCase>& param) {
    std::string name = caseName(param.param);
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutSweepTest, ::testing::ValuesIn(allCases()), testName);

} // namespace
} // namespace gravok::test
