/*
 * Puts single monsters on a real battle field and compares their state, position, hit points,
 * coins and log lines with fixed numbers. A typical test starts a battle, places the hero, spawns
 * a monster, sets the fields that matter by hand, calls one monster method and lets game time pass
 * with step before it looks at the result. The battle has to come first, because the layer, the
 * hero and the loaded pictures belong to it. Tests built on a table of cases use a new monster for
 * each row, so nothing carries over from the row before. Coins and the kill count live outside the
 * monster and are therefore compared as differences.
 */
#include "MonsterFixture.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "catalogue/Achievement.h"
#include "core/Player.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/director/Director.h"
#include "engine/node/SpriteBatch.h"
#include "engine/resource/Files.h"
#include "engine/resource/SpriteFrameCache.h"

#include <string>

namespace gravok::test {
namespace {

using Kind = Monster::MonsterType;

// Adds nothing to the fixture and only gives these tests their own suite name. GoogleTest builds a
// new fixture object for each test, so members set in one test are not seen by the next.
class MonsterBehaviourTest : public MonsterFixture {};

TEST_F(MonsterBehaviourTest, ABossHasSixTimesTheHitPointsABiggerBodyAndItsOwnRadarDot) {
    // The hit points depend on the stage, so 529 holds for a goblin at the 10 passed here and has
    // to be worked out again if that number changes.
    startBattle(10);
    Monster* normal = spawn(Monster::MONSTER_GOBLIN, {600.f, 100.f});
    Monster* boss = spawn(Monster::MONSTER_GOBLIN, {700.f, 100.f}, true);
    EXPECT_EQ(normal->m_nHP, 529);
    EXPECT_EQ(boss->m_nHP, 6 * 529);
    EXPECT_EQ(boss->m_nMaxHP, boss->m_nHP);
    EXPECT_FLOAT_EQ(boss->getScale(), 1.2f);
    EXPECT_FLOAT_EQ(boss->getRadarPoint()->getScale(), 0.8f);
    // Checked before any time has passed: a new monster faces left and is READY, which is why
    // later tests set m_bFacingRight themselves when they need the other side.
    EXPECT_FALSE(normal->m_bFacingRight);
    EXPECT_EQ(normal->getState(), Monster::STATE_READY);
    // The bar and the shadow live in the layer's batches, drawn above and below every monster.
    EXPECT_EQ(normal->getLifeBar()->getParent(), layer()->getLifeBarLayer());
    EXPECT_EQ(normal->getShadow()->getParent(), layer()->getShadowLayer());
    EXPECT_FLOAT_EQ(normal->getShadow()->getScale(), 1.2f * normal->m_fShadowScale);
    // A boss wears its badge on the bar; its bar sits higher over its bigger body.
    EXPECT_EQ(boss->getLifeBar()->getChildrenCount(), 2u);
    EXPECT_EQ(normal->getLifeBar()->getChildrenCount(), 1u);
    EXPECT_GT(boss->m_lifeBarOffset.y, normal->m_lifeBarOffset.y);
    // The log shows the kind as its number and the hit points after the boss factor, 6 * 529 =
    // 3174. The boss's own id is in the searched text, so the normal goblin's line cannot satisfy
    // it.
    EXPECT_NE(battleLog().find("monster_spawned monster=" + std::to_string(boss->getId()) +
                               " kind=1 boss=1 hp=3174"),
              std::string::npos)
        << battleLog();
}

// Every picture, sound and armature the monsters name by hand (the kind tables are checked by the
// catalogue's tests) is in the pack the battle loads.
TEST_F(MonsterBehaviourTest, EveryFrameSoundAndArmatureTheMonstersNameIsInThePack) {
    startBattle();
    auto& frames = engine::SpriteFrameCache::getInstance();
    // A count of 0 marks a complete frame name that is looked up as it stands. Any other count
    // stands for a numbered series starting at 1, so {"ice_ball_%d.png", 3} covers ice_ball_1.png
    // to ice_ball_3.png.
    struct Pattern {
        const char* pattern;
        int count;
    };
    const Pattern patterns[] = {
        {"gebulin_qiu.png", 0},
        {"xixuegui-d-000%d.png", 4},
        {"duyao_faqiu000%d.png", 4},
        {"duyao_guang10004000%d.png", 4},
        {"dragon_ball_%d.png", 3},
        {"ice_ball_%d.png", 3},
        {"heilong_zuihuoyan000%d.png", 8},
        {"ice_mouth_%d.png", 8},
        {"monster_jn_%d.png", 12},
        {Monster::DUST_PATTERN, 4},
        {Monster::ICE_BREAK_PATTERN, 3},
        {Monster::ICE_BLOCK_FRAME, 0},
        {Monster::CRITICAL_FRAME, 0},
        {Monster::RADAR_MONSTER_FRAME, 0},
        {Monster::BOSS_ICON_FRAME, 0},
        {Monster::LIFE_BAR_FRAME, 0},
        {Monster::LIFE_FILL_FRAME, 0},
        {Monster::SHADOW_FRAME, 0},
    };
    for (const Pattern& p : patterns) {
        if (p.count == 0) {
            EXPECT_NE(frames.getSpriteFrameByName(p.pattern), nullptr) << p.pattern;
            continue;
        }
        // Frame numbers start at 1 and include the count itself; a series counted from 0 would ask
        // for a picture the table does not mean.
        for (int i = 1; i <= p.count; ++i) {
            const std::string name = Monster::frameName(p.pattern, i);
            EXPECT_NE(frames.getSpriteFrameByName(name), nullptr) << name;
        }
    }
    // The minus sign of the damage numbers comes with the dashboard's sheet.
    frames.addSpriteFramesWithFile("BattleField_UIBottom_1/BattleField_UIBottom0.plist");
    // Must stay after the sheet has been added, as the lookup reads the cache and does not load
    // anything for a missing name.
    EXPECT_NE(frames.getSpriteFrameByName(Monster::DAMAGE_MINUS_FRAME), nullptr);
    // The loop only asks whether each file exists, so the file with the damage digits can share it
    // with the sounds.
    for (const char* sound :
         {"Audio/battle/lazer_warning.ogg", "Audio/battle/magic_ball.ogg", "Audio/battle/dragon_breath.ogg",
          "Audio/battle/bomb.ogg", "Audio/battle/ball_explode.ogg", "Audio/battle/dragon_explode.ogg",
          "Audio/hero/lasergun.ogg", "Audio/battle/monster_landing.ogg", "Audio/battle/ice.ogg",
          "Audio/battle/ice_break.ogg", Monster::DAMAGE_DIGITS})
        EXPECT_TRUE(engine::Files::getInstance().isFileExist(sound)) << sound;
    auto claw = engine::ArmatureCache::getInstance().getArmatureData(Monster::DEMON_CLAW_ARMATURE);
    // An ASSERT, because the next check reads through the pointer and would crash on null; the
    // picture and file checks above can go on after a failure.
    ASSERT_NE(claw, nullptr);
    EXPECT_FALSE(claw->movements.empty());
}

// The limits work on signed values, so a large positive step is cut while a negative one passes in
// full: the zombie's x of 1000 becomes 40, but -1000 stays -1000. Callers that walk left or down
// have to keep their steps within the speed themselves.
TEST_F(MonsterBehaviourTest, AWalkHoldsOnlyTheUpperBoundsAndEndsReady) {
    startBattle();
    struct Case {
        Kind kind;
        engine::Vec2 step, moved;
        float seconds;
        bool facingRight;
    };
    // The seconds are frames times frame length: 12 * 0.05 = 0.6 for the zombie, 8 * 0.07 = 0.56
    // for the vampire and 10 * 0.07 = 0.7 for the demon.
    const Case cases[] = {
        // 12 frames of 50 ms; x held to the speed, y to 45, nothing below.
        {Monster::MONSTER_ZOMBIE, {1000.f, -100.f}, {40.f, -100.f}, 0.6f, true},
        {Monster::MONSTER_ZOMBIE, {-1000.f, 100.f}, {-1000.f, 45.f}, 0.6f, false},
        // The vampire and the demon walk at 70 ms a frame.
        {Monster::MONSTER_VAMPIRE, {30.f, 0.f}, {30.f, 0.f}, 0.56f, true},
        {Monster::MONSTER_DEMON, {500.f, 10.f}, {120.f, 10.f}, 0.7f, true},
    };
    for (const Case& c : cases) {
        Monster* monster = spawn(c.kind, {1000.f, 150.f});
        monster->walk(c.step);
        EXPECT_EQ(monster->getState(), Monster::STATE_WALK);
        EXPECT_EQ(monster->m_bFacingRight, c.facingRight);
        // The pictures are drawn facing right, so the sprite is mirrored exactly when the monster
        // faces left.
        EXPECT_EQ(monster->getSprite()->isFlippedX(), !c.facingRight);
        // Stops 0.05 s short of the end to show that the walk is still running, then steps over
        // it. For the zombie that is WALK at 0.55 s and READY at 0.6 s.
        step(c.seconds - 0.05f);
        EXPECT_EQ(monster->getState(), Monster::STATE_WALK) << c.kind;
        step(0.05f);
        EXPECT_EQ(monster->getState(), Monster::STATE_READY) << c.kind;
        EXPECT_NEAR(monster->getPositionX(), 1000.f + c.moved.x, 0.01f) << c.kind;
        EXPECT_NEAR(monster->getPositionY(), 150.f + c.moved.y, 0.01f) << c.kind;
        monster->removeFromParent();
    }
}

TEST_F(MonsterBehaviourTest, AStraightStepFacesTheHero) {
    startBattle();
    hero()->setPosition(300.f, 150.f);
    Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {900.f, 150.f});
    // Turned away from the hero on purpose. A step with x = 0 gives no direction of its own, so
    // walk has to take the side from the hero, who stands to the left at 300.
    monster->m_bFacingRight = true;
    monster->walk({0.f, 20.f});
    EXPECT_FALSE(monster->m_bFacingRight);
    // Mirroring keeps the feet where they stood: the foot anchor flips with the picture.
    const engine::Size size = monster->getSprite()->getContentSize();
    // In the mirrored picture the feet are measured from the right edge, hence 1 - anchor x. The
    // result has to be 51 px whichever way the monster looks, or it would jump sideways on
    // turning.
    EXPECT_NEAR((1.f - monster->getSprite()->getAnchorPoint().x) * size.width, 51.f, 0.01f);
}

TEST_F(MonsterBehaviourTest, WalkingInCrossesTheMiddleBandTheWayTheMonsterFaces) {
    startBattle();
    // The band is centred on 1023, half of the field's 2046. At x = 400 the distance is 623, so
    // the monster keeps its heading even though it leads away from the middle; at 341 it is 682
    // and the monster turns round. The 40 px is one zombie step.
    struct Case {
        float x;
        bool facingRight;
        float dx;
    };
    const Case cases[] = {
        {-200.f, false, 40.f}, {2300.f, true, -40.f}, // outside the band: towards the middle
        {400.f, false, -40.f}, {1600.f, true, 40.f},  // inside: straight on
        {341.f, false, 40.f},                         // |341 - 1023| = 682 is outside the band
    };
    for (const Case& c : cases) {
        Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {c.x, 100.f});
        monster->m_bFacingRight = c.facingRight;
        monster->walkInAhead();
        step(0.6f);
        EXPECT_NEAR(monster->getPositionX(), c.x + c.dx, 0.01f) << c.x;
        monster->removeFromParent();
    }
}

TEST_F(MonsterBehaviourTest, ApproachingGoesAlongTheLongerAxisAndHalvesTheLastStep) {
    startBattle();
    hero()->setPosition(300.f, 150.f);
    // The larger of the two distances picks the axis. From (380, 10) the hero at (300, 150) is 80
    // away in x and 140 in y, so the zombie moves only in y.
    struct Case {
        Kind kind;
        engine::Vec2 at, moved;
    };
    // In the formula below, a speed of 40 gives 30, and a speed of 160, for example, gives (120 /
    // 200 + 1) * 30 = 48. The last row shows the order of the rules: 48 is more than the 45 left
    // and is halved to 24 before walk's own limit of 45 can act on it.
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, {800.f, 150.f}, {-40.f, 0.f}},
        // Vertical steps grow with the speed: (int)(((speed - 40) / 200 + 1) * 30).
        {Monster::MONSTER_ZOMBIE, {380.f, 10.f}, {0.f, 30.f}},
        {Monster::MONSTER_GHOST, {400.f, 10.f}, {0.f, 45.f}},  // 48, held to 45
        {Monster::MONSTER_GHOST, {300.f, 105.f}, {0.f, 24.f}}, // 48 halved: only 45 to go
    };
    for (const Case& c : cases) {
        Monster* monster = spawn(c.kind, c.at);
        monster->m_bFacingRight = c.at.x < 300.f;
        monster->walkToHero();
        // Longer than a single walk, so the distance is read after the monster has come to rest.
        step(1.f);
        EXPECT_NEAR(monster->getPositionX() - c.at.x, c.moved.x, 0.01f) << c.kind << " at " << c.at.x;
        EXPECT_NEAR(monster->getPositionY() - c.at.y, c.moved.y, 0.01f) << c.kind << " at " << c.at.x;
        monster->removeFromParent();
    }
}

TEST_F(MonsterBehaviourTest, ReachAndKeepAwayDistances) {
    startBattle();
    hero()->setPosition(300.f, 150.f);
    struct Case {
        Kind kind;
        engine::Vec2 at;
        bool facingRight, inRange, tooClose;
    };
    // The hero stands at (300, 150), and each limit is tried from both sides. Zombie reach ends at
    // 120 px in x, with 121 already out. The goblin counts as too close at 79 px of height but not
    // at 80. The zombie at (350, 191) is near too, yet isMageTooClose stays false for it.
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, {420.f, 150.f}, false, true, false}, // 120 = 60 + 60
        {Monster::MONSTER_ZOMBIE, {421.f, 150.f}, false, false, false},
        {Monster::MONSTER_ZOMBIE, {400.f, 150.f}, true, false, false},  // facing away
        {Monster::MONSTER_ZOMBIE, {350.f, 191.f}, false, false, false}, // 41 too high
        // The naga only casts down at a hero below it.
        {Monster::MONSTER_NAGA, {500.f, 150.f}, false, false, false},
        {Monster::MONSTER_NAGA, {500.f, 160.f}, false, true, false},
        {Monster::MONSTER_NAGA, {360.f, 170.f}, false, true, true},
        {Monster::MONSTER_GOBLIN, {350.f, 229.f}, false, false, true},
        {Monster::MONSTER_GOBLIN, {350.f, 230.f}, false, false, false},
    };
    for (const Case& c : cases) {
        Monster* monster = spawn(c.kind, c.at);
        monster->m_bFacingRight = c.facingRight;
        EXPECT_EQ(monster->isHeroInAttackRange(), c.inRange) << c.kind << " at " << c.at.x << "," << c.at.y;
        EXPECT_EQ(monster->isMageTooClose(), c.tooClose) << c.kind << " at " << c.at.x << "," << c.at.y;
        monster->removeFromParent();
    }
}

TEST_F(MonsterBehaviourTest, TheHeroFarAwayEndsTheEngagement) {
    startBattle();
    hero()->setPosition(300.f, 150.f);
    Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {599.f, 150.f});
    monster->m_bEngaged = true;
    // Called for its side effect, with the result dropped: measuring the distance also ends the
    // engagement once the hero is 300 px away. At 599 the gap is 299 and the flag survives; at 600
    // it is cleared.
    monster->getHeroDistance();
    EXPECT_TRUE(monster->m_bEngaged);
    monster->setPosition(600.f, 150.f);
    // The vector points from the monster to the hero, 300 - 600 = -300, so a negative x means the
    // hero is to the left.
    EXPECT_EQ(monster->getHeroDistance(), engine::Vec2(-300.f, 0.f));
    EXPECT_FALSE(monster->m_bEngaged);
    // Outside the battle layer there is no hero to measure.
    monster->removeFromParent();
    EXPECT_EQ(monster->getHeroDistance(), engine::Vec2(0.f, 0.f));
}

TEST_F(MonsterBehaviourTest, TheFieldsEdges) {
    startBattle();
    Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {0.f, 100.f});
    const float half = monster->getContentSize().width / 2.f;
    struct Case {
        float x;
        bool out, attackable;
    };
    // Both ends of the field, 0 and 2046, still count as inside. Hits stay possible beyond them
    // until less than 10 px of the half width reaches in: with a half width of 50, x = -40 can be
    // hit and x = -41 cannot.
    const Case cases[] = {
        {0.f, false, true},          {2046.f, false, true},        {-0.5f, true, true},
        {2046.5f, true, true},       {10.f - half, true, true},    {10.f - half - 1.f, true, false},
        {2036.f + half, true, true}, {2037.f + half, true, false},
    };
    for (const Case& c : cases) {
        monster->setPosition(c.x, 100.f);
        EXPECT_EQ(monster->outOfField(), c.out) << c.x;
        EXPECT_EQ(monster->canBeAttacked(), c.attackable) << c.x;
    }
    // Dying and dead monsters and spent ones (unless the BBQ holds them) take no hits.
    monster->setPosition(500.f, 100.f);
    // Zero hit points alone stop hits, even though the state has not changed yet. Naming the
    // monster as the BBQ target lifts that.
    monster->m_nHP = 0;
    EXPECT_FALSE(monster->canBeAttacked());
    layer()->m_ptrBBQTarget = monster;
    EXPECT_TRUE(monster->canBeAttacked());
    // The BBQ target is still set here, so this shows that DYING outranks it.
    monster->setState(Monster::STATE_DYING);
    EXPECT_FALSE(monster->canBeAttacked());
}

TEST_F(MonsterBehaviourTest, TheZOrderPutsLowerMonstersInFrontExceptWhileHurt) {
    startBattle();
    Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {500.f, 149.6f});
    // Calls update directly, so the z order is refreshed without running the rest of the game for
    // a frame.
    monster->update(Harness::FRAME);
    EXPECT_EQ(monster->getLocalZOrder(), 50); // (300 - 150) / 3
    monster->setPosition(500.f, 0.f);
    monster->update(Harness::FRAME);
    EXPECT_EQ(monster->getLocalZOrder(), 100);
    monster->setState(Monster::STATE_HURT);
    monster->setPosition(500.f, 300.f);
    monster->update(Harness::FRAME);
    // At y = 300 the formula would give (300 - 300) / 3 = 0. The old 100 stays because a hurt
    // monster keeps its place in the drawing order.
    EXPECT_EQ(monster->getLocalZOrder(), 100);
    // The shadow and the bar follow every frame.
    EXPECT_EQ(monster->getShadow()->getPosition(), monster->getPosition());
    EXPECT_EQ(monster->getLifeBar()->getPosition(), monster->getPosition() + monster->m_lifeBarOffset);
}

TEST_F(MonsterBehaviourTest, TheRadarDotFollowsInsideTheFieldAndAHalfBodyBeyond) {
    startBattle();
    Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {0.f, 100.f});
    // Round ratios set by hand to keep the expected dots easy to check: field x / 10 and field y /
    // 5, so (1000, 100) lands at (100, 20).
    monster->m_fRadarRatioX = 10.f;
    monster->m_fRadarRatioY = 5.f;
    const float half = monster->getContentSize().width / 2.f;
    struct Case {
        float x;
        bool shown;
        float radarX;
    };
    // Beyond an edge the dot waits at the edge instead of following: at 2046 + half it is drawn at
    // 2046 / 10 = 204.6, and at -half it is at 0. One pixel further out it is hidden, and the
    // radarX of those rows is not compared.
    const Case cases[] = {
        {-half - 1.f, false, 0.f},     {-half, true, 0.f},          {1000.f, true, 100.f},
        {2046.f + half, true, 204.6f}, {2047.f + half, false, 0.f},
    };
    for (const Case& c : cases) {
        monster->setPosition(c.x, 100.f);
        monster->updateMonsterInRadar();
        EXPECT_EQ(monster->getRadarPoint()->isVisible(), c.shown) << c.x;
        if (c.shown) {
            EXPECT_EQ(monster->getRadarPoint()->getPosition(), engine::Vec2(c.radarX, 20.f)) << c.x;
        }
    }
    // Until the layer gives the ratios nothing is moved.
    monster->m_fRadarRatioX = 0.f;
    monster->setPosition(500.f, 100.f);
    // A marker position the mapping would not produce; with the earlier ratios this monster would
    // be at (50, 20). A zero x ratio is enough to leave the dot alone, which also avoids dividing
    // by it.
    monster->getRadarPoint()->setPosition(7.f, 7.f);
    monster->updateMonsterInRadar();
    EXPECT_EQ(monster->getRadarPoint()->getPosition(), engine::Vec2(7.f, 7.f));
}

TEST_F(MonsterBehaviourTest, KillCoinsByStageBossAndKind) {
    struct Case {
        int stage;
        Kind kind;
        bool boss;
        int coins;
    };
    // A boss pays double, as the zombie's 17 and 34 at stage 100 show. The laser, the demon and
    // the ice dragon pay 34 there without being bosses.
    const Case cases[] = {
        {100, Monster::MONSTER_ZOMBIE, false, 17},     {100, Monster::MONSTER_ZOMBIE, true, 34},
        {100, Monster::MONSTER_LASER, false, 34},      {100, Monster::MONSTER_DEMON, false, 34},
        {100, Monster::MONSTER_ICE_DRAGON, false, 34}, {1, Monster::MONSTER_GOBLIN, false, 7},
        {2000, Monster::MONSTER_NAGA, false, 100},     {2000, Monster::MONSTER_DRAGON, true, 200},
    };
    for (const Case& c : cases) {
        // Each row needs its own battle, because the stage is part of the payment.
        startBattle(c.stage);
        Monster* monster = spawn(c.kind, {500.f, 100.f}, c.boss);
        // The purse is read just before the death, so coins from earlier rows do not count.
        const int before = player().Coin();
        monster->m_nHP = 0;
        monster->die();
        EXPECT_EQ(player().Coin() - before, c.coins) << c.kind << "@" << c.stage;
        EXPECT_EQ(monster->getKillCoin(), c.coins);
    }
}

TEST_F(MonsterBehaviourTest, DeathPaysOnceBlinksAwayAndLeavesTheLists) {
    startBattle(100);
    Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {500.f, 100.f});
    const int monsterId = monster->getId(); // the preset team was numbered first
    // Weak references do not keep the nodes alive, so they can show later that the monster, its
    // bar and its shadow were really freed. A strong one would hold them and make the final checks
    // fail.
    engine::WeakRef<Monster> watch(monster);
    engine::WeakRef<engine::Sprite> bar(monster->getLifeBar());
    engine::WeakRef<engine::Sprite> shadow(monster->getShadow());
    const int coins = player().Coin();
    const int killed = BattleLayer::m_nMonsterKilled;
    monster->m_nHP = 0;
    monster->die();
    EXPECT_EQ(monster->getState(), Monster::STATE_DYING);
    EXPECT_FALSE(monster->getLifeBar()->isVisible());
    // A second death while DYING must change nothing: the coins, the kill count and the
    // achievement below all show a single kill. The call after STATE_DEAD repeats this for the
    // coins.
    monster->die();
    EXPECT_EQ(player().Coin() - coins, 17);
    EXPECT_EQ(BattleLayer::m_nMonsterKilled - killed, 1);
    EXPECT_EQ(player().m_vAchievements[Achievement::MonsterKiller]->currentStatus(), 1);
    // Nine frames of death, a 1 s blink, then dead: out of the monster list, hidden.
    step(0.75f + 1.0f + 0.05f);
    EXPECT_EQ(monster->getState(), Monster::STATE_DEAD);
    EXPECT_TRUE(layer()->getMonsters().empty());
    EXPECT_FALSE(monster->getSprite()->isVisible());
    monster->die();
    EXPECT_EQ(player().Coin() - coins, 17);
    // Five seconds later the node is gone, and its bar and shadow with it.
    step(5.1f);
    // From here on the raw monster pointer is dangling and must not be used; only the weak
    // references and the copied id are valid.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(bar.expired());
    EXPECT_TRUE(shadow.expired());
    const std::string log = battleLog();
    const std::string id = std::to_string(monsterId);
    EXPECT_NE(log.find("monster_died monster=" + id + " kind=0"), std::string::npos) << log;
    EXPECT_NE(log.find("monster_reward monster=" + id + " coins=17"), std::string::npos) << log;
}

TEST_F(MonsterBehaviourTest, EveryActionButTheAttackLeavesTheAttackerList) {
    startBattle();
    hero()->setPosition(300.f, 150.f);
    using Action = void (*)(Monster*);
    // The actions are lambdas without captures, so they convert to plain function pointers and the
    // table needs no std::function.
    struct Case {
        const char* name;
        Action action;
    };
    const Case cases[] = {
        {"walk",
         [](Monster* m) {
             m->walk({10.f, 0.f});
         }},
        {"idle", [](Monster* m) { m->idle(); }},
        {"ready", [](Monster* m) { m->ready(); }},
        {"hurt", [](Monster* m) { m->playAttackedAnimation(true); }},
        {"float", [](Monster* m) { m->floating(1.f, false, false); }},
        {"die",
         [](Monster* m) {
             m->m_nHP = 0;
             m->die();
         }},
    };
    for (const Case& c : cases) {
        Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {380.f, 150.f});
        // At 380 the hero is 80 px away, within the zombie's 120. The list is checked before the
        // action too, otherwise a monster that had never joined it would pass.
        monster->attack();
        EXPECT_EQ(monster->getState(), Monster::STATE_ATTACK);
        EXPECT_TRUE(monster->m_bEngaged);
        EXPECT_TRUE(layer()->isAttacker(monster)) << c.name;
        c.action(monster);
        EXPECT_FALSE(layer()->isAttacker(monster)) << c.name;
        monster->removeFromParent();
    }
}

TEST_F(MonsterBehaviourTest, AZombiesBlowLandsAfterFiveFramesAndClearsTheCombo) {
    startBattle(20);
    hero()->setPosition(300.f, 150.f);
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {380.f, 150.f});
    field()->m_nComboCount = 12;
    const int hp = hero()->m_nHP;
    zombie->attack();
    // The fifth frame ends at 5 * 0.083 = 0.415 s, so 0.40 s is just before the blow and the next
    // 0.02 s carries the clock past it.
    step(0.40f);
    EXPECT_EQ(hero()->m_nHP, hp);
    step(0.02f);
    EXPECT_EQ(hero()->m_nHP, hp - zombie->getDamage(20));
    EXPECT_EQ(field()->m_nComboCount, 0);
    // The attack animation ends in an idle, which goes back to READY.
    step(0.3f);
    // Only leaving ATTACK is required, as the monster may be in its idle or already READY by now.
    EXPECT_NE(zombie->getState(), Monster::STATE_ATTACK);
}

TEST_F(MonsterBehaviourTest, WithoutAHeroAnAttackOnlySetsTheState) {
    startBattle();
    Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {380.f, 150.f});
    // A hero with no hit points counts as absent. Then attack changes the state but starts no
    // animation and does not join the attacker list, so nothing is running that would end the
    // ATTACK state.
    hero()->m_nHP = 0;
    zombie->attack();
    EXPECT_EQ(zombie->getState(), Monster::STATE_ATTACK);
    EXPECT_EQ(zombie->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(layer()->isAttacker(zombie));
}

TEST_F(MonsterBehaviourTest, TheLaserChargesTwoRedIdlesThenFiresAndIgnoresAnotherCall) {
    startBattle();
    useScriptedRandom();
    hero()->setPosition(300.f, 150.f);
    Monster* laser = spawn(Monster::MONSTER_LASER, {700.f, 150.f});
    // The first call starts the warning and not the shot: the charge is set while the state is
    // still IDLE. The second call finds the charge running and leaves it alone, so the warning
    // sound is counted once.
    laser->attackOrPrepare();
    EXPECT_EQ(laser->m_nLaserCharge, Monster::LASER_CHARGING);
    EXPECT_EQ(laser->getState(), Monster::STATE_IDLE);
    const size_t warnings = harness().audio().playCount("Audio/battle/lazer_warning.ogg");
    EXPECT_EQ(warnings, 1u);
    laser->attackOrPrepare();
    EXPECT_EQ(harness().audio().playCount("Audio/battle/lazer_warning.ogg"), 1u);
    // Half an idle cycle (6 frames of 83 ms) in, the sprite has turned red.
    step(0.235f);
    EXPECT_EQ(laser->getSprite()->getColor().r, 255);
    EXPECT_LT(laser->getSprite()->getColor().g, 140);
    // About one idle cycle, 6 * 0.083 = 0.498 s, has now gone by. The state is still IDLE because
    // the charge takes two.
    step(0.25f);
    EXPECT_EQ(laser->getState(), Monster::STATE_IDLE);
    step(0.5f);
    EXPECT_EQ(laser->getState(), Monster::STATE_ATTACK);
    EXPECT_EQ(laser->getSprite()->getColor(), (engine::Color3B{255, 255, 255}));
    // The charge outlasts the start of the attack and is cleared only with the shot, some five
    // frames (0.415 s) later. Until then the laser still counts as charging.
    EXPECT_EQ(laser->m_nLaserCharge, Monster::LASER_CHARGING);
    step(0.42f);
    EXPECT_EQ(laser->m_nLaserCharge, 0);
    EXPECT_EQ(harness().audio().playCount("Audio/hero/lasergun.ogg"), 1u);
}

TEST_F(MonsterBehaviourTest, TheLaserBeamHitsOnlyAcrossTheHerosBody) {
    startBattle();
    Monster* laser = spawn(Monster::MONSTER_LASER, {700.f, 150.f});
    laser->m_bFacingRight = false;
    const engine::Rect beam = laser->laserBeamRect({600.f, 230.f});
    EXPECT_EQ(beam, engine::Rect(-80.f, 185.f, 900.f, 60.f));
    // The beam's middle (y 215) must lie strictly inside the box (y + 30 .. y + 170).
    struct Case {
        engine::Point hero;
        bool hit;
    };
    // The height limits are strict: a hero at y = 185 has the lower edge at 215, level with the
    // beam's middle, and is missed, while 184 gives 214 and is hit. At the top, 45 + 170 = 215
    // misses and 46 + 170 = 216 hits. The last row fits in height but stands left of the beam,
    // which begins at x = -80.
    const Case cases[] = {{{300.f, 150.f}, true}, {{300.f, 185.f}, false}, {{300.f, 184.f}, true},
                          {{300.f, 45.f}, false}, {{300.f, 46.f}, true},   {{-111.f, 150.f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Monster::laserBeamHits(beam, c.hero), c.hit) << c.hero.x << "," << c.hero.y;
}

// The ball starts 120 px ahead and flies 300 px; its box and the hero's add about 30 px more.
TEST_F(MonsterBehaviourTest, AVampiresBallHitsAHeroUpTo446PixelsAheadAndMissesFrom448) {
    startBattle(20);
    const struct {
        float ahead; // hero x - vampire x; negative: the vampire faces left
        bool hit;
    } cases[] = {{420.f, true}, {446.f, true}, {448.f, false}, {-446.f, true}, {-448.f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ahead);
        hero()->setPosition(900.f, 150.f);
        // Refilled for each row, since a hit is recognised by hit points below the maximum and
        // damage from an earlier row would look like one.
        hero()->m_nHP = hero()->m_nMaxHP;
        Monster* vampire = spawn(Monster::MONSTER_VAMPIRE, {900.f - c.ahead, 150.f});
        vampire->setFacingRight(c.ahead > 0.f);
        vampire->vampireCastBall(layer());
        // The layer's own bomb check runs every frame of a battle; here the test runs it.
        for (int frame = 0; frame < 70; ++frame) {
            frames(1);
            // Runs after each single frame, because the ball is moving and a check made only at
            // the end could miss the moment it touches the hero.
            layer()->checkBombAttackHero();
        }
        EXPECT_EQ(hero()->m_nHP < hero()->m_nMaxHP, c.hit);
        vampire->removeFromParent();
        step(3.5f); // past the hit's knock-back and the hero's 2 s of not being knockable
    }
}

TEST_F(MonsterBehaviourTest, TheSlowEndingStartsWithTheLastKillAfterTheArrivalsAndEndsWithItsDeath) {
    startBattle();
    Monster* last = spawn(Monster::MONSTER_GHOST, {500.f, 100.f});
    // Arrivals are over when the seconds reach the coming time, here 30 of 30. With no other
    // monster left, this death then starts the slow ending.
    layer()->m_nComingTime = 30;
    layer()->m_nComingSeconds = 30;
    last->m_nHP = 0;
    last->die();
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getTimeScale(), 0.2f);
    EXPECT_TRUE(last->m_bSlowEndingTrigger);
    // Nine frames of death and the drop of 0.4 s run five times slower.
    step(5.f * (9 * 0.083f) + 0.2f);
    // The scale belongs to the Director and slows the whole game, so the monster that lowered it
    // has to bring it back to 1.
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getTimeScale(), 1.f);
    EXPECT_FALSE(last->m_bSlowEndingTrigger);
}

TEST_F(MonsterBehaviourTest, NoSlowEndingWhileArrivalsAreDue) {
    startBattle();
    Monster* monster = spawn(Monster::MONSTER_ZOMBIE, {500.f, 100.f});
    layer()->m_nComingTime = 30;
    // One second short of the 30, so more monsters are still to come and killing the only one
    // present must leave the speed alone.
    layer()->m_nComingSeconds = 29;
    monster->m_nHP = 0;
    monster->die();
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getTimeScale(), 1.f);
}

} // namespace
} // namespace gravok::test
