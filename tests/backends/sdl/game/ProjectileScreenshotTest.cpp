// Draws every projectile of the hero mid-flight on the desktop backend and checks the picture.
#include "GameScreenshot.h"
#include "battle/LaserBullet.h"
#include "battle/RocketLauncherBullet.h"
#include "battle/SkillWeapon.h"
#include "catalogue/AttackSkill.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/app/AppDelegate.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/director/Director.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Lays the hero's bullets, skill shots, laser beam and hit bursts out on one still sheet and
// checks that something is drawn at each spot. ProjectileSheetApp builds the scene while it
// launches, and each thing it adds is noted in m_shown with the point to look at. The fixture
// captures the sheet once, and the test then compares the pixel at each noted point with the
// background colour. The app is a static of the fixture so that the list outlives the run.
constexpr int WIDTH = 1024, HEIGHT = 640;
const engine::Color4B BACKGROUND{60, 72, 92, 255};

// One thing drawn: where its picture's middle lies on the screen.
struct Shown {
    const char* what;
    engine::Vec2 at;
};

class ProjectileSheetApp final : public engine::AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        Player* player = Player::getInstance();
        player->Deserialize();
        auto& frames = engine::SpriteFrameCache::getInstance();
        // The frames and the laser's armature are loaded before anything is created, as the
        // sprites below are looked up by frame name.
        frames.addSpriteFramesWithFile("Weapon/Weapon.plist");
        frames.addSpriteFramesWithFile("Battle/atom_effect.plist");
        engine::ArmatureCache::getInstance().addArmatureFile("Weapon/LaserBullet.ExportJson");
        m_scene = engine::Scene::create();
        m_scene->addChild(engine::ColorLayer::create(BACKGROUND));

        // The guns' bullets, flying right; the hand gun's also flying left.
        place(bullet(Bullet::Hand_Gun_Bullet, player->m_vWeapons[3]), {80.f, 560.f}, "hand gun bullet");
        Bullet* back = bullet(Bullet::Hand_Gun_Bullet, player->m_vWeapons[3]);
        back->setFlippedX(true);
        place(back, {180.f, 560.f}, "hand gun bullet flying left");
        // Three pellets fan out: the second sits at (360, 574) turned by -12 and the third at
        // (400, 546) turned by 12. The negated angle tilts each pellet the way it is shifted.
        for (int i = 0; i < 3; ++i) {
            const float degrees[3] = {0.f, 12.f, -12.f};
            Bullet* pellet = bullet(Bullet::Shot_Gun_Bullet, player->m_vWeapons[10]);
            pellet->setRotation(-degrees[i]);
            place(pellet,
                  {320.f + 40.f * i,
                   560.f + 14.f * static_cast<float>(i == 1) - 14.f * static_cast<float>(i == 2)},
                  "shot gun pellet");
        }
        auto* rocket = static_cast<RocketLauncherBullet*>(
            bullet(Bullet::Rocket_Launcher_Bullet, player->m_vWeapons[20]));
        rocket->setRotation(-20.f);
        place(rocket, {560.f, 560.f}, "rocket");
        // Six bullets 40 apart repeat the heights 568, 556 and 564, like a burst that does not fly
        // in one straight line.
        for (int i = 0; i < 6; ++i) {
            const float zigzag[3] = {8.f, -4.f, 4.f};
            place(bullet(Bullet::Machine_Gun_Bullet, weapon(Skill::Gatling_Gun)),
                  {700.f + 40.f * i, 560.f + zigzag[i % 3]}, "machine gun bullet");
        }

        // The skill shots and the atom bomb over its marker.
        place(bullet(Bullet::Ice_Gun_Bullet, weapon(Skill::Ice_Bullet)), {100.f, 400.f}, "ice bullet");
        place(bullet(Bullet::Anti_Tank_Bullet, weapon(Skill::Anti_Tank)), {260.f, 400.f}, "anti-tank shot");
        engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName("AimPoint.png");
        marker->setPosition(520.f, 330.f);
        m_scene->addChild(marker);
        // Noted by hand, since the marker is a plain sprite and does not go through place().
        m_shown.push_back({"atom aim marker", marker->getPosition()});
        Bullet* atom = bullet(Bullet::Atom_Bomb_Bullet, weapon(Skill::Atom_Bomb));
        atom->setRotation(45.f);
        // The trail is added before the bomb is placed, so the two enter the scene together.
        weapon(Skill::Atom_Bomb)->addAtomBombTrail(atom);
        place(atom, {460.f, 440.f}, "atom bomb");

        // The laser beam at full width, firing right from (620, 380).
        auto* laser = static_cast<LaserBullet*>(Bullet::create(Bullet::Laser_Bullet, nullptr, nullptr));
        // Only the bullet's armature goes into the scene, not the bullet itself, so place() cannot
        // be used here.
        m_laser = laser->m_ptrArmature.get();
        // Anchored at the middle of its left edge, the beam reaches right from x = 620 along y =
        // 400, the line on which both noted points lie.
        m_laser->setAnchorPoint({0.f, 0.5f});
        m_laser->setPosition(620.f, 400.f);
        m_scene->addChild(m_laser);
        m_laser->playByIndex(0);
        // Steps the animation a third of a second on and then holds it, so the drawn frames all
        // show the beam at the same stage.
        m_laser->update(20.f / 60.f);
        m_laser->pauseAnimation();
        m_shown.push_back({"laser beam", {700.f, 400.f}});
        m_shown.push_back({"laser beam's far end", {1000.f, 400.f}});

        // The hit bursts, as the battle shows them.
        burst("shouqiang-t-3.png", {120.f, 200.f}, 1.f, "hand gun burst");
        burst("rocket-0005.png", {320.f, 200.f}, 1.f, "rocket burst");
        burst("yuanzidan-zha-0006.png", {620.f, 200.f}, 1.f, "atom blast");

        engine::Director::getInstance().runWithScene(m_scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    std::vector<Shown> m_shown;

private:
    // Neither the index nor the cast is checked: the type must be a valid position in the player's
    // skill list and name an attack skill.
    SkillWeapon* weapon(Skill::SkillType type) {
        return static_cast<AttackSkill*>(Player::getInstance()->m_vSkills[static_cast<size_t>(type)])
            ->getSkillWeapon();
    }
    Bullet* bullet(Bullet::BulletType type, Weapon* from) { return Bullet::create(type, from, nullptr); }
    // Centring the anchor makes the noted point the middle of the picture, which is the pixel the
    // test reads. Without unscheduleUpdate the bullet could fly on during the drawn frames and
    // leave that point.
    void place(Bullet* bullet, engine::Vec2 at, const char* what) {
        bullet->setAnchorPoint({0.5f, 0.5f});
        bullet->setPosition(at);
        bullet->unscheduleUpdate();
        m_scene->addChild(bullet);
        m_shown.push_back({what, at});
    }
    // The counterpart of place() for a single still frame, noted at the sprite's position.
    void burst(const char* frame, engine::Vec2 at, float scale, const char* what) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
        sprite->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
        sprite->setScale(scale);
        sprite->setPosition(at);
        m_scene->addChild(sprite);
        m_shown.push_back({what, at});
    }

    engine::Scene* m_scene = nullptr;
    engine::Armature* m_laser = nullptr;
};

class ProjectileScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_shot = gravok::test::captureGame(s_app, WIDTH, HEIGHT, 3, "projectiles.png");
    }
    static void TearDownTestSuite() { s_shot.release(); }
    void SetUp() override {
        ASSERT_EQ(s_shot.status, 0) << s_shot.error;
        ASSERT_NE(s_shot.surface, nullptr) << "no screenshot at " << s_shot.path;
    }
    // Adds up the differences of the three channels: (66, 78, 99) is off by 19 and counts as
    // background, (67, 79, 98) is off by 20 and does not. A point outside the picture reads as
    // black, which is off by 224 and would pass for something drawn, so points must lie inside the
    // window.
    static bool isBackground(engine::Vec2 point) {
        int r, g, b;
        s_shot.rgb(static_cast<int>(point.x), static_cast<int>(point.y), r, g, b);
        return std::abs(r - BACKGROUND.r) + std::abs(g - BACKGROUND.g) + std::abs(b - BACKGROUND.b) < 20;
    }

    static inline ProjectileSheetApp s_app;
    static inline gravok::test::Screenshot s_shot;
};

TEST_F(ProjectileScreenshotTest, EveryProjectileAndBurstIsDrawnWhereItFlies) {
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(s_app.m_shown.empty());
    for (const Shown& shown : s_app.m_shown) {
        SCOPED_TRACE(shown.what);
        EXPECT_FALSE(isBackground(shown.at));
    }
    // Between the rows nothing is drawn.
    EXPECT_TRUE(isBackground({900.f, 480.f}));
    // These two points also guard the loop above: if the whole sheet had come out in a wrong
    // colour, every projectile would seem drawn, but these checks would fail.
    EXPECT_TRUE(isBackground({900.f, 100.f}));
}

} // namespace
