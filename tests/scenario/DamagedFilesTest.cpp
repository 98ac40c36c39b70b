// A damaged file of a screen, headless over the real pack: the screen it belongs to would strand
// the player (an empty menu, a tutorial waiting for buttons that never came, a menu without its
// pictures whose Fight leads nowhere), so the game goes back to the screen before and says which
// file is damaged.
#include "battle/Hero.h"
#include "core/Cover.h"
#include "core/Loading.h"
#include "core/Notice.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "menu/MainMenu.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace gravok::test {
namespace {

namespace fs = std::filesystem;

// The pack with one file cut short: a folder searched first holds the cut copy.
class DamagedPack {
public:
    explicit DamagedPack(const std::string& file) : m_root(Harness::makeTemporaryFolder()) {
        std::ifstream in(fs::path(GRAVOK_ASSET_DIR) / file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::create_directories((fs::path(m_root) / file).parent_path());
        std::ofstream(fs::path(m_root) / file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    ~DamagedPack() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    GameHarnessOptions options() const {
        GameHarnessOptions options;
        options.engine.assetDir = m_root;
        options.engine.extraAssetRoots = {GRAVOK_ASSET_DIR};
        return options;
    }

private:
    std::string m_root;
};

// Which screen runs, and whether it is settled (no overlay, no slide).
template <class Screen> bool on() {
    engine::Director& director = engine::Director::getInstance();
    if (Loading::s_ptrLoading || director.isInTransition()) return false;
    if (engine::Scene* scene = director.getRunningScene())
        for (engine::Node* child : scene->getChildren())
            if (dynamic_cast<Screen*>(child)) return true;
    return false;
}

template <class Screen> bool stepUntilOn(GameHarness& game, int frames = 900) {
    for (int i = 0; i < frames && !on<Screen>(); ++i) game.stepFrames(1);
    return on<Screen>();
}

// The menu made the profile's hero, which outlives the scenes: it goes with the test.
void takeDown(GameHarness& game) {
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    game.stepFrames(1);
    Player* profile = Player::getInstance();
    if (Hero* hero = profile->m_ptrHero) {
        profile->m_ptrHero = nullptr;
        hero->removeFromParentAndCleanup(true);
        hero->release();
    }
}

void expectNoticeNaming(const std::string& file) {
    Notice* notice = Notice::current();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->kind(), Notice::Kind::DamagedFiles);
    EXPECT_NE(notice->text().find(file), std::string::npos) << notice->text();
    notice->choose(0);
    EXPECT_EQ(Notice::current(), nullptr);
}

TEST(DamagedFilesTest, AMenuThatCannotBeShownSendsTheGameBackToTheTitleWithANotice) {
    // (A picture cut short is the pack checker's: the headless backend reads headers only.)
    for (const char* file :
         {"MainMenu/MainMenu_1.ExportJson", "MainMenu/HeroTab/HeroTab_1.ExportJson", "MainMenu/MainMenu0.plist"}) {
        SCOPED_TRACE(file);
        DamagedPack pack(file);
        GameHarness game(pack.options());
        ASSERT_TRUE(stepUntilOn<Cover>(game));
        ASSERT_TRUE(game.tapNode("ButtonPlay"));
        game.stepSeconds(3.f);
        EXPECT_TRUE(on<Cover>()) << "back on the title";
        EXPECT_EQ(MainMenu::s_ptrMainMenu, nullptr);
        expectNoticeNaming(file);
        // The title is a new one: its start works again, and fails the same way.
        ASSERT_TRUE(game.tapNode("ButtonPlay"));
        game.stepSeconds(3.f);
        EXPECT_TRUE(on<Cover>());
        EXPECT_NE(Notice::current(), nullptr);
        takeDown(game);
    }
}

TEST(DamagedFilesTest, ABattleThatCannotBeShownSendsTheGameBackToTheMenuWithANotice) {
    const char* file = "Battle/common_effect.plist";
    DamagedPack pack(file);
    GameHarness game(pack.options());
    ASSERT_TRUE(stepUntilOn<Cover>(game));
    ASSERT_TRUE(game.tapNode("ButtonPlay"));
    ASSERT_TRUE(stepUntilOn<MainMenu>(game));
    ASSERT_TRUE(game.tapNode("FightButton"));
    game.stepSeconds(3.f);
    EXPECT_TRUE(on<MainMenu>()) << "a new menu, the screen before";
    expectNoticeNaming(file);
    takeDown(game);
}

} // namespace
} // namespace gravok::test
