// Draws the hero in every gun kind and in its gun poses on the desktop backend, and checks the picture.
#include "GameScreenshot.h"
#include "battle/Hero.h"
#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/armature/Armature.h"
#include "engine/director/Director.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Builds a sheet of fifteen heroes, one for each pairing of three guns and five poses, and checks
// that the guns are seen where the armatures hold them. HeroSheetApp fills the scene while it
// launches and notes in gunPoints where the visible gun bones lie. The fixture runs it once
// through captureGame, and the test then looks for each gun's body colour around those points. The
// app is a static of the fixture because its points are read after the run has ended.
constexpr int WIDTH = 1024, HEIGHT = 640;
constexpr int CELL_W = 200, CELL_H = 200;
// Rows: a hand gun, a shot gun, a rocket launcher. Columns: the poses that carry a gun.
constexpr int GUNS[] = {0, 10, 20};
// The loops below and gunPoints use the literal sizes 3 and 5, so a gun or pose added here needs
// those changed as well.
constexpr int POSES[] = {Hero::ARMATURE_STAND, Hero::ARMATURE_SHOOT, Hero::ARMATURE_RUN_SHOOT,
                         Hero::ARMATURE_RUN, Hero::ARMATURE_HIT};
const engine::Color4B BACKGROUND{214, 222, 200, 255};

// Row 0 is the top one, with y counted up from the bottom: row 1, column 2 gives x = 60 + 400 + 40
// = 500 and y = 640 - 400 + 40 = 280.
engine::Vec2 cellFeet(int row, int column) {
    return {60.f + CELL_W * column + 40.f, HEIGHT - CELL_H * (row + 1) + 40.f};
}

// The hero of one cell: its gun dressed on every armature, the pose held a few frames in, so the
// shot's flash shows.
class HeroSheetApp final : public engine::AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        Player::getInstance()->Deserialize();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("Weapon/Weapon.plist");
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create(BACKGROUND));
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 5; ++column)
                scene->addChild(makeHero(row, column));
        engine::Director::getInstance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    std::vector<engine::Vec2> gunPoints[3][5];

private:
    Hero* makeHero(int row, int column) {
        Player* player = Player::getInstance();
        Weapon* gun = player->m_vWeapons[static_cast<size_t>(GUNS[row])];
        Hero* hero = Hero::create();
        hero->m_ptrWeapon = gun;
        hero->change2Weapon(gun);
        hero->initHeroArmatureInBattle();
        // The cast results are used unchecked, so every weapon in the player's list has to
        // implement WeaponInterface.
        for (Weapon* w : player->m_vWeapons)
            dynamic_cast<WeaponInterface*>(w)->setWeaponArmatureInBattle(hero, false);
        dynamic_cast<WeaponInterface*>(gun)->changeWeaponBoneInBattle(hero);
        hero->setPosition(cellFeet(row, column));
        hero->setHeroState(POSES[column]);
        engine::Armature* armature = hero->getArmature(POSES[column]);
        // Steps the pose to 0.05 s and stops it there, so the frames drawn later show the same
        // moment at which the gun points are taken.
        armature->update(0.05f);
        armature->pauseAnimation();
        // The hero is already placed but has no parent yet, so these world positions match the
        // window as long as the scene stays at the origin. Bones that are hidden or show no frame
        // are left out.
        for (const char* bone : {"gun1", "gun2", "gun3"})
            if (engine::Bone* b = armature->getBone(bone); b && b->isDisplayVisible() && b->getShownFrame())
                gunPoints[row][column].push_back(b->getWorldPosition());
        return hero;
    }
};

struct Rgb {
    int r, g, b;
};

class HeroScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_shot = gravok::test::captureGame(s_app, WIDTH, HEIGHT, 3, "hero_guns.png");
    }
    static void TearDownTestSuite() { s_shot.release(); }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no pixel is read from a
        // missing picture.
        ASSERT_EQ(s_shot.status, 0) << s_shot.error;
        ASSERT_NE(s_shot.surface, nullptr) << "no screenshot at " << s_shot.path;
    }
    static Rgb at(int x, int y) {
        Rgb c{};
        s_shot.rgb(x, y, c.r, c.g, c.b);
        return c;
    }
    // Whether a pixel near `point` has the gun's colour.
    static bool colourNear(engine::Vec2 point, Rgb colour, int radius = 14) {
        // Scans a 29 x 29 square for one match. Each channel may be off by at most 13, too little
        // to confuse two guns: the shot gun's red is 139 and the rocket launcher's 79.
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const Rgb c = at(static_cast<int>(point.x) + dx, static_cast<int>(point.y) + dy);
                if (std::abs(c.r - colour.r) < 14 && std::abs(c.g - colour.g) < 14 &&
                    std::abs(c.b - colour.b) < 14)
                    return true;
            }
        return false;
    }

    static inline HeroSheetApp s_app;
    static inline gravok::test::Screenshot s_shot;
};

TEST_F(HeroScreenshotTest, EveryGunKindShowsItsOwnPictureInTheHerosHands) {
    // The gun pictures' body colours (assets/sheets/catalogue/guns.json).
    const Rgb body[3] = {{0x8a, 0x91, 0x99}, {0x8b, 0x5a, 0x2b}, {0x4f, 0x7a, 0x3a}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column) {
            const auto& points = s_app.gunPoints[row][column];
            // Rocket launchers hang no picture on the running shot: they never fire on the run.
            if (row == 2 && POSES[column] == Hero::ARMATURE_RUN_SHOOT) {
                EXPECT_TRUE(points.empty());
                continue;
            }
            // Checked before the loop, which would pass on an empty list without looking at a
            // single pixel.
            ASSERT_EQ(points.size(), row == 0 ? 2u : 1u) << "row " << row << " pose " << POSES[column];
            for (const engine::Vec2& p : points)
                EXPECT_TRUE(colourNear(p, body[row]))
                    << "row " << row << " pose " << POSES[column] << " at " << p.x << ", " << p.y;
        }
}

} // namespace
