// The wave director and the hit resolution: stage numbers, arrivals, the cap, decisions, hits and targets.
#include "battle/BattleLayer.h"

#include "BattleFixture.h"
#include "battle/BattleField.h"
#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/Monster.h"
#include "core/Player.h"
#include "engine/node/Scene.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace gravok::test {
namespace {

// The tests work at two levels. Some run a whole battle frame by frame through the fixture and
// judge it by the event log; others make a layer alone, place monsters and bullets by hand and
// call its decision and hit methods directly with a chosen time step. In both, the stage has to be
// set before the layer is created, because the layer takes its numbers from the profile. Random
// choices are drawn hundreds of times, and the lowest and highest results are compared with the
// bounds for the stage.
class BattleLayerTest : public BattleFixture {
protected:
    // A battle layer on its own scene, without the battle scene around it.
    BattleLayer* standaloneLayer() {
        engine::Scene* scene = engine::Scene::create();
        BattleLayer* layer = BattleLayer::create();
        scene->addChild(layer);
        m_harness->director().runWithScene(scene);
        // The scene has to be running before the preset team is cleared, since the loop below
        // removes only the monsters the layer lists at that moment. It walks a copy, because
        // removing a monster also shortens the layer's list.
        m_harness->stepFrames(1);
        // The preset team would stand in every test's way.
        for (Monster* monster : std::vector<Monster*>(layer->getMonsters()))
            monster->removeFromParent();
        return layer;
    }
    // The layer refuses a place off the ground, such as y = 301 or y = -1, so the check reports a
    // badly chosen spot. The monster is returned in either case.
    Monster* addMonster(BattleLayer* layer, Monster::MonsterType kind, engine::Vec2 at, bool boss = false) {
        Monster* monster = Monster::createMonster(kind, boss);
        EXPECT_TRUE(layer->addMonster(monster, at));
        return monster;
    }
    // A projectile placed by hand, of `size` at `at`, listed for the hit test.
    Bullet* addBullet(BattleLayer* layer, Bullet::BulletType type, engine::Vec2 at, engine::Size size,
                      int damage = 10) {
        // The projectile's own picture does not matter here; any frame of the pack stands in.
        if (const char* frame = Bullet::getSpriteFrameName(type)) {
            auto& frames = engine::SpriteFrameCache::getInstance();
            // The frame is registered only once per name and before the bullet is created, so that
            // creation finds a picture under the name it asks for. A type without a frame name
            // skips this step.
            if (!frames.getSpriteFrameByName(frame)) {
                engine::Texture* texture = engine::TextureCache::getInstance().addImage("Battle/dmg_num.png");
                frames.addSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect{0, 0, 20, 20}, false,
                                                                  engine::Vec2{}, engine::Size{20, 20}),
                                      frame);
            }
        }
        Bullet* bullet = Bullet::create(type, nullptr, nullptr);
        EXPECT_NE(bullet, nullptr);
        bullet->setContentSize(size);
        bullet->setPosition(at);
        bullet->m_nDamage = damage;
        layer->addChild(bullet);
        // The bullet needs both calls: addChild puts it into the scene, addBullet into the list
        // that checkBulletsAttackMonsters works through.
        layer->addBullet(bullet);
        return bullet;
    }
    // The event log's lines of one kind, as field maps.
    std::vector<std::map<std::string, std::string>> events(const std::string& kind) const {
        std::vector<std::map<std::string, std::string>> found;
        std::istringstream lines(log());
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string frame, word;
            // A line starts with the frame number and the kind, followed by name=value words. For
            // example, "1500 wave second=25 boss=1" gives second "25" and boss "1" when the kind
            // asked for is wave.
            words >> frame >> word;
            if (word != kind) continue;
            std::map<std::string, std::string> fields;
            while (words >> word) {
                const size_t eq = word.find('=');
                // The split is at the first equals sign, and a word without one is skipped. A name
                // that comes twice in a line keeps its last value.
                if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
            }
            found.push_back(fields);
        }
        return found;
    }
    // Plays the battle for `seconds` with the hero untouchable, so only the arrivals decide.
    void playUntouchable(float seconds) {
        // Time is counted in whole frames at 60 per second, with a part frame cut off: 31 s is
        // 1860 frames. Life and immortality are renewed before each frame, so damage or an
        // expiring protection in one frame cannot add up to a defeat.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f); ++frame) {
            if (Hero* h = hero()) {
                h->m_bImmortal = true;
                h->m_nHP = h->m_nMaxHP;
            }
            m_harness->stepFrames(1);
        }
    }
};

TEST_F(BattleLayerTest, StageNumbersFollowTheStage) {
    // The rows stand on both sides of each change in the kinds: 5 and 6, 15 and 16, 20 and 21, 30
    // and 31, 60 and 61. The times fit 60 s plus 10 s for every full five stages, up to 180: stage
    // 16 gives 60 + 3 * 10 = 90. Stage 1 is the exception with 30.
    const struct {
        int stage, kinds, comingTime;
    } cases[] = {{1, 1, 30},   {2, 1, 60},   {5, 1, 70},    {6, 2, 70},   {15, 3, 90},
                 {16, 4, 90},  {20, 4, 100}, {21, 5, 100},  {30, 5, 120}, {31, 6, 120},
                 {60, 8, 180}, {61, 9, 180}, {100, 9, 180}, {500, 9, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        switchStage(c.stage);
        EXPECT_EQ(BattleLayer::getMonsterChosen(), c.kinds);
        // A new layer is made for each row, after the stage is switched, because the arrival
        // period is set at creation.
        BattleLayer* layer = BattleLayer::create();
        EXPECT_EQ(layer->m_nComingTime, c.comingTime);
    }
}

TEST_F(BattleLayerTest, WaveAndTeamSizesStayWithinTheirStagesBounds) {
    const struct {
        int stage, waveLow, waveHigh, teamLow, teamHigh;
    } cases[] = {{1, 3, 4, 1, 2}, {10, 4, 5, 1, 2}, {20, 5, 7, 2, 5}, {60, 6, 8, 2, 6}, {100, 7, 9, 2, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        switchStage(c.stage);
        BattleLayer* layer = BattleLayer::create();
        // The starting values lie outside the expected ranges, so the first draw replaces them.
        int waveLow = 100, waveHigh = 0, teamLow = 100, teamHigh = 0;
        // The bounds are compared for equality, so a range that is too narrow fails as well as one
        // that is too wide. The many draws make it very unlikely that an end value is missed by
        // chance.
        for (int i = 0; i < 400; ++i) {
            const int wave = layer->getWaveNum();
            const int team = layer->getTeamNum();
            waveLow = std::min(waveLow, wave);
            waveHigh = std::max(waveHigh, wave);
            teamLow = std::min(teamLow, team);
            teamHigh = std::max(teamHigh, team);
        }
        EXPECT_EQ(waveLow, c.waveLow);
        EXPECT_EQ(waveHigh, c.waveHigh);
        EXPECT_EQ(teamLow, c.teamLow);
        EXPECT_EQ(teamHigh, c.teamHigh);
        // After a team of one the next has at least two.
        layer->m_nLastGroupSize = 1;
        // The last size is set once for all fifty draws, so getTeamNum may read it but must not
        // update it. Otherwise a later draw at stage 1, where teams are 1 or 2, could be 1 again.
        for (int i = 0; i < 50; ++i)
            EXPECT_GE(layer->getTeamNum(), 2);
    }
}

TEST_F(BattleLayerTest, OrdinaryKindsAndBossesFollowTheStage) {
    // Stage 5 has one kind, so the boss wave's extra one opens kind 1. Stage 100 has nine, yet
    // ordinary monsters stop at kind 5, because the higher kinds are left to the boss places.
    const struct {
        int stage;
        bool bossWave;
        int lowestKind, highestKind;
    } cases[] = {{1, false, 0, 0},  {3, false, 0, 1},   {5, true, 0, 1},
                 {21, false, 0, 4}, {100, false, 0, 5}, {100, true, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        switchStage(c.stage);
        BattleLayer* layer = BattleLayer::create();
        layer->m_bBossWave = c.bossWave;
        // The layer is not running its own boss wave here, so the test raises the number of kinds
        // by hand along with the flag.
        if (c.bossWave) layer->m_nMonsterChosen += 1;
        int low = 9, high = -1;
        for (int i = 0; i < 600; ++i) {
            const int kind = layer->drawOrdinaryKind();
            low = std::min(low, kind);
            high = std::max(high, kind);
        }
        EXPECT_EQ(low, c.lowestKind);
        EXPECT_EQ(high, c.highestKind);
    }

    // The boss places of a boss wave: K - 1 (K - 1..2 above 50, K - 1..3 above 60) first; on a
    // fifth stage K - 2 (the demon above 60) and K - 1..2 (K - 1..3 above 60) next.
    const struct {
        int stage;
        int place;
        int low, high; // -1: no boss at that place
    } bosses[] = {{11, 0, 3, 3}, {11, 1, -1, -1}, {10, 1, 1, 1}, {10, 2, 1, 2},
                  {60, 0, 7, 8}, {61, 0, 6, 8},   {65, 1, 6, 6}, {65, 2, 6, 8}};
    for (const auto& b : bosses) {
        SCOPED_TRACE(testing::Message() << "stage " << b.stage << " place " << b.place);
        switchStage(b.stage);
        BattleLayer* layer = BattleLayer::create();
        layer->m_bBossWave = true;
        // K in the note above is the count after this raise, held at 9. Stage 60 has 8 kinds, so K
        // is 9 and the first place draws 7 or 8. Stage 61 already has 9; without the limit K - 1
        // would be 9, beyond the highest boss expected.
        layer->m_nMonsterChosen = std::min(layer->m_nMonsterChosen + 1, 9);
        int low = 99, high = -1;
        bool any = false;
        for (int i = 0; i < 200; ++i) {
            MonsterCatalogue::MonsterType kind{};
            // A refused place leaves no usable kind, so the draw is skipped and does not touch the
            // bounds. For the rows with -1, a single accepted draw in 200 tries is a failure.
            if (!layer->chooseBoss(b.place, kind)) continue;
            any = true;
            low = std::min(low, static_cast<int>(kind));
            high = std::max(high, static_cast<int>(kind));
        }
        if (b.low < 0) {
            EXPECT_FALSE(any);
        } else {
            EXPECT_EQ(low, b.low);
            EXPECT_EQ(high, b.high);
        }
    }
}

TEST_F(BattleLayerTest, StageOneTimelineHasTwoPresetZombiesTeamsAndABossWaveLedByAGoblinAt25Seconds) {
    atStage(1);
    startBattle();
    // One second more than the 30 s arrival period, so the boss wave at 25 s and anything due up
    // to the end is in the log.
    playUntouchable(31.f);
    const auto spawns = events("spawn");
    ASSERT_GE(spawns.size(), 2u);
    // The map's at() throws when a field is missing, so a log line that lost its preset field
    // fails the test and is not counted as a zero.
    EXPECT_EQ(std::count_if(spawns.begin(), spawns.end(), [](auto& e) { return e.at("preset") == "1"; }), 2);
    for (const auto& e : spawns) {
        if (e.at("boss") == "1")
            EXPECT_EQ(e.at("kind"), "1") << "the boss is a goblin";
        else
            EXPECT_EQ(e.at("kind"), "0") << "ordinary monsters are zombies";
    }
    EXPECT_EQ(std::count_if(spawns.begin(), spawns.end(), [](auto& e) { return e.at("boss") == "1"; }), 1);
    const auto teams = events("team");
    ASSERT_GE(teams.size(), 3u);
    EXPECT_EQ(teams[0].at("second"), "4");
    // The first team comes at second 4, and from then on each gap between neighbours must be 10 to
    // 12 seconds.
    for (size_t i = 1; i < teams.size(); ++i) {
        const int gap = std::stoi(teams[i].at("second")) - std::stoi(teams[i - 1].at("second"));
        EXPECT_GE(gap, 10);
        EXPECT_LE(gap, 12);
    }
    const auto waves = events("wave");
    ASSERT_EQ(waves.size(), 1u);
    // The boss wave comes five seconds before the end of the arrival period: 30 - 5 = 25 here, and
    // 70 - 5 = 65 on stage 5.
    EXPECT_EQ(waves[0].at("second"), "25");
    EXPECT_EQ(waves[0].at("boss"), "1");
    EXPECT_EQ(layer()->m_nComingTime, 30);
    // Stage 1 has one kind. The boss wave raises it to 2, which makes kind 1, the goblin, its
    // leader, and the count has to be back at 1 afterwards or later draws would include goblins.
    EXPECT_EQ(layer()->m_nMonsterChosen, 1) << "the boss wave's extra kind is given back";
}

TEST_F(BattleLayerTest, StageFiveTimelineHasWavesAt25And45AndABossWaveOfThreeBossesAt65) {
    atStage(5);
    startBattle();
    // The 2.8 s cover the opening sweep, during which the battle has not started. The 71 s after
    // it reach just past the 70 s arrival period.
    playUntouchable(2.8f + 71.f);
    const auto spawns = events("spawn");
    const auto presets =
        std::count_if(spawns.begin(), spawns.end(), [](auto& e) { return e.at("preset") == "1"; });
    EXPECT_GE(presets, 3);
    EXPECT_LE(presets, 5);
    const auto waves = events("wave");
    ASSERT_EQ(waves.size(), 3u);
    EXPECT_EQ(waves[0].at("second"), "25");
    EXPECT_EQ(waves[1].at("second"), "45");
    EXPECT_EQ(waves[2].at("second"), "65");
    EXPECT_EQ(waves[0].at("boss"), "0");
    EXPECT_EQ(waves[2].at("boss"), "1");
    // A fifth stage fills all three boss places, while stage 1 above fills one.
    EXPECT_EQ(std::count_if(spawns.begin(), spawns.end(), [](auto& e) { return e.at("boss") == "1"; }), 3);
    for (const auto& e : spawns)
        EXPECT_LE(std::stoi(e.at("kind")), 1) << "zombies and goblins only";
    const auto teams = events("team");
    ASSERT_FALSE(teams.empty());
    EXPECT_LE(std::stoi(teams.back().at("second")), 70);
    // Nothing arrives after the arrival period.
    const size_t arrivals = spawns.size();
    playUntouchable(5.f);
    EXPECT_EQ(events("spawn").size(), arrivals);
}

TEST_F(BattleLayerTest, AFullFieldDropsAnOrdinaryTeamButNotABossWave) {
    atStage(30, false);
    BattleLayer* layer = standaloneLayer();
    // The loop ends only if each monster is accepted, so the spot has to be on the ground.
    while (layer->getMonsters().size() < BattleLayer::MONSTER_CAP)
        addMonster(layer, Monster::MONSTER_ZOMBIE, {1000.f, 100.f});
    // The layer already holds MONSTER_CAP monsters, so the whole team is dropped and one
    // teamDropped line is logged.
    layer->createATeam(3, false);
    EXPECT_EQ(layer->getMonsters().size(), BattleLayer::MONSTER_CAP);
    EXPECT_EQ(countLines("teamDropped"), 1u);
    // With the boss flag set the cap no longer applies, and the same call brings the full three:
    // MONSTER_CAP + 3.
    layer->m_bBossWave = true;
    layer->createATeam(3, false);
    EXPECT_EQ(layer->getMonsters().size(), BattleLayer::MONSTER_CAP + 3);
    // And a spawn place off the ground is refused.
    EXPECT_FALSE(layer->addMonster(Monster::createMonster(Monster::MONSTER_ZOMBIE, false), {100.f, 301.f}));
    EXPECT_FALSE(layer->addMonster(Monster::createMonster(Monster::MONSTER_ZOMBIE, false), {100.f, -1.f}));
}

TEST_F(BattleLayerTest, AnEmptiedFieldIsRefilledWithinASecondAndAfterTheArrivalPeriodTheBattleIsWon) {
    atStage(2);
    startBattle();
    waitForStart();
    playUntouchable(6.f);
    BattleLayer* battle = layer();
    // The planned time is kept to show that the wave sent into an empty field is an extra one and
    // does not shift the schedule.
    const int nextWave = battle->m_nNextWaveTime;
    for (Monster* monster : std::vector<Monster*>(battle->getMonsters()))
        monster->removeFromParent();
    ASSERT_TRUE(battle->getMonsters().empty());
    const size_t waves = events("wave").size();
    playUntouchable(1.f);
    EXPECT_EQ(events("wave").size(), waves + 1);
    EXPECT_EQ(battle->m_nNextWaveTime, nextWave);
    // An empty field is no victory while monsters are still due to arrive.
    EXPECT_FALSE(BattleField::s_bBattleWin);

    // Moving the arrival clock to its end changes what an empty field means: the layer must now
    // declare the battle won and not send another wave. The 0.1 s that follow are six frames.
    battle->m_nComingSeconds = battle->m_nComingTime;
    for (Monster* monster : std::vector<Monster*>(battle->getMonsters()))
        monster->removeFromParent();
    playUntouchable(0.1f);
    EXPECT_TRUE(BattleField::s_bBattleWin);
    EXPECT_EQ(hero()->getHeroState(), Hero::ARMATURE_VICTORY);
}

TEST_F(BattleLayerTest, AtMostThreeMonstersAttackAndNoneInTheFirstThreeSeconds) {
    atStage(2);
    BattleLayer* layer = standaloneLayer();
    Hero* h = layer->getHero();
    ASSERT_NE(h, nullptr);
    const engine::Vec2 at = h->getPosition();
    // The monster stands 30 to the left of the hero and is turned towards him, so range and facing
    // already allow an attack, and only the clock and the number of attackers are left to decide.
    Monster* monster = addMonster(layer, Monster::MONSTER_ZOMBIE, {at.x - 30.f, at.y});
    monster->setFacingRight(true);
    ASSERT_TRUE(monster->isHeroInAttackRange());
    // The limit includes the third second: at 3 the attack is refused, at 4 it is allowed.
    layer->m_nComingSeconds = 3;
    EXPECT_FALSE(layer->canAttackHero(monster));
    layer->m_nComingSeconds = 4;
    EXPECT_TRUE(layer->canAttackHero(monster));
    // The three attackers stand far away at x = 1500. They count because they are registered, not
    // because they are near.
    for (int i = 0; i < 3; ++i)
        layer->addAttacker(addMonster(layer, Monster::MONSTER_ZOMBIE, {1500.f, 10.f}));
    EXPECT_FALSE(layer->canAttackHero(monster));
    // With one gone, two attackers remain and the third place is free again.
    layer->removeAttacker(layer->getAttackers().front());
    EXPECT_TRUE(layer->canAttackHero(monster));
}

TEST_F(BattleLayerTest, AFlameBurnsEveryMonsterItTouchesOncePerFifthOfASecond) {
    atStage(2, false);
    BattleLayer* layer = standaloneLayer();
    layer->startBattleProcess();
    Monster* a = addMonster(layer, Monster::MONSTER_ZOMBIE, {1000.f, 100.f});
    Monster* b = addMonster(layer, Monster::MONSTER_ZOMBIE, {1040.f, 100.f});
    // The box reaches 100 to each side of x = 1020, so it covers the monsters at 1000 and 1040.
    // Damage of 1 keeps a monster from dying before the later ticks are measured.
    addBullet(layer, Bullet::Flame_Gun_Bullet, {1020.f, 150.f}, {200.f, 200.f}, 1);
    const int hpA = a->m_nHP, hpB = b->m_nHP;
    layer->checkBulletsAttackMonsters(0.1f); // 0.1 s: no tick yet
    EXPECT_EQ(a->m_nHP, hpA);
    layer->checkBulletsAttackMonsters(0.1f); // 0.2 s: both burn
    EXPECT_LT(a->m_nHP, hpA);
    EXPECT_LT(b->m_nHP, hpB);
    // The life after the first tick is the new base: the call at 0.3 s must leave it alone and the
    // one at 0.4 s must lower it.
    const int afterA = a->m_nHP;
    layer->checkBulletsAttackMonsters(0.1f);
    EXPECT_EQ(a->m_nHP, afterA);
    layer->checkBulletsAttackMonsters(0.1f);
    EXPECT_LT(a->m_nHP, afterA);
}

TEST_F(BattleLayerTest, GunBulletsNeedTheirCentreInsideTheBodyAndALaserPierces) {
    atStage(2, false);
    BattleLayer* layer = standaloneLayer();
    layer->startBattleProcess();
    Monster* monster = addMonster(layer, Monster::MONSTER_ZOMBIE, {1000.f, 100.f});
    const engine::Rect body = BattleLayer::getMonsterBodyBox(monster);
    const int hp = monster->m_nHP;
    // A rocket whose box only touches the body's corner passes.
    Bullet* corner = addBullet(layer, Bullet::Rocket_Launcher_Bullet,
                               {body.getMaxX() + 9.f, body.getMaxY() + 9.f}, {20.f, 20.f});
    // The rocket's box is 20 wide and its centre lies 9 outside the corner, so it overlaps the
    // body by 1 each way. A plain test of the two boxes would count that as a hit.
    layer->checkBulletsAttackMonsters(1.f / 60.f);
    EXPECT_EQ(monster->m_nHP, hp);
    EXPECT_FALSE(corner->m_bHasHit);
    // A hand-gun bullet level with the body hits, is marked and hidden.
    Bullet* straight =
        addBullet(layer, Bullet::Hand_Gun_Bullet, {body.getMinX() + 2.f, body.getMidY()}, {20.f, 6.f});
    layer->checkBulletsAttackMonsters(1.f / 60.f);
    EXPECT_LT(monster->m_nHP, hp);
    EXPECT_TRUE(straight->m_bHasHit);
    EXPECT_FALSE(straight->isVisible());
    // The beam goes through both monsters in its way.
    Monster* behind = addMonster(layer, Monster::MONSTER_ZOMBIE, {1100.f, 100.f});
    // The front monster was already hurt by the hand gun, so its life is read again and the loss
    // below can only come from the beam.
    const int hpFront = monster->m_nHP, hpBehind = behind->m_nHP;
    // The beam is 400 wide around x = 1050, from 850 to 1250, and so crosses the monsters at 1000
    // and 1100 in one pass.
    addBullet(layer, Bullet::Laser_Bullet, {1050.f, body.getMidY()}, {400.f, 20.f});
    layer->checkBulletsAttackMonsters(1.f / 60.f);
    EXPECT_LT(monster->m_nHP, hpFront);
    EXPECT_LT(behind->m_nHP, hpBehind);
}

// The hit tests sweep along x but hit what testing every pair hits: of the monsters a bullet
// overlaps it meets the first in the monsters' list, not the leftmost; one overlapping only the
// leftmost meets that one.
TEST_F(BattleLayerTest, ABulletMeetsTheFirstMonsterOfTheListItOverlapsWhereverTheyLie) {
    atStage(40, false);
    BattleLayer* layer = standaloneLayer();
    layer->startBattleProcess();
    // The right monster is added first and so comes first in the list, the reverse of the order
    // along x. A sweep that simply took the leftmost overlap would hurt the other one.
    Monster* right = addMonster(layer, Monster::MONSTER_ZOMBIE, {1010.f, 100.f});
    Monster* left = addMonster(layer, Monster::MONSTER_ZOMBIE, {990.f, 100.f});
    const engine::Rect rightBody = BattleLayer::getMonsterBodyBox(right);
    const engine::Rect leftBody = BattleLayer::getMonsterBodyBox(left);
    ASSERT_LT(leftBody.getMinX(), rightBody.getMinX());
    const int hpRight = right->m_nHP, hpLeft = left->m_nHP;
    addBullet(layer, Bullet::Hand_Gun_Bullet, {rightBody.getMinX() + 2.f, rightBody.getMidY()}, {8.f, 6.f});
    layer->checkBulletsAttackMonsters(1.f / 60.f);
    EXPECT_LT(right->m_nHP, hpRight);
    EXPECT_EQ(left->m_nHP, hpLeft);

    const int hpRightNow = right->m_nHP;
    // The bullet's box ends 6 past the left body's edge, while the right body starts 20 past it,
    // so only the left monster is touched.
    addBullet(layer, Bullet::Hand_Gun_Bullet, {leftBody.getMinX() + 2.f, leftBody.getMidY()}, {8.f, 6.f});
    layer->checkBulletsAttackMonsters(1.f / 60.f);
    EXPECT_LT(left->m_nHP, hpLeft);
    EXPECT_EQ(right->m_nHP, hpRightNow);
}

TEST_F(BattleLayerTest, TheFirstTargetIsTheNearestStrictlyInFrontOfTheHero) {
    atStage(2);
    BattleLayer* layer = standaloneLayer();
    Hero* h = layer->getHero();
    // Direction 1 looks to the right and 0 to the left, as the two expected targets show.
    h->m_nDirection = 1;
    const engine::Vec2 point{500.f, 200.f};
    // This monster is level with the point and so in front in neither direction. If the comparison
    // were not strict, its distance of zero would win both times.
    Monster* level = addMonster(layer, Monster::MONSTER_ZOMBIE, {500.f, 100.f}); // heart x equals the point's
    Monster* far = addMonster(layer, Monster::MONSTER_ZOMBIE, {900.f, 100.f});
    Monster* near = addMonster(layer, Monster::MONSTER_ZOMBIE, {700.f, 100.f});
    Monster* back = addMonster(layer, Monster::MONSTER_ZOMBIE, {450.f, 100.f});
    // Both near and far are in front, at 200 and 400 from the point. The far one was added first,
    // so distance and not list order has to decide.
    EXPECT_EQ(layer->getFirstTargetMonster(point), near);
    (void)level;
    (void)far;
    h->m_nDirection = 0;
    EXPECT_EQ(layer->getFirstTargetMonster(point), back);
    // Equal distances keep the order of creation.
    Monster* twin = addMonster(layer, Monster::MONSTER_ZOMBIE, {450.f, 100.f});
    EXPECT_EQ(layer->getFirstTargetMonster(point), back);
    (void)twin;
}

} // namespace
} // namespace gravok::test
