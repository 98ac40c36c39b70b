// The controls in a real battle: two fingers on the joystick and the shoot button, the stick's release, the
// desktop keys, and the scripted player winning, losing and reviving.
#include "BattleFixture.h"
#include "battle/BattleComplete.h"
#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Hero.h"
#include "battle/Monster.h"
#include "battle/ReviveLayer.h"
#include "battle/ScriptedPlayer.h"
#include "battle/SneakyJoystick.h"
#include "battle/SneakyJoystickSkinnedBase.h"
#include "battle/TouchableSprite.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "tests/support/game/FakeHost.h"

#include <cmath>
#include <gtest/gtest.h>

namespace gravok::test {
namespace {

// These tests drive a whole battle from outside: fingers and keys go in through the harness,
// frames are stepped, and the outcome is read from the hero, the field and the profile. The stage
// is stored before the battle scene is made, because the scene takes the profile's stage, and the
// wait for the start needs the field that startBattle sets.
class BattleControlsTest : public BattleFixture {
protected:
    void start(int stage) {
        atStage(stage);
        startBattle();
        waitForStart();
    }
    // A started battle at `stage` whose monsters are gone and stay away, so the hero's pose
    // changes only by the controls.
    void quietBattle(int stage) {
        start(stage);
        // The loop walks a copy of the list, because removing a monster from its parent also takes
        // it out of the layer's own list.
        for (Monster* monster : std::vector<Monster*>(layer()->getMonsters()))
            monster->removeFromParent();
        // An emptied field is otherwise refilled within a second, and the new monsters could hit
        // the hero and change the pose under test.
        layer()->unschedule("comingMonsterCheck");
    }
    SneakyJoystick* stick() const { return m_field->m_ptrJoystick->getJoystick(); }
    engine::Vec2 stickCentre() const { return stick()->convertToWorldSpace(engine::Vec2{}); }
    engine::Vec2 shootCentre() const {
        return Harness::worldCentre(*m_field->m_ptrControlPanel->getShootButton());
    }
    // Plays until the result panel is up or `seconds` have passed.
    bool playUntilResult(float seconds) {
        // The limit is counted in frames, 60 to the second: 180 seconds allow at most 10800 steps.
        // Checking after each single frame stops the battle right where the panel appears.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f); ++frame) {
            m_harness->stepFrames(1);
            // The panel counts only while it has a parent, since the object can exist without
            // being shown, as it does once a revive has been accepted.
            if (m_field->m_ptrBattleComplete && m_field->m_ptrBattleComplete->getParent()) return true;
        }
        return false;
    }
};

TEST_F(BattleControlsTest, TheJoystickAndTheShootButtonAreHeldByTwoFingersAtOnce) {
    quietBattle(2);
    Hero* h = hero();
    const float x0 = h->getPositionX();
    const float r = stick()->getJoystickRadius();
    // A radius of zero would make each drag below a drag of no length, so the test stops here.
    ASSERT_GT(r, 0.f);
    m_harness->touchDown(stickCentre(), 0);
    // The finger goes about 2.06 radii from the centre, well outside the stick. The velocity
    // checked below must still have length 1, so a pull past the rim is cut to full speed.
    m_harness->touchMove(stickCentre() + engine::Vec2{2.f * r, 0.5f * r}, 0);
    // The second finger has its own number, 1, so that the stick's finger, 0, stays down while the
    // button is pressed.
    m_harness->touchDown(shootCentre(), 1);
    m_harness->stepFrames(2);
    EXPECT_TRUE(h->m_bJoystickActive);
    EXPECT_TRUE(m_field->m_ptrControlPanel->getShootButton()->isButtonDown());
    EXPECT_EQ(h->getHeroState(), Hero::ARMATURE_RUN_SHOOT) << "running and shooting with a hand gun";
    EXPECT_NEAR(std::hypot(stick()->getVelocity().x, stick()->getVelocity().y), 1.f, 1e-4f);
    m_harness->stepFrames(20);
    EXPECT_GT(h->getPositionX(), x0 + 20.f);

    // The stick's finger goes: the shoot button's finger keeps shooting on the spot.
    m_harness->touchUp(stickCentre() + engine::Vec2{2.f * r, 0.5f * r}, 0);
    m_harness->stepFrames(1);
    EXPECT_EQ(stick()->getVelocity(), engine::Vec2{});
    EXPECT_FALSE(h->m_bJoystickActive);
    EXPECT_TRUE(m_field->m_ptrControlPanel->getShootButton()->isButtonDown());
    // The place is taken after the frame that saw the release, so the following second must show
    // no movement at all.
    const float x1 = h->getPositionX();
    m_harness->stepSeconds(1.f);
    EXPECT_FLOAT_EQ(h->getPositionX(), x1);
    EXPECT_TRUE(h->isInShootState());
    m_harness->touchUp(shootCentre(), 1);
}

TEST_F(BattleControlsTest, LettingGoOfTheStickStopsARunButNotAShot) {
    quietBattle(2);
    Hero* h = hero();
    const float r = stick()->getJoystickRadius();
    m_harness->touchDown(stickCentre(), 0);
    // The drag goes left and a little down. Direction 0 is the left-facing side, which is what a
    // negative x has to give.
    m_harness->touchMove(stickCentre() + engine::Vec2{-r, -0.4f * r}, 0);
    m_harness->stepFrames(3);
    EXPECT_EQ(h->getHeroState(), Hero::ARMATURE_RUN);
    EXPECT_EQ(h->getDirection(), 0);
    // The release happens at the centre, not where the finger was dragged to. The finger's number
    // ties it to the stick.
    m_harness->touchUp(stickCentre(), 0);
    m_harness->stepFrames(1);
    EXPECT_EQ(h->getHeroState(), Hero::ARMATURE_STAND);

    // The shot and the active flag are set by hand with no finger on the stick. One frame must
    // clear the flag and leave the shooting state alone, unlike the run above, which ended in
    // standing.
    h->setHeroState(Hero::ARMATURE_SHOOT);
    h->m_bJoystickActive = true;
    m_harness->stepFrames(1);
    EXPECT_EQ(h->getHeroState(), Hero::ARMATURE_SHOOT);
    EXPECT_FALSE(h->m_bJoystickActive);
}

TEST_F(BattleControlsTest, ASingleSteeringKeyMovesTheHeroAlongItsLine) {
    quietBattle(2);
    Hero* h = hero();
    const engine::Vec2 start = h->getPosition();
    m_harness->platform().keyDown(engine::KeyCode::Right);
    m_harness->stepSeconds(0.5f);
    m_harness->platform().keyUp(engine::KeyCode::Right);
    // The hero gets two frames after the key is let go to come back to standing.
    m_harness->stepFrames(2);
    EXPECT_GT(h->getPositionX(), start.x + 100.f);
    EXPECT_NEAR(h->getPositionY(), start.y, 0.5f) << "no drift off the line";
    EXPECT_EQ(h->getHeroState(), Hero::ARMATURE_STAND);

    // W is pressed after a run to the right, so direction 1 is left over from that run and must
    // survive a purely vertical move.
    m_harness->platform().keyDown(engine::KeyCode::W);
    m_harness->stepSeconds(0.3f);
    m_harness->platform().keyUp(engine::KeyCode::W);
    m_harness->stepFrames(1);
    EXPECT_GT(h->getPositionY(), start.y + 40.f);
    EXPECT_EQ(h->getDirection(), 1) << "going up does not turn him round";
}

TEST_F(BattleControlsTest, AGoodScriptedPlayerWinsTheFirstStageThroughTheTouchesAlone) {
    start(1);
    ScriptedPlayer::Options options;
    options.skill = 1.f;
    ScriptedPlayer* player = ScriptedPlayer::attachToBattle(options);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(ScriptedPlayer::attachToBattle(options), player) << "one player per battle";
    // Reaching the time limit fails here, before the checks that make sense only for a finished
    // battle. A win moves the stored stage from 1 to 2.
    ASSERT_TRUE(playUntilResult(180.f));
    EXPECT_TRUE(BattleField::s_bBattleWin);
    EXPECT_EQ(Player::getInstance()->Stage(), 2);
    EXPECT_GT(player->stats().framesShooting, 0);
    EXPECT_GT(player->stats().stickPushes, 0);
    EXPECT_GT(player->stats().skillTaps, 0);
}

TEST_F(BattleControlsTest, TheScriptedPlayerBuysALifeRefillWhenLowAndHasTheCrystals) {
    quietBattle(2);
    // The profile takes a change, not a total: with 3 crystals the call adds 7, so ten are left
    // whatever the profile began with.
    Player::getInstance()->upgradeCrystal(10 - Player::getInstance()->Crystal(), false);
    ScriptedPlayer::Options options;
    options.skill = 1.f;
    ScriptedPlayer* player = ScriptedPlayer::attachToBattle(options);
    // A quarter of the life is far below the level at which stage 2 offers a refill. The field is
    // written directly, so the dashboard has to be told through updateHP before it makes the
    // offer.
    hero()->m_nHP = hero()->m_nMaxHP / 4;
    m_field->m_ptrDashBoard->updateHP();
    m_harness->stepFrames(10);
    EXPECT_EQ(player->stats().refillTaps, 1);
    EXPECT_EQ(hero()->m_nHP, hero()->m_nMaxHP);
    // The price at stage 2 is two crystals, so eight of the ten remain, and a single tap must have
    // been enough.
    EXPECT_EQ(Player::getInstance()->Crystal(), 10 - m_field->m_ptrDashBoard->getHPMPCrystalCost());
}

TEST_F(BattleControlsTest, APlayerWhoDoesNothingLosesAndADeclinedReviveKeepsTheStage) {
    start(3);
    ScriptedPlayer::Options options;
    options.skill = 0.f;
    ScriptedPlayer* player = ScriptedPlayer::attachToBattle(options);
    ASSERT_TRUE(playUntilResult(400.f));
    EXPECT_FALSE(BattleField::s_bBattleWin);
    // The one cancel tap is the declined revive. Only after it does the result panel come up with
    // the battle lost.
    EXPECT_EQ(player->stats().cancelTaps, 1);
    EXPECT_EQ(player->stats().framesShooting, 0);
    EXPECT_EQ(Player::getInstance()->Stage(), 3);
}

TEST_F(BattleControlsTest, AnAcceptedReviveIsPaidThroughTheOfferAndTheBattleGoesOn) {
    start(3);
    ScriptedPlayer::Options options;
    options.skill = 0.f;
    options.acceptRevive = true;
    ScriptedPlayer* player = ScriptedPlayer::attachToBattle(options);
    // The loop ends at the first revive tap or after 24000 frames. The check that follows tells
    // the two apart.
    for (int frame = 0; frame < 400 * 60 && player->stats().reviveTaps == 0; ++frame)
        m_harness->stepFrames(1);
    ASSERT_EQ(player->stats().reviveTaps, 1);
    m_harness->stepFrames(2); // the finger comes up on the button
    ASSERT_EQ(m_game->host().payments(), (std::vector<int>{BattleField::REVIVE_PRODUCT}));
    // The answer comes from the test, because the host only records the request. Once it is paid,
    // the battle must run again with full life and no result panel.
    FakeHost::answerPayment(BattleField::REVIVE_PRODUCT, true);
    m_harness->stepFrames(3);
    EXPECT_FALSE(m_harness->director().isPaused());
    EXPECT_EQ(hero()->m_nHP, hero()->m_nMaxHP);
    EXPECT_FALSE(m_field->m_ptrBattleComplete->getParent());
}

} // namespace
} // namespace gravok::test
