// The result panel's reward rules and the stage banner's digit blocks, as tables.
#include "battle/BattleBeginInforLayer.h"
#include "battle/BattleComplete.h"

#include <gtest/gtest.h>

namespace gravok::test {
namespace {

TEST(BattleRewardTest, CrystalBaseGrowsEveryFiftyStagesWithTheBonusOfEveryFifthAndTenthStage) {
    const struct {
        int stage, base;
    } cases[] = {{1, 1},  {4, 1},  {5, 2},  {10, 3},  {15, 2},   {49, 1},
                 {50, 4}, {55, 3}, {99, 2}, {100, 5}, {451, 10}, {460, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(BattleComplete::crystalBase(c.stage), c.base) << "stage " << c.stage;
}

TEST(BattleRewardTest, WinCoinsAddTheStageKillsAndLifePartsEachUnderItsCap) {
    const struct {
        int stage, kills, life, coins;
    } cases[] = {
        {1, 10, 100, 370},             // 100 + 10 x 7 + 200
        {10, 0, 0, 190},               // only the stage part
        {995, 0, 0, 10000},            // the stage part's cap
        {1, 0, 6000, 100 + 10000},     // the life part's cap
        {1000, 3, 0, 10000 + 3 * 100}, // the per-kill factor's cap
        {2, 5, -40, 110 + 5 * 7},      // no negative life part
    };
    for (const auto& c : cases)
        EXPECT_EQ(BattleComplete::winCoins(c.stage, c.kills, c.life), c.coins) << "stage " << c.stage;
}

TEST(BattleRewardTest, TheLifeCrystalNeedsHalfTheMaximumLife) {
    EXPECT_EQ(BattleComplete::lifePercent(49, 100), 49);
    EXPECT_EQ(BattleComplete::lifePercent(50, 100), 50);
    // Above the maximum counts as full life.
    EXPECT_EQ(BattleComplete::lifePercent(250, 100), 100);
    EXPECT_EQ(BattleComplete::lifePercent(10, 0), 100);
    EXPECT_EQ(BattleComplete::winCrystals(1, 49), 1);
    EXPECT_EQ(BattleComplete::winCrystals(1, 50), 2);
    EXPECT_EQ(BattleComplete::winCrystals(100, 100), 6);
}

TEST(BattleRewardTest, TheBannerReservesTwoBlocksPerDigitUpToFourDigits) {
    const struct {
        int stage, blocks;
    } cases[] = {{1, 2}, {9, 2}, {10, 4}, {99, 4}, {100, 6}, {999, 6}, {1000, 8}, {123456, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(BattleBeginInforLayer::digitBlocks(c.stage), c.blocks) << c.stage;
}

} // namespace
} // namespace gravok::test
