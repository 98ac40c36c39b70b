#include "BulletFixture.h"
#include "battle/Grenade.h"
#include "battle/SkillBullet.h"

namespace gravok::test {
namespace {

// The projectiles meeting monsters through the battle layer's hit resolution: the battle is on
// (hits are tested from its start), the hero cannot roll a critical hit, and the monsters have
// hit points enough never to die.
class BulletHitTest : public BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        startBattle(ROCKET_1);
        layer().startBattleProcess();
    }
    // A projectile of the hero's current gun (or a skill's), held still at `at`.
    Bullet* still(Bullet::BulletType type, Weapon* weapon, const engine::Point& at) {
        Bullet* bullet = Bullet::create(type, weapon, nullptr);
        EXPECT_NE(bullet, nullptr);
        if (bullet) bullet->setPosition(at);
        return bullet;
    }
    int lost(const Monster* monster, int before) const { return before - monster->m_nHP; }

    static constexpr int ROCKET_1 = 20;
};

// A gun bullet must reach the body with its middle: a rocket also with its horizontal middle,
// so one that only grazes the body's corner flies on, while a hand-gun bullet needs only its
// vertical middle inside.
TEST_F(BulletHitTest, ARocketTouchingTheBodyOnlyAtACornerPasses) {
    Monster* zombie = addMonster(Monster::MONSTER_ZOMBIE, {900.f, 100.f});
    const engine::Rect body = BattleLayer::getMonsterBodyBox(zombie);
    struct Case {
        Bullet::BulletType type;
        int gunPosition;
        engine::Vec2 fromTopRight; // the bullet's centre from the body's top-right corner
        bool hits;
    };
    const Case cases[] = {
        {Bullet::Rocket_Launcher_Bullet, ROCKET_1, {20.f, 2.f}, false},   // box over the corner only
        {Bullet::Rocket_Launcher_Bullet, ROCKET_1, {20.f, -12.f}, false}, // its middle beside the body
        {Bullet::Rocket_Launcher_Bullet, ROCKET_1, {-10.f, -12.f}, true}, // its middle inside
        {Bullet::Hand_Gun_Bullet, 0, {10.f, -12.f}, true},                // middle beside, at body height
        {Bullet::Hand_Gun_Bullet, 0, {10.f, 3.f}, false},                 // middle above the body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " at " << c.fromTopRight.x << "," << c.fromTopRight.y);
        const int before = zombie->m_nHP;
        const engine::Point corner{body.origin.x + body.size.width, body.origin.y + body.size.height};
        Bullet* bullet =
            still(c.type, player().m_vWeapons[static_cast<size_t>(c.gunPosition)], corner + c.fromTopRight);
        ASSERT_NE(bullet, nullptr);
        frames(1);
        EXPECT_EQ(bullet->m_bHasHit, c.hits);
        EXPECT_EQ(lost(zombie, before) > 0, c.hits);
        bullet->dismiss();
        seconds(0.5f); // any explosion is over, and the zombie back on its feet
        zombie->setPosition(900.f, 100.f);
    }
}

// A rocket that hits a monster directly bursts 0.166 s later, and the blast hits that monster
// again with the launcher's explosion damage, as it hits its neighbour once.
TEST_F(BulletHitTest, TheBlastHitsTheDirectlyHitMonsterAgain) {
    Monster* hit = addMonster(Monster::MONSTER_ZOMBIE, {900.f, 150.f});
    Monster* near = addMonster(Monster::MONSTER_ZOMBIE, {1000.f, 150.f});
    Monster* far = addMonster(Monster::MONSTER_ZOMBIE, {1400.f, 150.f});
    const int hitBefore = hit->m_nHP, nearBefore = near->m_nHP, farBefore = far->m_nHP;
    Weapon* launcher = player().m_vWeapons[ROCKET_1];
    Bullet* rocket =
        still(Bullet::Rocket_Launcher_Bullet, launcher, BattleLayer::getMonsterHeartPosition(hit));
    ASSERT_NE(rocket, nullptr);
    const int direct = rocket->m_nDamage;
    frames(1);
    EXPECT_EQ(lost(hit, hitBefore), direct);
    EXPECT_EQ(lost(near, nearBefore), 0);
    seconds(0.2f);
    EXPECT_EQ(lost(hit, hitBefore), direct + launcher->getExplodeDamage());
    EXPECT_EQ(lost(near, nearBefore), launcher->getExplodeDamage());
    EXPECT_EQ(lost(far, farBefore), 0);
    EXPECT_TRUE(layer().getBullets().empty());
}

// A flame burns every monster it touches, each once per 0.2 s.
TEST_F(BulletHitTest, AFlameBurnsEachTouchedMonsterOncePerFifthOfASecond) {
    Monster* a = addMonster(Monster::MONSTER_ZOMBIE, {800.f, 150.f});
    Monster* b = addMonster(Monster::MONSTER_ZOMBIE, {860.f, 150.f});
    Monster* outside = addMonster(Monster::MONSTER_ZOMBIE, {1500.f, 150.f});
    const int aBefore = a->m_nHP, bBefore = b->m_nHP, outBefore = outside->m_nHP;
    SkillWeapon& flamer = skillWeapon(Skill::Flame_Gun);
    auto* flame = static_cast<SkillBullet*>(Bullet::create(Bullet::Flame_Gun_Bullet, &flamer, nullptr));
    ASSERT_NE(flame, nullptr);
    flame->setContentSize({400.f, 300.f});
    flame->setPosition(830.f, 200.f);
    const int burn = flame->m_nDamage;
    // The flames' shared tick runs on its own: the first burn comes within 0.2 s.
    int waited = 0;
    while (lost(a, aBefore) == 0 && waited < 12) {
        frames(1);
        ++waited;
    }
    EXPECT_EQ(lost(a, aBefore), burn);
    EXPECT_EQ(lost(b, bBefore), burn);
    frames(11);
    EXPECT_EQ(lost(a, aBefore), burn);
    EXPECT_EQ(lost(b, bBefore), burn);
    frames(1); // 0.2 s after the first burn
    EXPECT_EQ(lost(a, aBefore), 2 * burn);
    EXPECT_EQ(lost(b, bBefore), 2 * burn);
    frames(12);
    EXPECT_EQ(lost(a, aBefore), 3 * burn);
    EXPECT_EQ(lost(b, bBefore), 3 * burn);
    EXPECT_EQ(lost(outside, outBefore), 0);
}

// The laser's beam goes through every monster in its length, each hit once, and is not used up.
TEST_F(BulletHitTest, TheLaserPiercesEveryMonsterInItsBeamOnce) {
    SkillWeapon& cannon = skillWeapon(Skill::Laser_Cannon);
    cannon.fire("one_shot_gun_fire");
    ASSERT_EQ(bulletsOnLayer(Bullet::Laser_Bullet).size(), 1u);
    Bullet* laser = bulletsOnLayer(Bullet::Laser_Bullet).front();
    const engine::Point middle = laser->getPosition();
    std::vector<Monster*> row;
    std::vector<int> before;
    for (float dx : {-300.f, 0.f, 300.f}) {
        row.push_back(addMonster(Monster::MONSTER_ZOMBIE, {middle.x + dx, middle.y - 40.f}));
        before.push_back(row.back()->m_nHP);
    }
    seconds(0.3f);
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_EQ(lost(row[i], before[i]), cannon.getBulletDamage()) << i;
    EXPECT_FALSE(laser->m_bHasHit);
    seconds(1.f);
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_EQ(lost(row[i], before[i]), cannon.getBulletDamage()) << i;
}

// When a grenade lands only its own blast hits: a grenade still in the air (here, one over
// another monster) does not burst with it, and bursts on its own landing.
TEST_F(BulletHitTest, OnlyTheGrenadeThatLandsHits) {
    Monster* underFirst = addMonster(Monster::MONSTER_ZOMBIE, {800.f, 150.f});
    Monster* underSecond = addMonster(Monster::MONSTER_ZOMBIE, {1600.f, 150.f});
    const int firstBefore = underFirst->m_nHP, secondBefore = underSecond->m_nHP;
    Grenade* first = Grenade::create("grenade.png");
    Grenade* second = Grenade::create("grenade.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setPosition(820.f, 150.f);
    second->setPosition(1620.f, 150.f);
    first->land();
    first->land(); // once only
    EXPECT_EQ(lost(underFirst, firstBefore), Grenade::getDamage(1));
    EXPECT_EQ(lost(underSecond, secondBefore), 0);
    first->dismiss();
    second->land();
    EXPECT_EQ(lost(underFirst, firstBefore), Grenade::getDamage(1));
    EXPECT_EQ(lost(underSecond, secondBefore), Grenade::getDamage(1));
}

} // namespace
} // namespace gravok::test
