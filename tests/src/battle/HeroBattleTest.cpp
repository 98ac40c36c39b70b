// The hero on a battle field: facing, running, shooting, the skill queue, grenades, hits, status, death.
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/ControlButtonPanel.h"
#include "battle/SneakyJoystick.h"
#include "battle/SneakyJoystickSkinnedBase.h"
#include "battle/TouchableSprite.h"
#include "catalogue/BuffSkill.h"
#include "catalogue/Weapon.h"
#include "core/BattleLog.h"
#include "core/Util.h"
#include "engine/armature/Armature.h"
#include "engine/director/Director.h"
#include "tests/src/battle/HeroFixture.h"

#include <cmath>

namespace gravok::test {
namespace {

class HeroBattleTest : public HeroFixture {
protected:
    // The count runs on through a whole test, so a test that strikes several times takes a reading
    // first and compares against it.
    size_t played(const char* tail) { return m_game->harness().audio().playCount(tail); }
    // Plays the current pose to its end.
    void finishPose() {
        // The armature is fetched once, before the loop, so the wait ends with the pose the hero
        // held at the call and does not run on into a following pose on another armature. The 600
        // frames, ten seconds at 60 a second, stop a looping pose from hanging the test; with no
        // armature no frame is stepped.
        engine::Armature* armature = m_hero->getCurrentArmature();
        for (int i = 0; i < 600 && armature && armature->isPlaying(); ++i)
            frames(1);
    }
};

// --- facing ---------------------------------------------------------------------------------

TEST_F(HeroBattleTest, TheSticksHorizontalSideTurnsTheHero) {
    Hero* hero = battleHero();
    engine::Armature* stand = hero->getArmature(Hero::ARMATURE_STAND);
    EXPECT_EQ(hero->getDirection(), 1);
    EXPECT_EQ(stand->getScaleX(), 1.f);
    EXPECT_EQ(stand->getPositionX(), Hero::ARMATURE_FACING_X);
    // Order matters, as one hero goes through all four. Only the sign of x turns him, and an x of
    // exactly 0 keeps the side he had: the second case stays left after the first, the fourth
    // stays right after the third.
    const std::pair<engine::Vec2, int> cases[] = {
        {{-0.2f, 0.9f}, 0}, {{0.f, -1.f}, 0}, {{0.7f, 0.7f}, 1}, {{0.f, 1.f}, 1}};
    for (auto [stick, direction] : cases) {
        hero->turnAround(stick);
        EXPECT_EQ(hero->getDirection(), direction) << stick.x << ", " << stick.y;
        EXPECT_EQ(stand->getScaleX(), direction == 1 ? 1.f : -1.f);
        // Mirroring the scale alone would shift the picture, so the armature's offset from the
        // hero's node changes sign with it.
        EXPECT_EQ(stand->getPositionX(), direction == 1 ? Hero::ARMATURE_FACING_X : -Hero::ARMATURE_FACING_X);
    }
}

// While a shotgun (10) or a rocket launcher (20) is firing and its flash is not done, pushing the
// stick back must leave the facing alone. A handgun (0) turns even with the flash still on.
TEST_F(HeroBattleTest, ALongGunDoesNotSwingRoundDuringItsMuzzleFlash) {
    struct Case {
        int gun;
        bool sparkDone;
        int direction;
    };
    const Case cases[] = {{10, false, 1}, {10, true, 0}, {20, false, 1}, {0, false, 0}};
    for (const Case& c : cases) {
        Hero* hero = battleHero(c.gun);
        hero->setHeroState(Hero::ARMATURE_SHOOT);
        // Set after the pose is entered, so the case's value holds whatever entering the pose did
        // to the flag.
        hero->m_bSparkDone = c.sparkDone;
        hero->setRunDirection({-1.f, 0.f});
        EXPECT_EQ(hero->getDirection(), c.direction) << c.gun << " " << c.sparkDone;
    }
}

// With an empty field there is nothing to keep aiming at, so pulling the stick left simply turns
// the hero, and he runs forwards again on the other side.
TEST_F(HeroBattleTest, BackingAwayWhileFiringOnTheRunTurnsWithNoMonsterInFront) {
    Hero* hero = battleHero(0);
    hero->setHeroState(Hero::ARMATURE_RUN_SHOOT);
    engine::Armature* legs = hero->getArmature(Hero::ARMATURE_RUN_SHOOT);
    hero->setRunDirection({1.f, 0.f});
    // The two bones take turns: xiashen shows while the hero runs the way he faces, xiashen2 while
    // he runs backwards. One of them has to be hidden whenever the other is shown.
    EXPECT_TRUE(legs->getBone("xiashen")->isDisplayVisible());
    EXPECT_FALSE(legs->getBone("xiashen2")->isDisplayVisible());
    EXPECT_EQ(hero->getDirection(), 1);
    hero->setRunDirection({-1.f, 0.2f});
    EXPECT_TRUE(legs->getBone("xiashen")->isDisplayVisible());
    EXPECT_FALSE(legs->getBone("xiashen2")->isDisplayVisible());
    EXPECT_EQ(hero->getDirection(), 0);
}

// The counterpart of the test above: a zombie 200 units ahead makes the hero keep his facing and
// step backwards, so the stick and his direction disagree and the bones swap. Pushing towards the
// zombie swaps them back.
TEST_F(HeroBattleTest, BackingAwayFromAMonsterInFrontKeepsFiringAtIt) {
    Hero* hero = battleHero(10);
    hero->setPosition(800.f, 150.f);
    addMonster(Monster::MONSTER_ZOMBIE, {1000.f, 150.f});
    hero->setHeroState(Hero::ARMATURE_RUN_SHOOT);
    engine::Armature* legs = hero->getArmature(Hero::ARMATURE_RUN_SHOOT);
    hero->setRunDirection({-1.f, 0.f});
    EXPECT_FALSE(legs->getBone("xiashen")->isDisplayVisible());
    EXPECT_TRUE(legs->getBone("xiashen2")->isDisplayVisible());
    EXPECT_EQ(hero->getDirection(), 1);
    hero->setRunDirection({1.f, 0.f});
    EXPECT_TRUE(legs->getBone("xiashen")->isDisplayVisible());
    EXPECT_FALSE(legs->getBone("xiashen2")->isDisplayVisible());
}

// --- running --------------------------------------------------------------------------------

TEST_F(HeroBattleTest, RunningSpeedsFollowThePoseAndThePoisonAndALongFrameIsCapped) {
    // The rows fix the speeds in units a second: 450 across and 260 up or down when running, 200
    // and 150 when firing on the run. Poison halves the sideways speed of a plain run, but takes
    // only a fifth off the vertical one.
    struct Case {
        const char* what;
        int pose; // -1: standing
        bool poisoned;
        engine::Vec2 stick;
        float dt;
        float dx, dy;
    };
    // A frame of a full second counts as no more than this. At 450 units a second the 30 units
    // expected in the first row make it 1/15 s; the diagonal row, with 1/60 s, stays under it and
    // gives 0.6 x 450 / 60 = 4.5.
    const float cap = Hero::MAX_RUN_DT;
    const Case cases[] = {
        {"full right, long frame", -1, false, {1.f, 0.f}, 1.f, 30.f, 0.f},
        {"poisoned", -1, true, {1.f, 0.f}, 1.f, 15.f, 0.f},
        {"up", -1, false, {0.f, 1.f}, 1.f, 0.f, 260.f * cap},
        {"up poisoned", -1, true, {0.f, 1.f}, 1.f, 0.f, 260.f * 0.8f * cap},
        {"diagonal, one frame", -1, false, {0.6f, -0.8f}, 1.f / 60.f, 4.5f, -260.f * 0.8f / 60.f},
        {"past the rim", -1, false, {2.f, 0.f}, 1.f, 30.f, 0.f},
        {"firing on the run", Hero::ARMATURE_RUN_SHOOT, false, {-1.f, 0.f}, 1.f, -200.f * cap, 0.f},
        {"firing on the run, poisoned",
         Hero::ARMATURE_RUN_SHOOT,
         true,
         {0.f, -1.f},
         1.f,
         0.f,
         -150.f * 0.8f * cap},
    };
    for (const Case& c : cases) {
        Hero* hero = battleHero(0);
        hero->setPosition(1000.f, 150.f);
        if (c.pose >= 0) hero->setHeroState(c.pose);
        hero->m_bPoisoned = c.poisoned;
        // Run is called directly with its own dt and no frame is stepped, so the whole distance
        // measured comes from this one call. A stick pushed to 2 must move him no further than one
        // pushed to 1.
        hero->Run(c.stick, c.dt);
        EXPECT_NEAR(hero->getPositionX() - 1000.f, c.dx, 1e-3) << c.what;
        EXPECT_NEAR(hero->getPositionY() - 150.f, c.dy, 1e-3) << c.what;
    }
}

// With a movable skill in use the hero walks at 100 units a second, less than a quarter of his
// running speed, and Run must not swap the skill's pose for the running one.
TEST_F(HeroBattleTest, AMovableSkillWalksSlowlyAndCarriesItsFlame) {
    Hero* hero = battleHero(10);
    queueGroup(0, {Skill::Flame_Gun});
    hero->setHeroState(Hero::ARMATURE_GUN_SKILL);
    frames(3);
    ASSERT_TRUE(hero->isUsingMoveableSkill());
    // The flame is a child of the layer, not of the hero, so it does not follow him by itself; Run
    // has to shift it by the same step. Its place is noted before the call for that comparison.
    engine::Node* flame = battleLayer()->getChildByTag(Hero::FLAME_BULLET_TAG);
    const engine::Vec2 flameAt = flame ? flame->getPosition() : engine::Vec2{};
    const engine::Vec2 from = hero->getPosition();
    hero->Run({1.f, 0.f}, 1.f);
    EXPECT_NEAR(hero->getPositionX() - from.x, 100.f * Hero::MAX_RUN_DT, 1e-3);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_GUN_SKILL);
    if (flame) {
        EXPECT_NEAR(flame->getPositionX() - flameAt.x, 100.f * Hero::MAX_RUN_DT, 1e-3);
    }
}

TEST_F(HeroBattleTest, RunningNeverLeavesTheField) {
    const std::pair<engine::Vec2, engine::Vec2> cases[] = {
        {{1940.f, 295.f}, {1.f, 1.f}}, {{105.f, 3.f}, {-1.f, -1.f}}, {{100.f, 0.f}, {-0.7f, -0.7f}}};
    for (auto [from, stick] : cases) {
        Hero* hero = battleHero();
        hero->setPosition(from);
        // Each call can carry him up to 30 units sideways, so twenty are far more than the
        // starting points need. The calls after he has reached the edge check that he is held
        // there on both axes.
        for (int i = 0; i < 20; ++i)
            hero->Run(stick, 1.f);
        EXPECT_FLOAT_EQ(hero->getPositionX(), stick.x > 0 ? Hero::MAX_X : Hero::MIN_X);
        EXPECT_FLOAT_EQ(hero->getPositionY(), stick.y > 0 ? Hero::MAX_Y : Hero::MIN_Y);
    }
}

// --- shooting -------------------------------------------------------------------------------

TEST_F(HeroBattleTest, ALongGunCoolsDownAfterItsShotAndAHandGunShootsOn) {
    struct Case {
        int gun;
        Hero::ArmatureState after;
        float coolDown;
    };
    const Case cases[] = {{0, Hero::ARMATURE_SHOOT, 0.f},
                          {10, Hero::ARMATURE_SHOOT_COOLDOWN, 0.125f},
                          {20, Hero::ARMATURE_SHOOT_COOLDOWN, 0.25f}};
    for (const Case& c : cases) {
        Hero* hero = battleHero(c.gun);
        // What the shoot button does: a long gun is not ready again until it has cooled down.
        hero->m_bCanShoot = false;
        hero->m_ptrWeapon->m_bCanFire = c.gun == 0;
        hero->setHeroState(Hero::ARMATURE_SHOOT);
        finishPose();
        EXPECT_EQ(hero->m_eState, c.after) << c.gun;
        EXPECT_TRUE(hero->m_bCanShoot);
        if (c.gun != 0) {
            EXPECT_FALSE(hero->m_ptrWeapon->m_bCanFire);
            // The extra 0.02 s is a little more than one frame, so the timer has surely had a
            // frame in which to fire.
            seconds(c.coolDown + 0.02f);
            EXPECT_TRUE(hero->m_ptrWeapon->m_bCanFire);
            // The shot's last frame stays on screen while it cools.
            EXPECT_TRUE(hero->getArmature(Hero::ARMATURE_SHOOT)->isVisible());
        }
    }
}

// --- skills ---------------------------------------------------------------------------------

TEST_F(HeroBattleTest, AGroupPlaysItsPosesInSlotOrderThenStandsImmortalForASecond) {
    Hero* hero = battleHero(0);
    queueGroup(1, {Skill::Gatling_Gun, Skill::Ice_Bullet, Skill::Strength_Buff});
    // One assignment sets both the hero's points and the local copy to 100, enough for the group:
    // the first skill takes 15 and leaves 85, the second takes 10 and leaves 75.
    const int mp = hero->m_nMP = 100;
    hero->setHeroState(hero->m_stateQueue.front());
    EXPECT_EQ(hero->getCurrentSkill(), skill(Skill::Gatling_Gun));
    EXPECT_EQ(hero->m_nMP, mp - 15);
    EXPECT_TRUE(hero->getArmature(Hero::ARMATURE_GUN_SKILL)->getBone("genlin")->isDisplayVisible());
    // Moves on to the next entry in the queue without playing the first skill out.
    hero->heroStateChange();
    // Both gun skills share this pose, so the state alone cannot show that the queue moved on. The
    // current skill, the points spent and the hidden genlin bone do.
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_GUN_SKILL);
    EXPECT_EQ(hero->getCurrentSkill(), skill(Skill::Ice_Bullet));
    EXPECT_EQ(hero->getUsingSkill("one_shot_gun_fire"), skill(Skill::Ice_Bullet));
    EXPECT_EQ(hero->m_nMP, mp - 25);
    EXPECT_FALSE(hero->getArmature(Hero::ARMATURE_GUN_SKILL)->getBone("genlin")->isDisplayVisible());
    // The ice bullet ends at its finishing key frame, the buff when its pose ends.
    finishPose();
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_BUFF);
    EXPECT_EQ(hero->getCurrentSkill(), skill(Skill::Strength_Buff));
    EXPECT_FALSE(hero->m_bImmortal);
    finishPose();
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_STAND);
    EXPECT_TRUE(hero->m_stateQueue.empty());
    EXPECT_TRUE(hero->m_bImmortal);
    seconds(1.05f);
    EXPECT_FALSE(hero->m_bImmortal);
}

TEST_F(HeroBattleTest, NoPoseIsTakenWhileUsingASkillOrInDeathAndVictory) {
    Hero* hero = battleHero();
    queueGroup(0, {Skill::BBQ});
    hero->setHeroState(Hero::ARMATURE_BBQ);
    EXPECT_TRUE(hero->isUsingSkill());
    EXPECT_FALSE(hero->canUseSkill());
    EXPECT_TRUE(hero->isInNoResponseState());
    // Each of these poses refuses every later one, so the loop asks for a new hero before trying
    // the second.
    for (Hero::ArmatureState final : {Hero::ARMATURE_DEATH, Hero::ARMATURE_VICTORY}) {
        hero = battleHero();
        hero->setHeroState(final);
        hero->setHeroState(Hero::ARMATURE_RUN);
        EXPECT_EQ(hero->m_eState, final);
        EXPECT_FALSE(hero->canUseSkill());
        EXPECT_TRUE(hero->isInNoResponseState());
    }
}

// --- grenades -------------------------------------------------------------------------------

TEST_F(HeroBattleTest, AGrenadeFliesToTheNearestMonsterInItsBoxButNoCloserThan110) {
    struct Case {
        int direction;
        std::vector<engine::Vec2> monsters; // relative to the hero
        int distance;
    };
    // A monster at 50 is raised to 110, and of two at 200 and 230 the nearer wins. The box is
    // limited in height, as 90 below still counts and 120 above does not. The result is a plain
    // length, so facing left with a monster at -150 gives 150, not -150.
    const Case cases[] = {
        {1, {}, 270},
        {1, {{50.f, 0.f}}, 110},
        {1, {{200.f, 40.f}, {230.f, -20.f}}, 200},
        {1, {{-80.f, 0.f}, {150.f, 120.f}, {300.f, 0.f}}, 270}, // behind, above the box, beyond it
        {0, {{-150.f, -90.f}}, 150},
    };
    for (const Case& c : cases) {
        Hero* hero = battleHero();
        hero->setPosition(1000.f, 150.f);
        hero->turnAround({c.direction == 1 ? 1.f : -1.f, 0.f});
        for (const engine::Vec2& m : c.monsters)
            addMonster(Monster::MONSTER_ZOMBIE, hero->getPosition() + m);
        EXPECT_EQ(hero->getThrowGrenadeDistance(), c.distance) << c.monsters.size();
    }
}

TEST_F(HeroBattleTest, TheThrowingPoseEndsImmortalWithTheGunReady) {
    Hero* hero = battleHero(20);
    // The queue holds just the pose being played, so its end leaves the queue empty and the hero
    // goes back to standing.
    hero->m_stateQueue = {Hero::ARMATURE_THROW_GRENADE};
    // Both flags start out false, so finding them true afterwards proves that the end of the throw
    // set them.
    hero->m_ptrWeapon->m_bCanFire = false;
    hero->m_bResponsive = false;
    hero->setHeroState(Hero::ARMATURE_THROW_GRENADE);
    finishPose();
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_STAND);
    EXPECT_TRUE(hero->m_stateQueue.empty());
    EXPECT_TRUE(hero->m_ptrWeapon->m_bCanFire);
    EXPECT_TRUE(hero->m_bResponsive);
    EXPECT_TRUE(hero->m_bImmortal);
    // A throw protects for two seconds, twice as long as a skill group does.
    seconds(2.05f);
    EXPECT_FALSE(hero->m_bImmortal);
}

// --- hits -----------------------------------------------------------------------------------

TEST_F(HeroBattleTest, AHitTakesTheMonstersDamageClearsTheComboAndKnocksBack) {
    Hero* hero = battleHero();
    hero->setPosition(1000.f, 150.f);
    Monster* zombie = addMonster(Monster::MONSTER_ZOMBIE, {960.f, 150.f});
    BattleField::s_ptrBattleField->m_nComboCount = 7;
    const int hp = hero->m_nHP;
    hero->beAttacked(zombie);
    EXPECT_EQ(hero->m_nHP, hp - zombie->getDamage(player().Stage()));
    EXPECT_EQ(BattleField::s_ptrBattleField->m_nComboCount, 0);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_HIT);
    EXPECT_FALSE(hero->m_bResponsive);
    EXPECT_FALSE(hero->m_bKnockable);
    EXPECT_EQ(played("battle/zombie.ogg"), 1u);
    EXPECT_EQ(played("battle/ghost.ogg"), 1u);
    seconds(0.15f);
    // The zombie stands 40 units to his left, so the push goes to the right, away from it, by 10
    // units.
    EXPECT_FLOAT_EQ(hero->getPositionX(), 1010.f);
    // Not knockable: a second blow only hurts.
    const int hpAfter = hero->m_nHP;
    // The counter is static and still holds the first blow's sounds, so it is put back to zero
    // before the next one.
    Util::s_nSoundPlayingCount = 0;
    hero->beAttacked(zombie);
    EXPECT_LT(hero->m_nHP, hpAfter);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_HIT);
    finishPose();
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_STAND);
    EXPECT_TRUE(hero->m_bResponsive);
    seconds(2.f);
    EXPECT_TRUE(hero->m_bKnockable);
}

// A row passes when health stays as it was and the hero is still knockable, since a blow that
// counts clears that flag. The dead hero's row also shows that health does not fall below 0.
TEST_F(HeroBattleTest, HitsAreIgnoredWhenTheHeroCannotTakeThem) {
    struct Case {
        const char* what;
        void (*setUp)(Hero*);
        float monsterX; // relative to the hero
    };
    const Case cases[] = {
        {"immortal", [](Hero* h) { h->m_bImmortal = true; }, -40.f},
        {"using a skill", [](Hero* h) { h->m_eState = Hero::ARMATURE_GUN_SKILL; }, -40.f},
        {"throwing a grenade", [](Hero* h) { h->m_eState = Hero::ARMATURE_THROW_GRENADE; }, -40.f},
        {"out of the zombie's reach", [](Hero*) {}, -200.f},
        {"dead already", [](Hero* h) { h->m_nHP = 0; }, -40.f},
    };
    for (const Case& c : cases) {
        Hero* hero = battleHero();
        hero->setPosition(1000.f, 150.f);
        Monster* zombie = addMonster(Monster::MONSTER_ZOMBIE, {1000.f + c.monsterX, 150.f});
        // The setups write the fields directly and do not go through setHeroState, so a row
        // changes just the one condition it is about.
        c.setUp(hero);
        const int hp = hero->m_nHP;
        const size_t groans = played("battle/zombie.ogg");
        Util::s_nSoundPlayingCount = 0;
        hero->beAttacked(zombie);
        EXPECT_EQ(hero->m_nHP, hp) << c.what;
        EXPECT_TRUE(hero->m_bKnockable) << c.what;
        // The groan comes whether the blow counts or not.
        EXPECT_EQ(played("battle/zombie.ogg"), groans + 1) << c.what;
    }
}

TEST_F(HeroBattleTest, AtTheFieldsEdgeAHitDoesNotPushTheHero) {
    for (float x : {Hero::MIN_X, Hero::MAX_X}) {
        Hero* hero = battleHero();
        hero->setPosition(x, 150.f);
        // The goblin stands on the inner side of the hero, so the push away from it would carry
        // him out over the edge.
        Monster* goblin = addMonster(Monster::MONSTER_GOBLIN, {x == Hero::MIN_X ? 300.f : 1700.f, 150.f});
        hero->beAttacked(goblin);
        // Longer than the 0.15 s in which the push away from the edge was complete.
        seconds(0.2f);
        EXPECT_FLOAT_EQ(hero->getPositionX(), x);
    }
}

TEST_F(HeroBattleTest, TheLastBlowEntersDeathEvenDuringAHitAndOnlyARevivesBringsItBack) {
    Hero* hero = battleHero();
    hero->setPosition(1000.f, 150.f);
    Monster* zombie = addMonster(Monster::MONSTER_ZOMBIE, {970.f, 150.f});
    hero->beAttacked(zombie);
    ASSERT_EQ(hero->m_eState, Hero::ARMATURE_HIT);
    // With one point left any damage kills, and the result must stop at 0. The hero is still in
    // the hit pose and not knockable, which must not keep him from dying.
    hero->m_nHP = 1;
    hero->beAttacked(zombie);
    EXPECT_EQ(hero->m_nHP, 0);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_DEATH);
    // Asking for another pose has no effect on a dead hero; only revive() further down gets him
    // out.
    hero->setHeroState(Hero::ARMATURE_STAND);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_DEATH);
    finishPose();
    seconds(1.3f);
    // The death pose holds its last frame, the hero has blinked and the offer is up.
    EXPECT_FALSE(hero->getArmature(Hero::ARMATURE_DEATH)->isPlaying());
    EXPECT_TRUE(hero->getArmature(Hero::ARMATURE_DEATH)->isVisible());
    EXPECT_TRUE(hero->isVisible());
    EXPECT_TRUE(BattleField::s_ptrBattleField->isReviveOfferUp());

    // What a paid revive does.
    engine::Director::getInstance().resume();
    BattleField::s_ptrBattleField->hideReviveLayer(true);
    hero->revive();
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_STAND);
    EXPECT_EQ(hero->m_nHP, hero->m_nMaxHP);
    EXPECT_EQ(hero->m_nMP, hero->m_nMaxMP);
    EXPECT_TRUE(hero->m_bImmortal);
    EXPECT_TRUE(hero->m_bCanShoot);
    EXPECT_TRUE(hero->m_bResponsive);
    frames(2);
    EXPECT_TRUE(hero->getArmature(Hero::ARMATURE_STAND)->isPlaying());
    seconds(2.05f);
    EXPECT_FALSE(hero->m_bImmortal);
}

// Either status sets a flag on the hero that goes out by itself after its time. Freezing also
// pauses the hit pose, so the ice breaking, not the pose's end, brings him back to standing.
TEST_F(HeroBattleTest, TheIceDragonFreezesForTwoSecondsAndTheNagaPoisonsForSix) {
    Hero* hero = battleHero();
    hero->setPosition(1000.f, 150.f);
    // The dragon strikes from 300 units away, where a zombie at 200 already misses.
    Monster* dragon = addMonster(Monster::MONSTER_ICE_DRAGON, {700.f, 150.f});
    hero->beAttacked(dragon);
    EXPECT_TRUE(hero->m_bFrozen);
    EXPECT_TRUE(hero->getArmature(Hero::ARMATURE_HIT)->isAnimationPaused());
    seconds(2.05f);
    EXPECT_FALSE(hero->m_bFrozen);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_STAND);
    // The ice is gone after two seconds, but the protection from being knocked lasts three,
    // counted from the blow.
    EXPECT_FALSE(hero->m_bKnockable);
    seconds(1.f);
    EXPECT_TRUE(hero->m_bKnockable);

    // The naga reaches only a hero standing below her.
    Monster* naga = addMonster(Monster::MONSTER_NAGA, {1200.f, 160.f});
    hero->beAttacked(naga);
    EXPECT_TRUE(hero->m_bPoisoned);
    seconds(5.5f);
    EXPECT_TRUE(hero->m_bPoisoned);
    seconds(1.f);
    EXPECT_FALSE(hero->m_bPoisoned);
}

// Out of the ice the stick and the shoot button work at once, whether the blow came while the
// hero stood (a hit pose, paused) or while he fired (back to standing, paused).
TEST_F(HeroBattleTest, WhenTheIceBreaksTheHeroAnswersTheStickAndTheShootButtonAtOnce) {
    for (bool shooting : {false, true}) {
        SCOPED_TRACE(shooting ? "hit while shooting" : "hit while standing");
        Hero* hero = battleHero();
        hero->setPosition(1000.f, 150.f);
        if (shooting) hero->setHeroState(Hero::ARMATURE_SHOOT);
        hero->beAttacked(addMonster(Monster::MONSTER_ICE_DRAGON, {700.f, 150.f}));
        ASSERT_TRUE(hero->m_bFrozen);
        seconds(2.05f);
        ASSERT_FALSE(hero->m_bFrozen);
        // Makes sure the controls are tried while the hero is still unknockable, the stretch in
        // which a leftover lock would show.
        ASSERT_FALSE(hero->m_bKnockable) << "still inside the dragon's 3 s";

        SneakyJoystick* stick = BattleField::s_ptrBattleField->m_ptrJoystick->getJoystick();
        const engine::Vec2 centre = stick->convertToWorldSpace(engine::Vec2{});
        // Twice the radius to the right and half of it up, well past the rim, so the stick is at
        // its full push.
        const engine::Vec2 pushed = centre + engine::Vec2{2.f, 0.5f} * stick->getJoystickRadius();
        const float x0 = hero->getPositionX();
        m_game->touchDown(centre, 0);
        m_game->touchMove(pushed, 0);
        frames(20);
        m_game->touchUp(pushed, 0);
        frames(1);
        // At full stick twenty frames can carry him nearly 150 units, so 20 is a low bar that
        // still proves he ran.
        EXPECT_GT(hero->getPositionX(), x0 + 20.f);

        m_game->touchDown(Harness::worldCentre(*BattleField::s_ptrBattleField->m_ptrControlPanel->getShootButton()), 1);
        frames(2);
        EXPECT_TRUE(hero->isInShootState());
        // The finger goes up again, so the loop's second round does not begin with the button
        // held.
        m_game->touchUp(Harness::worldCentre(*BattleField::s_ptrBattleField->m_ptrControlPanel->getShootButton()), 1);
    }
}

// --- the buff's life ------------------------------------------------------------------------

TEST_F(HeroBattleTest, ABuffAddsItsValueOnceAndGivesItBackWhenItsTimeIsUp) {
    Hero* hero = battleHero();
    auto* strength = static_cast<BuffSkill*>(skill(Skill::Strength_Buff));
    // Read before the buff is used, as the value it has to give back.
    const int base = hero->m_nStrength;
    strength->useSkill();
    const int buffed = base + strength->getCurrentEffect();
    EXPECT_EQ(hero->m_nStrength, buffed);
    EXPECT_EQ(strength->getParent(), hero);
    EXPECT_EQ(BuffSkill::s_BuffIconCounter, 1);
    seconds(60.f);
    strength->useSkill(); // starts the time over, adds nothing
    EXPECT_EQ(hero->m_nStrength, buffed);
    EXPECT_EQ(BuffSkill::s_BuffIconCounter, 1);
    auto* life = static_cast<BuffSkill*>(skill(Skill::HP_Buff));
    life->m_nLevel = 1;
    const int maxHP = hero->m_nMaxHP;
    life->useSkill();
    EXPECT_EQ(hero->m_nMaxHP, maxHP + life->getCurrentEffect());
    // The second buff takes the counter from 1 to 3, so it is not a plain count of the icons
    // showing. It has to be back at 0 when both are gone.
    EXPECT_EQ(BuffSkill::s_BuffIconCounter, 3);
    seconds(100.f);
    EXPECT_EQ(hero->m_nStrength, buffed);
    seconds(20.5f); // 119 s after the second use, and the icon's 1 s fade
    EXPECT_EQ(hero->m_nStrength, base);
    EXPECT_EQ(strength->getParent(), nullptr);
    EXPECT_EQ(hero->m_nMaxHP, maxHP);
    // When the maximum drops back, health gained under the buff must not stay above it.
    EXPECT_LE(hero->m_nHP, maxHP);
    EXPECT_EQ(BuffSkill::s_BuffIconCounter, 0);
}

TEST_F(HeroBattleTest, DeathEndsARunningBuffAtOnceWithoutGivingItsValueBack) {
    Hero* hero = battleHero();
    auto* mana = static_cast<BuffSkill*>(skill(Skill::MP_Buff));
    mana->m_nLevel = 3;
    mana->useSkill();
    const int buffedMax = hero->m_nMaxMP;
    // Death is written straight into the fields, with no blow and no setHeroState, so the buff has
    // to notice it by itself within the next frames.
    hero->m_nHP = 0;
    hero->m_eState = Hero::ARMATURE_DEATH;
    frames(2);
    EXPECT_EQ(mana->getParent(), nullptr);
    // Both pointers have to be cleared along with the removal, or a later use of the skill would
    // find nodes that no longer belong to it.
    EXPECT_EQ(mana->m_ptrBuffEffect, nullptr);
    EXPECT_EQ(mana->m_ptrBuffIcon, nullptr);
    // The raised maximum stays, unlike when a buff runs out in its own time.
    EXPECT_EQ(hero->m_nMaxMP, buffedMax);
}

} // namespace
} // namespace gravok::test

namespace gravok::test {
namespace {

class HeroLogTest : public HeroFixture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // The log keeps a pointer to this fixture's member, so it is set once the base is ready
        // and taken back before the base is torn down. Left in place, it would point to a
        // destroyed object after the test.
        BattleLog::setSink(&m_log);
    }
    void TearDown() override {
        BattleLog::setSink(nullptr);
        HeroFixture::TearDown();
    }
    // Finds the text anywhere in the log. The closing newline in most of the patterns pins the
    // last number, so that hp=4 does not match hp=40.
    bool logged(const std::string& line) const { return m_log.text().find(line) != std::string::npos; }
    BattleLog::StringSink m_log;
};

// The hero's life in the battle's event log: poses, skills, grenades, hits, status, death, revive.
TEST_F(HeroLogTest, TheHerosEventsGoToTheBattleLog) {
    Hero* hero = battleHero();
    hero->setPosition(1000.f, 150.f);
    Monster* naga = addMonster(Monster::MONSTER_NAGA, {1200.f, 160.f});
    // Drops what setting up the battle has logged, so the lines checked next come from the blow.
    m_log.clear();
    const int damage = naga->getDamage(player().Stage());
    const int hp = hero->m_nHP;
    hero->beAttacked(naga);
    // The numbers are the pose values: 0 is standing, 11 the hit pose and 12, further down, death.
    EXPECT_TRUE(logged(" hero_state from=0 to=11\n")) << m_log.text();
    EXPECT_TRUE(logged(" hero_hit monster=4 damage=" + std::to_string(damage) +
                       " hp=" + std::to_string(hp - damage) + "\n"))
        << m_log.text();
    // The same health as in the hit line: being poisoned costs nothing at the moment it starts.
    EXPECT_TRUE(logged(" hero_poisoned hp=" + std::to_string(hp - damage) + "\n")) << m_log.text();

    queueGroup(0, {Skill::Ice_Bullet});
    // The hero is still in his hit pose, so he is put back to standing by hand before the skill
    // starts. With 50 points and a cost of 10 the line must show 40.
    hero->m_eState = Hero::ARMATURE_STAND;
    hero->m_nMP = 50;
    hero->setHeroState(Hero::ARMATURE_GUN_SKILL);
    EXPECT_TRUE(logged(" hero_skill skill=4 mp=40\n")) << m_log.text();

    m_log.clear();
    // A hero using a skill or immortal ignores blows, so both are undone first; otherwise the last
    // blow would not land. Setting the state directly also writes no pose line of its own.
    hero->m_eState = Hero::ARMATURE_STAND;
    hero->m_bImmortal = false;
    hero->m_nHP = 1;
    hero->beAttacked(naga);
    EXPECT_TRUE(logged(" hero_died monster=4\n")) << m_log.text();
    EXPECT_TRUE(logged(" hero_state from=0 to=12\n")) << m_log.text();
    hero->revive();
    // The pose line must start from 12, which shows that revive() leads straight from death to
    // standing.
    EXPECT_TRUE(logged(" hero_state from=12 to=0\n")) << m_log.text();
    EXPECT_TRUE(logged(" hero_revived hp=" + std::to_string(hero->m_nMaxHP))) << m_log.text();
}

} // namespace
} // namespace gravok::test
