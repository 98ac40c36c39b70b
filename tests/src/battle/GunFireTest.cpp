#include "BulletFixture.h"
#include "battle/HeroArmatureUtil.h"
#include "battle/RocketLauncherBullet.h"
#include "catalogue/HandGun.h"
#include "catalogue/RocketLauncher.h"
#include "catalogue/ShotGun.h"

#include <algorithm>
#include <cmath>

namespace gravok::test {
namespace {

using GunFireTest = BulletFixture;

constexpr int HAND_GUN_4 = 3, SHOT_GUN_1 = 10, ROCKET_1 = 20, ROCKET_10 = 29;

// A bullet's straight flight: its range (gun index x 10 more), its time, the two thirds of the
// gun's damage it keeps, and that it leaves the field and the bullet list at the end.
TEST_F(GunFireTest, StraightShotsFlyTheirRangeInTheirTimeAndThenLeave) {
    struct Case {
        int gun;
        const char* event;
        Bullet::BulletType type;
        float flight; // units along x
        float seconds;
    };
    const Case cases[] = {
        {HAND_GUN_4, "handgun1_fire", Bullet::Hand_Gun_Bullet, 440.f, 0.35f},
        {ROCKET_10, "not_handgun_fire", Bullet::Rocket_Launcher_Bullet, 600.f, 0.7f}, // nothing to aim at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        startBattle(c.gun);
        Weapon* gun = hero().m_ptrWeapon;
        fireGun(c.event);
        ASSERT_EQ(layer().getBullets().size(), 1u);
        Bullet* bullet = layer().getBullets().front();
        EXPECT_EQ(bullet->getBulletType(), c.type);
        EXPECT_EQ(bullet->m_nDamage, gun->getBulletDamage() * 2 / 3);
        EXPECT_EQ(bullet->m_flyVector, (engine::Vec2{c.flight, 0.f}));
        const engine::Point start = bullet->getPosition();
        frames(12); // 0.2 s: linear progress along the flight
        EXPECT_NEAR(bullet->getPositionX() - start.x, c.flight * 0.2f / c.seconds, 0.5f);
        EXPECT_NEAR(bullet->getPositionY(), start.y, 0.01f);
        seconds(c.seconds);
        EXPECT_TRUE(layer().getBullets().empty());
        EXPECT_TRUE(bulletsOnLayer(c.type).empty());
        TearDown();
        SetUp();
    }
}

TEST_F(GunFireTest, ARocketOfGunTenExplodesOverTwoHundredByOneHundred) {
    startBattle(ROCKET_10);
    fireGun("not_handgun_fire");
    ASSERT_EQ(layer().getBullets().size(), 1u);
    const Bullet& rocket = *layer().getBullets().front();
    EXPECT_TRUE(rocket.m_bExplosive);
    EXPECT_EQ(rocket.m_explodeHalfSize, (engine::Vec2{200.f, 100.f}));
    EXPECT_EQ(rocket.m_nHitBackDistance, 30);
}

// A rocket aims at the first monster ahead whose heart lies within its reach: it flies a curve
// to 30 short of the heart, never quicker than 0.3 s; a monster beyond its reach or behind the
// hero leaves it flying straight. In the menu nothing is aimed at.
TEST_F(GunFireTest, ARocketCurvesOntoTheFirstMonsterInReach) {
    struct Case {
        float monsterX;
        bool aimed;
    };
    const Case cases[] = {{900.f, true}, {1300.f, false}, {400.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monsterX);
        startBattle(ROCKET_1);
        Monster* target = addMonster(Monster::MONSTER_ZOMBIE, {c.monsterX, 150.f});
        fireGun("not_handgun_fire");
        ASSERT_EQ(layer().getBullets().size(), 1u);
        auto* rocket = static_cast<RocketLauncherBullet*>(layer().getBullets().front());
        const engine::Point start = rocket->getPosition();
        auto* launcher = static_cast<RocketLauncher*>(hero().m_ptrWeapon);
        const engine::Point heart = BattleLayer::getMonsterHeartPosition(target);
        EXPECT_EQ(launcher->getTargetPosition(start), c.monsterX > 600.f ? heart : engine::Point());
        if (c.aimed) {
            EXPECT_EQ(rocket->m_flyVector, (heart - engine::Vec2{30.f, 0.f} - start));
        } else {
            EXPECT_EQ(rocket->m_flyVector, (engine::Vec2{510.f, 0.f}));
        }
        frames(1);
        EXPECT_NE(rocket->getPosition(), start);
        TearDown();
        SetUp();
    }
    standInMenu(ROCKET_1);
    EXPECT_EQ(static_cast<RocketLauncher*>(hero().m_ptrWeapon)->getTargetPosition({300.f, 200.f}),
              engine::Point());
}

// Three pellets fan out at 0, +12 and -12 degrees about the muzzle; one sound for the shot.
TEST_F(GunFireTest, AShotGunFiresThreePelletsInAFanWithOneSound) {
    startBattle(SHOT_GUN_1);
    fireGun("not_handgun_fire");
    const std::vector<Bullet*> pellets = bulletsOnLayer(Bullet::Shot_Gun_Bullet);
    ASSERT_EQ(pellets.size(), 3u);
    const float degrees[3] = {0.f, 12.f, -12.f};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const engine::Vec2 v = pellets[i]->m_flyVector;
        EXPECT_NEAR(std::atan2(v.y, v.x) * 57.29578f, degrees[i], 0.01f);
        EXPECT_NEAR(v.length(), 410.f, 0.01f);
        EXPECT_EQ(pellets[i]->getPosition(), pellets[0]->getPosition());
    }
    EXPECT_EQ(soundsPlayed("shotgun.ogg"), 1u);
}

// Facing left, the flight turns round, the picture is mirrored and held by its far corner, and
// the start point lies on the other side of the muzzle bone by the same amount.
TEST_F(GunFireTest, AShotFacingLeftMirrorsItsStartAndFlight) {
    startBattle(HAND_GUN_4);
    fireGun("handgun1_fire");
    const Bullet& right = *layer().getBullets().front();
    faceLeft();
    fireGun("handgun1_fire");
    const Bullet& left = *layer().getBullets().back();
    EXPECT_EQ(left.m_flyVector.x, -right.m_flyVector.x);
    EXPECT_TRUE(left.isFlippedX());
    EXPECT_FALSE(right.isFlippedX());
    EXPECT_EQ(left.getAnchorPoint(), (engine::Vec2{1.f, 0.f}));
    EXPECT_EQ(right.getAnchorPoint(), (engine::Vec2{0.f, 0.f}));
}

TEST_F(GunFireTest, AnEventWithoutAMuzzleStartsAtTheZeroPoint) {
    startBattle(HAND_GUN_4);
    fireGun("no_such_fire");
    hero().m_ptrWeapon->fire(nullptr);
    for (Bullet* bullet : layer().getBullets())
        EXPECT_EQ(bullet->getPosition(), engine::Point());
}

// Guns sound only in a battle. The menu's preview shoots the same bullets, on the menu's own
// node right below the hero, silently and without aiming the rocket.
TEST_F(GunFireTest, GunsSoundInBattleAndShootSilentlyBesideTheMenusHero) {
    struct Case {
        int gun;
        const char* event;
        const char* sound;
    };
    const Case cases[] = {{HAND_GUN_4, "handgun1_fire", "handgun.ogg"},
                          {SHOT_GUN_1, "not_handgun_fire", "shotgun.ogg"},
                          {ROCKET_10, "not_handgun_fire", "rocket_fire.ogg"}};
    for (const bool menu : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.gun << (menu ? " in the menu" : " in battle"));
            if (menu)
                standInMenu(c.gun);
            else
                startBattle(c.gun);
            fireGun(c.event);
            EXPECT_EQ(soundsPlayed(c.sound), menu ? 0u : 1u);
            if (menu) {
                ASSERT_FALSE(m_menu->getChildren().empty());
                auto* bullet = dynamic_cast<Bullet*>(m_menu->getChildren().front());
                ASSERT_NE(bullet, nullptr);
                EXPECT_EQ(bullet->getLocalZOrder(), Hero::MENU_Z_ORDER - 1);
                EXPECT_TRUE(bullet->isInMainMenu());
                EXPECT_FALSE(bullet->isInBattle());
                // In the menu's preview list, which hides them when the tab changes.
                const auto& listed = HeroArmatureUtil::s_previewBullets;
                EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                        [bullet](const auto& entry) { return entry.get() == bullet; }));
                HeroArmatureUtil::dismissPreviewBullets();
                EXPECT_FALSE(bullet->isVisible());
            }
            TearDown();
            SetUp();
        }
    }
}

} // namespace
} // namespace gravok::test
