// Whole seeded battles played by the scripted player: won, lost with the revive declined, revived once.
#include "BattleFixture.h"
#include "battle/BattleComplete.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "battle/ScriptedPlayer.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "tests/support/game/FakeHost.h"

#include <gtest/gtest.h>

namespace gravok::test {
namespace {

// Plays seeded battles from start to end with a scripted player and checks what each outcome
// leaves in the player, the store and the log. Each test sets the stage first, then calls play,
// which starts the battle and attaches the scripted player. It then steps frames, either through
// playToResult or in loops of its own. The battle itself is read through m_field, which the
// fixture shares with every test here.
class BattleRunTest : public BattleFixture {
protected:
    ScriptedPlayer* play(float skill, bool acceptRevive) {
        startBattle();
        ScriptedPlayer::Options options;
        options.skill = skill;
        options.acceptRevive = acceptRevive;
        return ScriptedPlayer::attachToBattle(options);
    }
    // Steps until the result panel is up (or the time runs out); the store answers every revive
    // the player pays for with `storeAnswer`.
    bool playToResult(float maxSeconds, bool storeAnswer = true) {
        // Counts the payments already answered, which is also the index of the next one to answer.
        // At most one is answered per frame.
        size_t answered = 0;
        // Sixty frames make one second, so 90 seconds allow 5400 steps before the run counts as
        // failed.
        for (int frame = 0; frame < static_cast<int>(maxSeconds * 60.f); ++frame) {
            m_harness->stepFrames(1);
            const std::vector<int> payments = m_game->host().payments();
            if (payments.size() > answered) {
                FakeHost::answerPayment(payments[answered], storeAnswer);
                ++answered;
            }
            if (m_field->m_ptrBattleComplete && m_field->m_ptrBattleComplete->isVisible()) return true;
        }
        return false;
    }
};

TEST_F(BattleRunTest, AStageOneBattleWonPaysAdvancesAndSavesTheHeldBackCounters) {
    Player& player = atStage(1);
    const int coinsBefore = player.Coin();
    const int crystalsBefore = player.Crystal();
    play(1.f, false);
    ASSERT_TRUE(playToResult(90.f)) << "the battle did not end";
    ASSERT_TRUE(BattleField::s_bBattleWin);
    m_harness->stepSeconds(1.f);
    const BattleComplete* result = m_field->m_ptrBattleComplete;
    const int kills = BattleLayer::m_nMonsterKilled;
    EXPECT_GE(kills, 2);
    EXPECT_GT(result->m_nRewardCoins, 0);
    EXPECT_GE(player.Coin(), coinsBefore + result->m_nRewardCoins) << "kills pay on top";
    // Unlike the coins, the crystals match exactly, so nothing but the result panel may pay them
    // during this battle.
    EXPECT_EQ(player.Crystal(), crystalsBefore + result->m_nRewardCrystals);
    EXPECT_EQ(player.Stage(), 2);
    EXPECT_EQ(store().getIntegerForKey(Player::STAGE), 2);
    EXPECT_EQ(store().getIntegerForKey(Player::COIN), player.Coin());
    EXPECT_EQ(store().getIntegerForKey("Achieve_MonsterKiller"), kills);
    EXPECT_EQ(countLines("battleWon"), 1u);
    // The flame gun opens at stage 2, but stage 2 never announces a new skill.
    EXPECT_FALSE(player.SkillNew());

    // The second life of the process reads the same.
    const int coins = player.Coin();
    restart();
    EXPECT_EQ(Player::getInstance()->Stage(), 2);
    EXPECT_EQ(Player::getInstance()->Coin(), coins);
}

TEST_F(BattleRunTest, ALostBattleWithTheReviveDeclinedDoesNotAdvance) {
    Player& player = atStage(3);
    const int crystals = player.Crystal();
    // A skill of 0.02 loses the battle where 1 wins it.
    play(0.02f, false);
    ASSERT_TRUE(playToResult(200.f));
    EXPECT_FALSE(BattleField::s_bBattleWin);
    EXPECT_EQ(countLines("reviveOffered"), 1u);
    EXPECT_TRUE(m_game->host().payments().empty());
    EXPECT_EQ(player.Stage(), 3);
    EXPECT_EQ(store().getIntegerForKey(Player::STAGE), 3);
    // A lost battle may still pay crystals, so the expected sum takes the panel's own figure.
    EXPECT_EQ(player.Crystal(), crystals + m_field->m_ptrBattleComplete->m_nRewardCrystals);
}

TEST_F(BattleRunTest, APaidReviveResumesTheBattleWhereItStood) {
    atStage(3);
    play(0.02f, true);
    // Until the first death.
    for (int frame = 0; frame < 200 * 60 && countLines("reviveOffered") == 0; ++frame)
        m_harness->stepFrames(1);
    ASSERT_EQ(countLines("reviveOffered"), 1u);
    // Taken while the offer stands. The later check needs a larger value, so a count that started
    // over from zero would fail unless it overtook this one.
    const int seconds = m_field->m_ptrBattleLayer->m_nComingSeconds;
    // Gives the scripted player up to two seconds to accept. It has to act while the offer is
    // pausing the director.
    for (int frame = 0; frame < 120 && m_game->host().payments().empty(); ++frame)
        m_harness->stepFrames(1);
    ASSERT_EQ(m_game->host().payments(), std::vector<int>{BattleField::REVIVE_PRODUCT});
    EXPECT_TRUE(m_harness->director().isPaused());
    FakeHost::answerPayment(BattleField::REVIVE_PRODUCT, true);
    m_harness->stepFrames(2);
    EXPECT_FALSE(m_harness->director().isPaused());
    EXPECT_FALSE(m_field->isReviveOfferUp());
    EXPECT_EQ(hero()->m_nHP, hero()->m_nMaxHP);
    EXPECT_EQ(countLines("reviveResult"), 1u);
    m_harness->stepSeconds(2.f);
    EXPECT_GT(m_field->m_ptrBattleLayer->m_nComingSeconds, seconds) << "the arrivals go on";
    // The same answer delivered again changes nothing.
    hero()->m_nHP = 1;
    FakeHost::answerPayment(BattleField::REVIVE_PRODUCT, true);
    m_harness->stepFrames(2);
    EXPECT_EQ(hero()->m_nHP, 1);
    EXPECT_EQ(countLines("reviveResultIgnored"), 1u);
}

} // namespace
} // namespace gravok::test
