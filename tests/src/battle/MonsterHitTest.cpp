/*
 * Checks what a hit does to a monster: damage, critical hits, combo bonus, knock-back, freezing,
 * floating, damage numbers and rewards. Most tests spawn a zombie, pass a TestBullet straight to
 * beAttacked and read the monster's fields, stepping the clock first where the effect is spread
 * over time. Tests with a table run its rows against one battle, so they reset whatever a row
 * could hand on to the next, such as hit points, queued rolls or the hero's direction.
 */
#include "MonsterFixture.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "battle/SkillWeapon.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "engine/node/DigitLabel.h"
#include "engine/resource/SpriteFrameCache.h"

#include <algorithm>
#include <string>

namespace gravok::test {
namespace {

using Kind = Monster::MonsterType;
using Type = Bullet::BulletType;

constexpr engine::Color3B WHITE{255, 255, 255};

class MonsterHitTest : public MonsterFixture {
protected:
    // A battle where hits are never critical unless a test says so.
    void SetUp() override {
        MonsterFixture::SetUp();
        startBattle(10);
        // The skill gun cases count their distances from this spot, so moving the hero changes
        // which of them are in reach.
        hero()->setPosition(300.f, 150.f);
        // A roll equal to the rate is critical, so a rate of 0 would still let a roll of 0
        // through, and -1 shuts that out. A frozen monster is rolled against the rate plus 10 and
        // can still take a critical hit.
        hero()->m_nCritical = -1;
    }
    // The hit-back distance starts at 0, so a monster is pushed by the bullet only where a test
    // sets one. The sign of velocityX gives the direction of flight, and with it the direction of
    // the push. The layer holds the bullet, which create returned autoreleased.
    TestBullet* bullet(Type type, int damage, float x = 500.f, float y = 160.f, float velocityX = 1.f) {
        TestBullet* b = TestBullet::create(type, damage);
        b->setPosition(x, y);
        b->m_flyVector = {velocityX * 400.f, 0.f};
        b->m_nHitBackDistance = 0;
        layer()->addChild(b);
        return b;
    }
    // Labels still hidden while they wait for their turn are counted too, so this gives the
    // numbers created, not the numbers on screen.
    static size_t damageNumbers(const Monster* monster) {
        size_t count = 0;
        for (engine::Node* child : monster->getChildren())
            if (dynamic_cast<engine::DigitLabel*>(child)) ++count;
        return count;
    }
    // Matches are plain substrings: a text that ends in "monster=1" would count monster 12 as
    // well. Searches by id therefore carry on past the number to the next field.
    size_t logged(const std::string& text) const {
        const std::string log = battleLog();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
};

TEST_F(MonsterHitTest, AHitThatLeavesExactlyNothingKillsAndHitPointsStopAtZero) {
    struct Case {
        int hp, damage, left, state;
    };
    // The three rows stand around the edge: 100 - 99 leaves 1 and the monster is hurt, 100 - 100
    // leaves 0 and it is dying, and the huge hit must give 0 too, not a negative number.
    const Case cases[] = {
        {100, 99, 1, Monster::STATE_HURT},
        {100, 100, 0, Monster::STATE_DYING},
        {100, 100000, 0, Monster::STATE_DYING},
    };
    for (const Case& c : cases) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
        zombie->m_nHP = c.hp;
        zombie->beAttacked(bullet(Bullet::Hand_Gun_Bullet, c.damage));
        EXPECT_EQ(zombie->m_nHP, c.left) << c.damage;
        EXPECT_EQ(zombie->getState(), c.state) << c.damage;
        zombie->removeFromParent();
    }
}

TEST_F(MonsterHitTest, NothingHappensWithoutABulletOrToAMonsterThatCannotBeHit) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    const int hp = zombie->m_nHP;
    zombie->beAttacked(nullptr);
    // At x = -200 the monster cannot be hit. Both calls have to return before they take hit points
    // and before they write to the log, which is why the log is checked as well.
    zombie->setPosition(-200.f, 150.f);
    zombie->beAttacked(bullet(Bullet::Hand_Gun_Bullet, 10));
    EXPECT_EQ(zombie->m_nHP, hp);
    EXPECT_EQ(logged("monster_hit"), 0u);
}

TEST_F(MonsterHitTest, CriticalRollsAndTheFrozenMonstersEasierRoll) {
    useScriptedRandom();
    struct Case {
        int rate;
        bool frozen;
        std::initializer_list<int> rolls;
        bool critical;
        int damage;
    };
    // The last row shows that the second roll replaces the first: 0 would pass a rate of 0, but 11
    // is above 0 + 10, so the hit stays at 100. In the third row 100 fails, then 10 passes and the
    // damage doubles to 200.
    const Case cases[] = {
        {30, false, {30}, true, 200},
        {30, false, {31}, false, 100},
        // Frozen: a second roll against the rate + 10 decides; a rate of 0 still crits on 0..10.
        {0, true, {100, 10}, true, 200},
        {0, true, {0, 11}, false, 100},
    };
    for (const Case& c : cases) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
        zombie->m_nHP = 1000;
        if (c.frozen) zombie->setState(Monster::STATE_FROZEN);
        hero()->m_nCritical = c.rate;
        // A roll that one case leaves in the queue would be drawn first by the next case and shift
        // all its results.
        game().scripted().clear();
        script(c.rolls);
        TestBullet* b = bullet(Bullet::Hand_Gun_Bullet, 100);
        zombie->beAttacked(b);
        EXPECT_EQ(b->m_bCritical, c.critical) << c.rate;
        EXPECT_EQ(1000 - zombie->m_nHP, c.damage) << c.rate;
        zombie->removeFromParent();
    }
}

TEST_F(MonsterHitTest, AnExplosionDealsItsWeaponsExplosionDamageAndIsNeverDoubled) {
    useScriptedRandom();
    hero()->m_nCritical = 100;
    auto* skill = dynamic_cast<AttackSkill*>(player().m_vSkills[Skill::Anti_Tank]);
    ASSERT_NE(skill, nullptr);
    Weapon* weapon = skill->getSkillWeapon();
    ASSERT_NE(weapon, nullptr);
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    zombie->m_nHP = 100000;
    // The bullet's own 999 must not show up in the loss. An exploding bullet takes its damage from
    // the weapon, so the weapon has to be set before the hit.
    TestBullet* b = bullet(Bullet::Anti_Tank_Bullet, 999);
    b->m_ptrWeapon = weapon;
    b->m_bExploding = true;
    zombie->beAttacked(b);
    // The hit is still marked critical, yet the loss below equals the plain explosion damage: the
    // mark and the doubling are separate.
    EXPECT_TRUE(b->m_bCritical);
    EXPECT_EQ(100000 - zombie->m_nHP, weapon->getExplodeDamage());
    // The number shows no critical mark for an explosion.
    EXPECT_EQ(damageNumbers(zombie), 1u);
}

TEST_F(MonsterHitTest, TheComboCountsHitsAndItsBonusGrowsWithTheCount) {
    struct Case {
        int combo;
        bool bonus;
        int damage;
    };
    // The product is truncated: 100 x 1.15 lies just below 115 in binary.
    const Case cases[] = {
        {49, true, 105}, {50, true, 110}, {99, true, 110}, {100, true, 114}, {100, false, 100}};
    // The bonus is read before the hit is counted. At 49 the damage is 105 although the count then
    // becomes 50, and at 99 it is 110, the same as at 50. The last row switches the bonus off: the
    // damage stays at 100, but the hit still counts.
    for (const Case& c : cases) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
        zombie->m_nHP = 1000;
        field()->m_nComboCount = c.combo;
        field()->m_nComboFireMark = c.combo;
        field()->m_bATKPlus = c.bonus;
        zombie->beAttacked(bullet(Bullet::Hand_Gun_Bullet, 100));
        EXPECT_EQ(1000 - zombie->m_nHP, c.damage) << c.combo;
        EXPECT_EQ(field()->m_nComboCount, c.combo + 1);
        zombie->removeFromParent();
    }
}

TEST_F(MonsterHitTest, ABlackHoleThatMissesTheHeartDealsNothingButStillPulls) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    const int hp = zombie->m_nHP;
    field()->m_nComboCount = 3;
    // The hole is 100 wide and stands 200 to the right of the monster, so it does not cover the
    // heart. Hit points, combo and numbers stay as they were, while the pull of 30 brings the
    // monster from 500 to 530.
    TestBullet* hole = bullet(Bullet::Black_Hole_Bullet, 50, 700.f, 160.f);
    hole->setContentSize({100.f, 100.f});
    hole->m_nHitBackDistance = 30;
    zombie->beAttacked(hole);
    EXPECT_EQ(zombie->m_nHP, hp);
    EXPECT_EQ(field()->m_nComboCount, 3);
    EXPECT_EQ(damageNumbers(zombie), 0u);
    step(0.25f);
    EXPECT_NEAR(zombie->getPositionX(), 530.f, 0.01f);
    // Within its reach of the heart it deals its damage.
    hole->setPosition(zombie->getPositionX() + 50.f, 160.f);
    zombie->beAttacked(hole);
    EXPECT_EQ(zombie->m_nHP, hp - 50);
    EXPECT_EQ(field()->m_nComboCount, 4);
}

TEST_F(MonsterHitTest, TheBlackHolesPullIsHeldToItsReachAndHalfOfItUpward) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    const engine::Point heart = BattleLayer::getMonsterHeartPosition(zombie);
    struct Case {
        engine::Point hole;
        int direction;
        engine::Vec2 pull;
    };
    // The pull aims 50 ahead of the hero's facing. In the third row the hole is 40 left of the
    // heart, so x is -40 + 50 = 10; the fourth mirrors it to 40 - 50 = -10. In the first two rows
    // the distance is far over the limit, so x is held to 31 and y to 31 / 2, which is 15 in whole
    // numbers.
    const Case cases[] = {
        {{heart.x + 500.f, heart.y + 500.f}, 1, {31.f, 15.f}},
        {{heart.x - 500.f, heart.y - 500.f}, 0, {-31.f, -15.f}},
        {{heart.x - 40.f, heart.y + 5.f}, 1, {10.f, 5.f}}, // 50 ahead of a hero facing right
        {{heart.x + 40.f, heart.y + 5.f}, 0, {-10.f, 5.f}},
    };
    for (const Case& c : cases) {
        hero()->turnAround({c.direction == 1 ? 1.f : -1.f, 0.f});
        TestBullet* hole = bullet(Bullet::Black_Hole_Bullet, 0, c.hole.x, c.hole.y);
        hole->m_nHitBackDistance = 31;
        // The call returns the pull without applying it. The test relies on that: `heart` is
        // measured once, and a monster that moved would make the later rows wrong.
        EXPECT_EQ(zombie->getBlackHoleRepelDistance(hole), c.pull) << c.hole.x;
    }
}

TEST_F(MonsterHitTest, KnockBacksByBulletKindJewelAndState) {
    struct Case {
        const char* name;
        Type type;
        int distance;
        float velocity;
        bool enraged, frozen;
        float dx;
    };
    // A gun bullet with distance 30 pushes 30 x 2 / 3 = 20, and a negative velocity turns that
    // into -20. Machine gun and anti-tank bullets push their full distance. Rage stops the gun
    // bullet but not the anti-tank one, and the frozen monster stays where it is.
    const Case cases[] = {
        {"gun bullets knock two thirds", Bullet::Hand_Gun_Bullet, 30, 1.f, false, false, 20.f},
        {"backwards", Bullet::Shot_Gun_Bullet, 30, -1.f, false, false, -20.f},
        {"skill bullets the whole way", Bullet::Machine_Gun_Bullet, 5, 1.f, false, false, 5.f},
        {"an enraged monster stands", Bullet::Hand_Gun_Bullet, 30, 1.f, true, false, 0.f},
        {"but not against the anti-tank", Bullet::Anti_Tank_Bullet, 100, 1.f, true, false, 100.f},
        {"a frozen monster stands", Bullet::Machine_Gun_Bullet, 5, 1.f, false, true, 0.f},
    };
    for (const Case& c : cases) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
        zombie->m_nHP = 100000;
        zombie->m_bEnraged = c.enraged;
        if (c.frozen) zombie->setState(Monster::STATE_FROZEN);
        TestBullet* b = bullet(c.type, 1);
        b->m_nHitBackDistance = c.distance;
        b->m_flyVector.x = c.velocity * 400.f;
        zombie->beAttacked(b);
        // The push is a movement over time, not a jump, so the position is read only once it has
        // had time to finish.
        step(0.12f);
        EXPECT_NEAR(zombie->getPositionX() - 500.f, c.dx, 0.01f) << c.name;
        zombie->removeFromParent();
    }
}

TEST_F(MonsterHitTest, TheHitBackJewelPushesFurtherAndLessSoForTheSkillGun) {
    Jewel* jewel = Jewel::CreateJewel(Jewel::Jewel_HitBack, Jewel::Jewel_Level_4);
    ASSERT_NE(jewel, nullptr);
    hero()->m_ptrWeapon->inlayJewel(jewel);
    // With an effect of 30, for example, a push of 30 becomes 30 x 1.3 x 1.1 = 42.9 when the last
    // argument is false and 30 x 1.3 = 39 when it is true. The test reads the effect from the
    // jewel, so a change to the catalogue does not break it.
    const float e = static_cast<float>(jewel->getJewelEffect());
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    zombie->knockBack(30.f, 0.f, false);
    step(0.12f);
    EXPECT_NEAR(zombie->getPositionX() - 500.f, 30.f * (1.f + e / 100.f) * (1.f + e / 300.f), 0.01f);
    zombie->setPosition(500.f, 150.f);
    zombie->knockBack(30.f, 0.f, true);
    step(0.12f);
    EXPECT_NEAR(zombie->getPositionX() - 500.f, 30.f * (1.f + e / 100.f), 0.01f);
    // A push with a vertical part ignores the jewel and takes 0.2 s.
    zombie->setPosition(500.f, 150.f);
    zombie->knockBack(30.f, 10.f, false);
    step(0.12f);
    EXPECT_LT(zombie->getPositionX() - 500.f, 29.f);
    step(0.1f);
    // Exactly 30 and 10 were added: neither jewel factor was used, although the jewel is still in
    // the weapon.
    EXPECT_EQ(zombie->getPosition(), engine::Vec2(530.f, 160.f));
}

TEST_F(MonsterHitTest, TheSkullJewelHealsTheLivingHero) {
    useScriptedRandom();
    Jewel* jewel = Jewel::CreateJewel(Jewel::Jewel_Skull, Jewel::Jewel_Level_4);
    ASSERT_NE(jewel, nullptr);
    hero()->m_ptrWeapon->inlayJewel(jewel);
    hero()->m_nMaxHP = 250;
    struct Case {
        Type type;
        int hp, healed;
    };
    // The heal of 3.5 is cut to 3, giving 103. The rocket heals 7, which is twice 3.5 and not
    // twice 3, so the cut comes after the doubling. From 249 the heal stops at the maximum of 250.
    const Case cases[] = {
        {Bullet::Hand_Gun_Bullet, 100, 103}, // 250 x 0.01 + 1 = 3.5
        {Bullet::Rocket_Launcher_Bullet, 100, 107},
        {Bullet::Hand_Gun_Bullet, 249, 250},
        {Bullet::Hand_Gun_Bullet, 0, 0}, // the dead stay dead
    };
    for (const Case& c : cases) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
        hero()->m_nHP = c.hp;
        game().scripted().clear();
        zombie->beAttacked(bullet(c.type, 1));
        EXPECT_EQ(hero()->m_nHP, c.healed) << c.hp;
        zombie->removeFromParent();
    }
    // A roll at the jewel's effect or above heals nothing.
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    hero()->m_nHP = 100;
    game().scripted().clear();
    // The critical roll draws first and uses up the 100; the heal then draws the jewel's effect
    // itself. Only a roll below the effect heals, so this one must not. Swapping the two values
    // would test something else.
    script({100, jewel->getJewelEffect()});
    zombie->beAttacked(bullet(Bullet::Hand_Gun_Bullet, 1));
    EXPECT_EQ(hero()->m_nHP, 100);
}

TEST_F(MonsterHitTest, DamageNumbersAreLimitedPerWindowExceptForBosses) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    Monster* boss = spawn(Monster::MONSTER_ZOMBIE, {700.f, 150.f}, true);
    // The count is static and shared by the monsters. Starting from 14, the first number brings it
    // to 15 and the second is dropped. The boss still gets its number with the count at the limit.
    Monster::s_nShowingDmgNum = 14;
    zombie->showDamageNumber(false, 10);
    EXPECT_EQ(damageNumbers(zombie), 1u);
    EXPECT_EQ(Monster::s_nShowingDmgNum, 15);
    zombie->showDamageNumber(false, 10);
    EXPECT_EQ(damageNumbers(zombie), 1u);
    boss->showDamageNumber(true, 10);
    EXPECT_EQ(damageNumbers(boss), 1u);
    // Nothing for a hit that dealt nothing.
    Monster::s_nShowingDmgNum = 0;
    zombie->showDamageNumber(false, 0);
    EXPECT_EQ(damageNumbers(zombie), 1u);
}

TEST_F(MonsterHitTest, AMonstersNumbersWaitATenthOfASecondEach) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    for (int i = 0; i < 3; ++i)
        zombie->showDamageNumber(false, 10 + i);
    // All three labels are made and counted at once. What is spread out is when they become
    // visible, so this check needs no step.
    EXPECT_EQ(zombie->m_nDamageNumbersShowing, 3);
    // Unlike damageNumbers, this leaves out labels that are still waiting, so the two together
    // tell a queued number from a missing one.
    auto shown = [&] {
        int count = 0;
        for (engine::Node* child : zombie->getChildren())
            if (dynamic_cast<engine::DigitLabel*>(child) && child->isVisible()) ++count;
        return count;
    };
    frames(1);
    EXPECT_EQ(shown(), 1);
    step(0.1f);
    EXPECT_EQ(shown(), 2);
    step(0.1f);
    EXPECT_EQ(shown(), 3);
    step(0.15f);
    // The count returns to 0 while labels may still be on screen: it follows the queue, not the
    // labels. The third number appears after about 0.2 s and lasts 0.4 s, so the last check, about
    // 0.65 s in, finds none.
    EXPECT_EQ(zombie->m_nDamageNumbersShowing, 0);
    // A normal number rises and is gone after 0.4 s.
    step(0.3f);
    EXPECT_EQ(damageNumbers(zombie), 0u);
}

TEST_F(MonsterHitTest, TheFlashIsRedBlueForIceAndPinkOnTheIceDragon) {
    struct Case {
        Kind kind;
        Type type;
        engine::Color3B flash, after;
    };
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, Bullet::Hand_Gun_Bullet, {255, 0, 0}, WHITE},
        {Monster::MONSTER_ZOMBIE, Bullet::Machine_Gun_Bullet, {255, 0, 0}, WHITE},
        {Monster::MONSTER_ICE_DRAGON, Bullet::Hand_Gun_Bullet, {255, 160, 255}, Monster::COLOR_ICE},
        {Monster::MONSTER_ICE_DRAGON, Bullet::Ice_Gun_Bullet, {0, 0, 255}, Monster::COLOR_ICE},
    };
    for (const Case& c : cases) {
        Monster* monster = spawn(c.kind, {500.f, 150.f});
        monster->m_nHP = 100000;
        // The flash is called directly. Sent through beAttacked, the ice bullet would also start a
        // freeze, whose colour would get in the way of the one checked here.
        monster->turnRedOrBlue(bullet(c.type, 1));
        EXPECT_EQ(monster->getSprite()->getColor(), c.flash) << c.kind;
        // The flash has ended by now. The monster must return to its own colour, which for the ice
        // dragon is its tint and not white.
        step(0.11f);
        EXPECT_EQ(monster->getSprite()->getColor(), c.after) << c.kind;
        monster->removeFromParent();
    }
}

TEST_F(MonsterHitTest, TheFreezeEndsAndRestoresTheColourAndTheIceDragonKeepsItsTint) {
    struct Case {
        Kind kind;
        engine::Color3B frozen, after;
    };
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, Monster::COLOR_FROZEN, WHITE},
        {Monster::MONSTER_ICE_DRAGON, Monster::COLOR_ICE, Monster::COLOR_ICE},
    };
    for (const Case& c : cases) {
        Monster* monster = spawn(c.kind, {500.f, 150.f});
        monster->m_nHP = 100000;
        monster->beAttacked(bullet(Bullet::Ice_Gun_Bullet, 1));
        // Without a skill weapon the freeze lasts the base 3 s; it starts 0.1 s after the hit.
        EXPECT_FLOAT_EQ(monster->m_fFreezeTime, 3.f);
        step(0.12f);
        EXPECT_EQ(monster->getState(), Monster::STATE_FROZEN) << c.kind;
        EXPECT_EQ(monster->getSprite()->getColor(), c.frozen) << c.kind;
        ASSERT_NE(monster->getIceSprite(), nullptr);
        EXPECT_TRUE(monster->getIceSprite()->isVisible());
        // The freeze runs from 0.1 s to 3.1 s after the hit. The steps add up to 3.02 s here, when
        // it must still hold, and to 3.12 s after the next one, when it must be over. Changing one
        // step means checking both sums.
        step(2.9f);
        EXPECT_EQ(monster->getState(), Monster::STATE_FROZEN) << c.kind;
        step(0.1f);
        EXPECT_EQ(monster->getState(), Monster::STATE_READY) << c.kind;
        EXPECT_EQ(monster->getSprite()->getColor(), c.after) << c.kind;
        EXPECT_EQ(monster->getIceSprite(), nullptr);
        monster->removeFromParent();
    }
}

TEST_F(MonsterHitTest, TheFreezeSpreadsToNeighboursNearEnough) {
    // The reach is 200 across and 100 up or down, with both limits included. The monster at (700,
    // 250) sits exactly on both and freezes; the one at x = 701 and the one at y = 251 are each
    // one unit too far.
    Monster* hit = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    Monster* near = spawn(Monster::MONSTER_GOBLIN, {700.f, 250.f});
    Monster* far = spawn(Monster::MONSTER_GOBLIN, {701.f, 150.f});
    Monster* high = spawn(Monster::MONSTER_GOBLIN, {500.f, 251.f});
    for (Monster* m : {hit, near, far, high})
        m->m_nHP = 100000;
    // No bullet sets the time here, so the test does. The neighbour must take over this 4 s, which
    // differs from the base time of 3 s and so cannot be mistaken for it.
    hit->m_fFreezeTime = 4.f;
    hit->startFreeze(true);
    EXPECT_EQ(hit->getState(), Monster::STATE_FROZEN);
    EXPECT_EQ(near->getState(), Monster::STATE_FROZEN);
    EXPECT_FLOAT_EQ(near->m_fFreezeTime, 4.f);
    EXPECT_NE(far->getState(), Monster::STATE_FROZEN);
    EXPECT_NE(high->getState(), Monster::STATE_FROZEN);
}

TEST_F(MonsterHitTest, AMonsterTheIceBulletKillsPaysOnceAndItsFreezeStillSpreads) {
    Monster* killed = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    Monster* neighbour = spawn(Monster::MONSTER_ZOMBIE, {600.f, 150.f});
    neighbour->m_nHP = 100000;
    killed->m_nHP = 10;
    const int coins = player().Coin();
    // The bullet kills at once, 10 - 50 being held at 0, but its freeze starts 0.1 s later. By
    // then the monster must stay dying and get no ice, while the neighbour 100 away still freezes.
    killed->beAttacked(bullet(Bullet::Ice_Gun_Bullet, 50));
    EXPECT_EQ(killed->getState(), Monster::STATE_DYING);
    step(0.12f);
    EXPECT_EQ(killed->getState(), Monster::STATE_DYING);
    EXPECT_EQ(killed->getIceSprite(), nullptr);
    EXPECT_EQ(neighbour->getState(), Monster::STATE_FROZEN);
    EXPECT_EQ(player().Coin() - coins, killed->getKillCoin());
    EXPECT_EQ(BattleLayer::m_nMonsterKilled, 1);
    // The second look comes after the death has run its course. Coins, kill count and log line
    // must not have grown when the state went from dying to dead, or the kill would be paid twice.
    step(2.f);
    EXPECT_EQ(killed->getState(), Monster::STATE_DEAD);
    EXPECT_EQ(player().Coin() - coins, killed->getKillCoin());
    EXPECT_EQ(BattleLayer::m_nMonsterKilled, 1);
    EXPECT_EQ(logged("monster_reward"), 1u);
}

TEST_F(MonsterHitTest, ARocketsExplosionHitsTheMonsterItHitDirectlyOnceMore) {
    // startBattle loads the sheets for monsters and battle effects; this test makes a real rocket
    // and adds the weapons' sheet itself.
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("Weapon/Weapon.plist");
    Weapon* launcher = player().m_vWeapons[20];
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    zombie->m_nHP = 100000;
    Bullet* rocket = Bullet::create(Bullet::Rocket_Launcher_Bullet, launcher, nullptr);
    ASSERT_NE(rocket, nullptr);
    // Its flight is stopped so that it stays on the monster's heart, where the collision check of
    // a single frame must find it.
    rocket->stopAllActions();
    rocket->setPosition(BattleLayer::getMonsterHeartPosition(zombie));
    // The damage is read now because the rocket is gone after its burst and must not be touched
    // then.
    const int direct = rocket->m_nDamage;
    layer()->checkBulletsAttackMonsters(Harness::FRAME);
    EXPECT_EQ(100000 - zombie->m_nHP, direct);
    // The rocket is gone with its burst; the burst has hit the monster once more.
    step(0.2f);
    EXPECT_EQ(100000 - zombie->m_nHP, direct + launcher->getExplodeDamage());
    EXPECT_EQ(logged("monster_hit monster=" + std::to_string(zombie->getId()) + " bullet=2"), 2u);
}

TEST_F(MonsterHitTest, AKnockUpThrowsTheMonsterUpAndItLandsBackOnItsFeet) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    zombie->m_nHP = 100000;
    TestBullet* atom = bullet(Bullet::Atom_Bomb_Bullet, 1, 400.f);
    atom->m_bFloatUp = true;
    zombie->beAttacked(atom);
    EXPECT_EQ(zombie->getState(), Monster::STATE_FLOATING);
    // Pushed away from the bullet, facing it.
    EXPECT_FALSE(zombie->m_bFacingRight);
    // The height belongs to the sprite and the push to the monster's node. That is why the rise is
    // read from the sprite, which must end at (0, 0), while the node travels from 500 to 740: 160
    // in the first part and 80 in the second.
    step(0.31f);
    EXPECT_NEAR(zombie->getSprite()->getPositionY(), 200.f, 6.f);
    step(0.4f);
    EXPECT_EQ(zombie->getState(), Monster::STATE_LANDING);
    step(0.5f);
    EXPECT_EQ(zombie->getState(), Monster::STATE_READY);
    EXPECT_NEAR(zombie->getPositionX(), 740.f, 0.5f); // 2/3 and then 1/3 of 240
    EXPECT_EQ(zombie->getSprite()->getPosition(), engine::Vec2(0.f, 0.f));
    EXPECT_EQ(harness().audio().playCount("Audio/battle/monster_landing.ogg"), 1u);
}

TEST_F(MonsterHitTest, AJuggledMonsterRisesLessUnlessItIsTheBBQTarget) {
    for (bool bbq : {false, true}) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
        zombie->m_nHP = 100000;
        layer()->m_ptrBBQTarget = bbq ? zombie : nullptr;
        zombie->floating(1.f, false, false);
        frames(2);
        // The monster is already in the air when this hit lands, so it is thrown up again. An
        // ordinary monster then reaches about 70, the BBQ target the full 200.
        zombie->beAttacked(bullet(Bullet::Machine_Gun_Bullet, 1));
        EXPECT_EQ(zombie->getState(), Monster::STATE_FLOATING);
        float top = 0.f;
        for (int i = 0; i < 30; ++i) {
            frames(1);
            // The peak lies somewhere inside the 30 frames, so each frame is sampled and the
            // highest value kept.
            top = std::max(top, zombie->getSprite()->getPositionY());
        }
        EXPECT_NEAR(top, bbq ? 200.f : 70.f, 1.f) << bbq;
        zombie->removeFromParent();
    }
}

TEST_F(MonsterHitTest, DragonsNeverFloat) {
    Monster* dragon = spawn(Monster::MONSTER_DRAGON, {500.f, 150.f});
    dragon->m_nHP = 100000;
    TestBullet* atom = bullet(Bullet::Atom_Bomb_Bullet, 1, 400.f);
    atom->m_bFloatUp = true;
    dragon->beAttacked(atom);
    EXPECT_NE(dragon->getState(), Monster::STATE_FLOATING);
    // A floating dragon (only a test puts one there) is not juggled by the skill gun either.
    dragon->setState(Monster::STATE_FLOATING);
    // The dragon now stands 80 in front of a hero who faces right, well within the gun's reach.
    // The smash must count as a hit, but end in the hurt state instead of a new float.
    dragon->setPosition(380.f, 150.f);
    hero()->turnAround({1.f, 0.f});
    EXPECT_TRUE(dragon->beSmashedBySkillGun());
    EXPECT_EQ(dragon->getState(), Monster::STATE_HURT);
}

TEST_F(MonsterHitTest, AMonsterThatDiesInTheAirDiesOnLanding) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    zombie->m_nHP = 10;
    TestBullet* atom = bullet(Bullet::Atom_Bomb_Bullet, 50, 400.f);
    atom->m_bFloatUp = true;
    zombie->beAttacked(atom);
    EXPECT_EQ(zombie->m_nHP, 0);
    // With no hit points left the monster still finishes its flight. Dying and the kill count
    // follow once it has landed, so code that looks for dead monsters cannot go by hit points
    // alone.
    EXPECT_EQ(zombie->getState(), Monster::STATE_FLOATING);
    step(1.f);
    EXPECT_EQ(zombie->getState(), Monster::STATE_DYING);
    EXPECT_EQ(BattleLayer::m_nMonsterKilled, 1);
}

TEST_F(MonsterHitTest, TheSkillGunSmashesWhatStandsInFrontWithinReach) {
    struct Case {
        engine::Vec2 at;
        int direction;
        bool hit;
        float push;
    };
    // d is the hero's position minus the monster's. Facing right the push is d.x + 150 but at
    // least 100: -150 + 150 = 0 becomes 100, and 20 + 150 = 170 stays. Facing left it is d.x - 150
    // but at least 100 to the left: -30 - 150 = -180. The gun also reaches up to 50 behind the
    // hero.
    const Case cases[] = {
        {{450.f, 150.f}, 1, true, 100.f},  // d.x = -150: pushed at least 100
        {{350.f, 150.f}, 1, true, 100.f},  // d.x = -50
        {{280.f, 150.f}, 1, true, 170.f},  // d.x = 20: 20 + 150
        {{330.f, 150.f}, 0, true, -180.f}, // facing left, d.x = -30: -30 - 150
        {{250.f, 150.f}, 0, true, -100.f}, // d.x = 50
        {{249.f, 150.f}, 1, false, 0.f},   // behind a hero facing right, more than 50 away
        {{501.f, 150.f}, 1, false, 0.f},   // beyond 200
        {{400.f, 99.f}, 1, false, 0.f},    // the hero more than 50 above it
        {{400.f, 281.f}, 1, false, 0.f},   // more than 130 below it
        {{400.f, 280.f}, 1, true, 100.f},
    };
    for (const Case& c : cases) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, c.at);
        zombie->m_nHP = 100000;
        hero()->turnAround({c.direction == 1 ? 1.f : -1.f, 0.f});
        EXPECT_EQ(zombie->beSmashedBySkillGun(), c.hit) << c.at.x << "," << c.at.y;
        // The misses are stepped as well, so that a push of 0 shows they really stayed in place.
        step(0.12f);
        EXPECT_NEAR(zombie->getPositionX() - c.at.x, c.push, 0.5f) << c.at.x << "," << c.at.y;
        if (c.hit) {
            EXPECT_EQ(zombie->getState(), Monster::STATE_HURT);
        }
        zombie->removeFromParent();
    }
}

TEST_F(MonsterHitTest, RapidFireRestartsTheHurtOnlyEveryOtherHitButNeverLeavesAMonsterStuck) {
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {500.f, 150.f});
    zombie->m_nHP = 100000;
    const std::string hurt = "monster_state monster=" + std::to_string(zombie->getId()) + " state=hurt";
    // Each hit may provoke the monster, and a provoked one takes no hurt at all.
    auto hit = [&](Type type) {
        zombie->m_bEnraged = false;
        zombie->beAttacked(bullet(type, 1));
    };
    // Rapid-fire bullets of both kinds share one static count. The first hit plays the hurt, the
    // second leaves it running and the third plays it again.
    hit(Bullet::Machine_Gun_Bullet);
    EXPECT_EQ(logged(hurt), 1u);
    hit(Bullet::Machine_Gun_Bullet);
    EXPECT_EQ(logged(hurt), 1u); // the running hurt animation carries on
    hit(Bullet::Flame_Gun_Bullet);
    EXPECT_EQ(logged(hurt), 2u);
    // An odd hit on a monster with nothing running would leave it hurt for good: it plays.
    step(1.f);
    zombie->stopActions();
    zombie->m_bEnraged = false;
    zombie->ready();
    // The count must be odd here, or the next hit would play the hurt in its normal turn and prove
    // nothing about a monster with no action running.
    ASSERT_EQ(Monster::s_nRapidFireHits % 2, 1);
    hit(Bullet::Machine_Gun_Bullet);
    EXPECT_EQ(logged(hurt), 3u);
    zombie->m_bEnraged = false;
    step(1.f);
    EXPECT_EQ(zombie->getState(), Monster::STATE_READY);
}

TEST_F(MonsterHitTest, AHitOnAnAttackerTakesItOffTheListAndClearsAPendingLaser) {
    Monster* laser = spawn(Monster::MONSTER_LASER, {600.f, 150.f});
    laser->m_nHP = 100000;
    // The monster is at 600 and the hero at 300, so it has to face left to have him in front when
    // it prepares its attack.
    laser->m_bFacingRight = false;
    laser->attackOrPrepare();
    EXPECT_EQ(laser->m_nLaserCharge, Monster::LASER_CHARGING);
    laser->beAttacked(bullet(Bullet::Hand_Gun_Bullet, 1));
    EXPECT_EQ(laser->m_nLaserCharge, 0);
    EXPECT_EQ(laser->getState(), Monster::STATE_HURT);
    EXPECT_FALSE(layer()->isAttacker(laser));
    // The log writes the bullet's type as a number, 0 for the hand gun and 2 for the rocket above.
    // Reordering that enum would break both searches.
    EXPECT_NE(battleLog().find("monster_hit monster=" + std::to_string(laser->getId()) +
                               " bullet=0 damage=1 critical=0"),
              std::string::npos)
        << battleLog();
}

} // namespace
} // namespace gravok::test
