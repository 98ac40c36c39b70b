// Draws the nine monster kinds walking on the desktop backend, and checks that each stands in its own
// colours.
#include "backends/sdl/SdlPlatform.h"
#include "battle/Monster.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/director/Director.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int WIDTH = 1200, HEIGHT = 960;
constexpr int COLUMNS = 3, CELL_W = WIDTH / COLUMNS, CELL_H = HEIGHT / 3;
const engine::Color4B BACKGROUND{196, 206, 214, 255};

// Where a kind's feet stand: the middle of its cell, a little above the cell's bottom.
engine::Vec2 feet(int kind) {
    const int row = kind / COLUMNS, column = kind % COLUMNS;
    return {CELL_W * column + CELL_W / 2.f, HEIGHT - CELL_H * (row + 1) + 40.f};
}

// One monster of each kind, walking towards the right, with its shadow and life bar beside it
// (a battle would keep those in its batches; here they stand in the scene).
class MonsterSheetApp final : public engine::AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        Player::getInstance()->Deserialize();
        auto& frames = engine::SpriteFrameCache::getInstance();
        for (const char* plist :
             {"Monster/zombie/zombie.plist", "Monster/goblin/goblin.plist",
              "Monster/ghost/monster_ghost.plist", "Monster/vampire/monster_vampire.plist",
              "Monster/naga/monster_naga.plist", "Monster/naga/naga_effect.plist",
              "Monster/laser/monster_laser1.plist", "Monster/laser/monster_laser2.plist",
              "Monster/boss/monster_boss1.plist", "Monster/boss/monster_boss2.plist",
              "Monster/dragon/monster_dragon1.plist", "Monster/dragon/monster_dragon2.plist",
              "Monster/dragon/dragon_effect.plist", "Monster/iceDragon/ice_effect.plist",
              "Battle/common_effect.plist"})
            frames.addSpriteFramesWithFile(plist);
        engine::ArmatureCache::getInstance().addArmatureFile("Monster/boss/dyem_gj.ExportJson");
        engine::Scene* scene = engine::Scene::create();
        // Far below: a monster's z-order follows its height on the field, which is negative this high up.
        scene->addChild(engine::ColorLayer::create(BACKGROUND), -1000);
        for (int kind = 0; kind < Monster::KIND_COUNT; ++kind) {
            Monster* monster = Monster::createMonster(static_cast<Monster::MonsterType>(kind), false);
            monster->setPosition(feet(kind));
            scene->addChild(monster->getShadow(), -500);
            scene->addChild(monster);
            scene->addChild(monster->getLifeBar(), 500);
            monster->getShadow()->setPosition(feet(kind));
            monster->walk({static_cast<float>(monster->getMoveSpeedInPixelUnit()), 0.f});
            // The battle layer would step it every frame: its shadow and bar follow it.
            monster->scheduleUpdate();
        }
        engine::Director::getInstance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

struct Rgb {
    double r = 0, g = 0, b = 0;
};

class MonsterScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto dir =
            std::filesystem::temp_directory_path() / ("gravok-monsters-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::create_directories(GRAVOK_SCREENSHOT_DIR);
        s_png = std::string(GRAVOK_SCREENSHOT_DIR) + "/monsters_walking.png";
        engine::sdl::SdlConfig config;
        config.engine.assetRoots.push_back(GRAVOK_ASSET_DIR);
        config.engine.writableDir = dir.string() + "/";
        config.window.width = WIDTH;
        config.window.height = HEIGHT;
        // A third of a second in: every kind is halfway through its first step.
        config.maxFrames = 20;
        config.screenshotPath = s_png;
        GameStatics::resetAll();
        {
            engine::sdl::SdlPlatform platform(config);
            std::string error;
            ASSERT_TRUE(platform.open(error)) << error;
            MonsterSheetApp app;
            s_status = platform.run(app);
            GameStatics::resetAll();
        }
        std::filesystem::remove_all(dir);
        if (SDL_Surface* loaded = IMG_Load(s_png.c_str())) {
            s_surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    static void TearDownTestSuite() {
        if (s_surface) SDL_FreeSurface(s_surface);
        s_surface = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(s_status, 0);
        ASSERT_NE(s_surface, nullptr) << "no screenshot at " << s_png;
    }
    // The mean colour of the pixels of a kind's cell that are not background, and how many.
    static Rgb figureColour(int kind, int& count) {
        const int row = kind / COLUMNS, column = kind % COLUMNS;
        Rgb sum;
        count = 0;
        for (int y = row * CELL_H; y < (row + 1) * CELL_H; ++y)
            for (int x = column * CELL_W; x < (column + 1) * CELL_W; ++x) {
                const auto* p = static_cast<const uint8_t*>(s_surface->pixels) + y * s_surface->pitch + x * 4;
                if (std::abs(p[0] - BACKGROUND.r) + std::abs(p[1] - BACKGROUND.g) +
                        std::abs(p[2] - BACKGROUND.b) <
                    40)
                    continue;
                sum.r += p[0];
                sum.g += p[1];
                sum.b += p[2];
                ++count;
            }
        if (count > 0) sum = {sum.r / count, sum.g / count, sum.b / count};
        return sum;
    }

    static inline std::string s_png;
    static inline int s_status = -1;
    static inline SDL_Surface* s_surface = nullptr;
};

TEST_F(MonsterScreenshotTest, EveryKindIsDrawnInItsOwnColours) {
    std::array<Rgb, Monster::KIND_COUNT> colour;
    for (int kind = 0; kind < Monster::KIND_COUNT; ++kind) {
        int count = 0;
        colour[kind] = figureColour(kind, count);
        EXPECT_GT(count, 3000) << "kind " << kind << " is hardly drawn";
    }
    for (int a = 0; a < Monster::KIND_COUNT; ++a)
        for (int b = a + 1; b < Monster::KIND_COUNT; ++b) {
            const double d = std::abs(colour[a].r - colour[b].r) + std::abs(colour[a].g - colour[b].g) +
                             std::abs(colour[a].b - colour[b].b);
            EXPECT_GT(d, 12.0) << "kinds " << a << " and " << b << " look alike";
        }
    // The ice dragon is its fire twin drawn in ice blue.
    const Rgb& ice = colour[Monster::MONSTER_ICE_DRAGON];
    const Rgb& fire = colour[Monster::MONSTER_DRAGON];
    EXPECT_GT(ice.b - ice.r, fire.b - fire.r + 30.0);
}

} // namespace
