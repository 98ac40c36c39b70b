// Draws the nine monster kinds walking on the desktop backend, and checks that each stands in its own
// colours.
#include "GameScreenshot.h"
#include "battle/Monster.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/director/Director.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

#include <SDL.h>
#include <array>
#include <cmath>
#include <cstdlib>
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
    // A third of a second in: every kind is halfway through its first step.
    static void SetUpTestSuite() {
        MonsterSheetApp app;
        s_shot = gravok::test::captureGame(app, WIDTH, HEIGHT, 20, "monsters_walking.png");
    }
    static void TearDownTestSuite() { s_shot.release(); }
    void SetUp() override {
        ASSERT_EQ(s_shot.status, 0) << s_shot.error;
        ASSERT_NE(s_shot.surface, nullptr) << "no screenshot at " << s_shot.path;
    }
    // The mean colour of the pixels of a kind's cell that are not background, and how many.
    static Rgb figureColour(int kind, int& count) {
        const int row = kind / COLUMNS, column = kind % COLUMNS;
        Rgb sum;
        count = 0;
        for (int y = HEIGHT - (row + 1) * CELL_H; y < HEIGHT - row * CELL_H; ++y)
            for (int x = column * CELL_W; x < (column + 1) * CELL_W; ++x) {
                int r, g, b;
                s_shot.rgb(x, y, r, g, b);
                if (std::abs(r - BACKGROUND.r) + std::abs(g - BACKGROUND.g) + std::abs(b - BACKGROUND.b) < 40)
                    continue;
                sum.r += r;
                sum.g += g;
                sum.b += b;
                ++count;
            }
        if (count > 0) sum = {sum.r / count, sum.g / count, sum.b / count};
        return sum;
    }

    static inline gravok::test::Screenshot s_shot;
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
