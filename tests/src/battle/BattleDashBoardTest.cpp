// The dashboard: refill prices and offers, a refill paid with the last crystals, mana regeneration, the
// progress marker, a dead hero's bottles.
#include "battle/BattleDashBoard.h"

#include "ControlsFixture.h"
#include "engine/node/MaskNode.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

namespace gravok::test {
namespace {

// The tests put a dashboard into the fixture's scene, write the hero's life and mana straight into
// his fields, and then call the board's own update or touch callbacks. The stage and the crystals
// come from the shared profile, so a test sets them through the fixture before the board has to
// judge a price or an offer. The results are read from the board's flags, widgets and node
// positions, and from the hero and the profile after a purchase. Frames are stepped only where
// time itself matters: the liquid rising and the mana timer.
class BattleDashBoardTest : public ControlsFixture {
protected:
    // The check is an EXPECT because gtest's ASSERT macros need a function that returns void. A
    // failed creation is therefore recorded and the null pointer still goes back to the caller.
    BattleDashBoard* makeDashBoard() {
        BattleDashBoard* board = BattleDashBoard::create();
        EXPECT_NE(board, nullptr);
        if (board) m_scene->addChild(board);
        return board;
    }
    // The profile takes a change and not a total, so the difference is passed: going from 50
    // crystals to 2 sends -48.
    void setCrystals(int crystals) { player().upgradeCrystal(crystals - player().Crystal(), false); }
    // Only the hero's fields change here. The board shows the new life after updateHP, so a test
    // calls that next.
    void setLife(int hp, int max) {
        m_hero->m_nHP = hp;
        m_hero->m_nMaxHP = max;
    }
    // A touch-began on a widget, as the layout's callbacks receive it.
    static void touch(BattleDashBoard* board,
                      void (BattleDashBoard::*callback)(engine::Ref*, engine::Widget::TouchEventType)) {
        (board->*callback)(nullptr, engine::Widget::TOUCH_BEGAN);
    }
};

TEST_F(BattleDashBoardTest, ARefillCostsTwoCrystalsAndOneMoreEveryFiftyStagesUpToTen) {
    // The rows fit 2 + stage / 50 in whole numbers, held at 10: stage 49 gives 2 + 0, stage 399
    // gives 2 + 7 = 9, and stage 5000 would give 102 without the limit. They sit in pairs on both
    // sides of a step.
    const struct {
        int stage, cost;
    } cases[] = {{1, 2}, {49, 2}, {50, 3}, {99, 3}, {100, 4}, {399, 9}, {400, 10}, {5000, 10}};
    // One board serves all the rows while the stage changes under it, so the price has to follow
    // the profile's current stage and not the one at creation.
    BattleDashBoard* board = makeDashBoard();
    for (const auto& c : cases) {
        atStage(c.stage);
        EXPECT_EQ(board->getHPMPCrystalCost(), c.cost) << c.stage;
    }
}

TEST_F(BattleDashBoardTest, OnStageOneTheRefillIsOfferedAtOnceElsewhereOnlyBelowNineTenths) {
    // On stage 1 a single lost point is enough. On stage 2 the limit itself counts as low: 90 of
    // 100 is offered and 91 is not.
    const struct {
        int stage, hp;
        bool offered;
    } cases[] = {{1, 100, false}, {1, 99, true}, {2, 99, false}, {2, 91, false}, {2, 90, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " hp " << c.hp);
        atStage(c.stage);
        BattleDashBoard* board = makeDashBoard();
        setLife(c.hp, 100);
        board->updateHP();
        // The flag, the price, the button and the crystal icon must agree, since the icon takes
        // touches as well as the button.
        EXPECT_EQ(board->m_bHPRecoverable, c.offered);
        EXPECT_EQ(board->m_ptrHPCostLabel->isVisible(), c.offered);
        EXPECT_EQ(board->m_ptrHPButton->isTouchEnabled(), c.offered);
        EXPECT_EQ(board->m_ptrHPCrystal->isTouchEnabled(), c.offered);
        // Each row makes its own board, so the old one leaves the scene before the next row
        // changes the hero they would share.
        board->removeFromParent();
    }
}

TEST_F(BattleDashBoardTest, ARefillPaidWithTheLastCrystalsFillsTheBottleAndGreysTheIcons) {
    atStage(2);
    // Two crystals are exactly the price at stage 2, so the purchase is just possible and leaves
    // nothing. The icon must still be white before it.
    setCrystals(2);
    BattleDashBoard* board = makeDashBoard();
    EXPECT_EQ(board->m_ptrHPCrystal->getColor(), engine::Color3B::WHITE);
    setLife(30, 100);
    board->updateHP();
    ASSERT_TRUE(board->m_bHPRecoverable);
    EXPECT_TRUE(board->m_ptrHPBroke1->isVisible());
    touch(board, &BattleDashBoard::HPButtonCallBack);
    EXPECT_EQ(player().Crystal(), 0);
    EXPECT_EQ(m_hero->m_nHP, 100);
    EXPECT_TRUE(m_hero->m_bImmortal);
    EXPECT_FALSE(board->m_bHPRecoverable);
    EXPECT_FALSE(board->m_ptrHPButton->isTouchEnabled());
    EXPECT_FALSE(board->m_ptrHPCostLabel->isVisible());
    EXPECT_FALSE(board->m_ptrHPBroke1->isVisible());
    EXPECT_EQ(board->m_ptrHPLabel->getStringValue(), "100");
    // Both icons turn grey although only life was bought, because both refills are paid from the
    // same crystals.
    EXPECT_EQ(board->m_ptrHPCrystal->getColor(), (engine::Color3B{128, 128, 128}));
    EXPECT_EQ(board->m_ptrMPCrystal->getColor(), (engine::Color3B{128, 128, 128}));
    EXPECT_EQ(soundsPlayed("Audio/hero/recover.ogg"), 1u);
    // The liquid rises back in half a second.
    harness().stepSeconds(0.55f);
    // The stencil sits at -(1 - a) times its height for a share a of life, so the origin means a
    // full bottle.
    EXPECT_EQ(board->m_ptrHPBottle->getStencil()->getPosition(), engine::Vec2{});

    // Too few crystals: a touch does nothing.
    setLife(30, 100);
    // Life is low again before the second touch, so it is the missing crystals and not a full
    // bottle that stop the refill.
    board->updateHP();
    touch(board, &BattleDashBoard::HPButtonCallBack);
    EXPECT_EQ(m_hero->m_nHP, 30);
}

TEST_F(BattleDashBoardTest, ManaComesBackOnePointEveryTwoSecondsAndTheTimerRunsOnWhenFull) {
    BattleDashBoard* board = makeDashBoard();
    m_hero->m_nMaxMP = 50;
    m_hero->m_nMP = 50;
    // The extra 0.05 s carries the run safely past the two-second tick, and what the timer holds
    // afterwards stays under the 0.1 checked below.
    harness().stepSeconds(2.05f);
    EXPECT_EQ(m_hero->m_nMP, 50);
    EXPECT_LT(board->m_fMPRecoverTimer, 0.1f) << "the timer starts over even with nothing to add";
    m_hero->m_nMP = 10;
    // About 0.05 s is left on the timer, so 4.05 s more makes roughly 4.1 s: two ticks, from 10 to
    // 12.
    harness().stepSeconds(4.05f);
    EXPECT_EQ(m_hero->m_nMP, 12);
    EXPECT_EQ(board->m_ptrMPLabel->getStringValue(), "12");
    // Stopped regeneration keeps counting and pays one point on its first frame back.
    board->m_bMPAutoRecover = false;
    // More than two periods pass while regeneration is off, yet the frame after it returns adds
    // one point, 12 to 13, and does not pay the missed ones.
    harness().stepSeconds(5.f);
    EXPECT_EQ(m_hero->m_nMP, 12);
    board->m_bMPAutoRecover = true;
    frames(1);
    EXPECT_EQ(m_hero->m_nMP, 13);
}

TEST_F(BattleDashBoardTest, TheMarkerStopsAtTheEndOfTheArrivalPeriod) {
    BattleDashBoard* board = makeDashBoard();
    board->m_nComingTime = 100;
    const float start = board->m_fProgressIconStartX;
    // The marker moves left, and its way is the bar's width less half the icon's width.
    const float travel = board->m_ptrProgressBar->getContentSize().width -
                         board->m_ptrProgressIcon->getContentSize().width / 2.f;
    board->m_fBattleTime = 50.f;
    // A step of zero seconds recomputes the marker from the battle time set by hand without moving
    // that time on.
    board->update(0.f);
    EXPECT_FLOAT_EQ(board->m_ptrProgressBar->getPercent(), 50.f);
    EXPECT_NEAR(board->m_ptrProgressIcon->getPositionX(), start - travel / 2.f, 1e-3f);
    board->m_fBattleTime = 100.f;
    board->update(0.f);
    const float end = board->m_ptrProgressIcon->getPositionX();
    EXPECT_NEAR(end, start - travel, 1e-3f);
    board->m_fBattleTime = 130.f;
    board->update(0.f);
    // At 130 of 100 seconds an unlimited marker would stand at 1.3 times its travel. It must stay
    // where it was at 100, and the bar, which shows the share of time left, stays at 0.
    EXPECT_FLOAT_EQ(board->m_ptrProgressIcon->getPositionX(), end);
    EXPECT_FLOAT_EQ(board->m_ptrProgressBar->getPercent(), 0.f);
}

TEST_F(BattleDashBoardTest, AtZeroLifeBothRefillsShutAndStayShutEvenThroughTheCrystalIcons) {
    atStage(2);
    // With 50 crystals the price is no obstacle, so a refused refill below can only come from the
    // hero's death.
    setCrystals(50);
    BattleDashBoard* board = makeDashBoard();
    m_hero->m_nMaxMP = 50;
    m_hero->m_nMP = 0;
    board->updateMP();
    EXPECT_TRUE(board->m_ptrHPButton->isEnabled()) << "empty mana disables nothing";
    EXPECT_TRUE(board->m_ptrMPButton->isEnabled());
    EXPECT_FALSE(board->m_ptrMPFlame->isVisible());

    setLife(0, 100);
    board->updateHP();
    EXPECT_FALSE(board->m_ptrHPFlame->isVisible());
    EXPECT_FALSE(board->m_ptrHPButton->isEnabled());
    EXPECT_FALSE(board->m_ptrMPButton->isEnabled());
    // The crystal beside a bottle takes touches like its button; a dead hero buys nothing.
    EXPECT_TRUE(board->m_ptrHPCrystal->isTouchEnabled());
    // The callbacks are called directly, past the disabled buttons, so they have to refuse by
    // themselves.
    touch(board, &BattleDashBoard::HPButtonCallBack);
    touch(board, &BattleDashBoard::MPButtonCallBack);
    EXPECT_EQ(m_hero->m_nHP, 0);
    EXPECT_EQ(m_hero->m_nMP, 0);
    EXPECT_EQ(player().Crystal(), 50);

    // A paid revive, in the order the battle runs it: the offer closes while he still has no
    // life, which must not open the bottles, then his revive refills both and gives the buttons
    // back, each offered again only once its bottle is low.
    board->restoreHP_MPButtonTouchable();
    EXPECT_FALSE(board->m_ptrHPButton->isEnabled());
    board->refillAfterRevive();
    EXPECT_EQ(m_hero->m_nHP, 100);
    EXPECT_EQ(m_hero->m_nMP, 50);
    EXPECT_TRUE(board->m_ptrHPButton->isEnabled());
    EXPECT_TRUE(board->m_ptrMPButton->isEnabled());
    EXPECT_FALSE(board->m_bHPRecoverable);
    EXPECT_FALSE(board->m_ptrHPCostLabel->isVisible()) << "no price pulsing over a full bottle";
    EXPECT_FALSE(board->m_ptrHPButton->isTouchEnabled());
    // 40 of 100 is under the nine-tenths limit, so the offer opens again and the touch shows that
    // the revived hero can buy.
    setLife(40, 100);
    board->updateHP();
    touch(board, &BattleDashBoard::HPButtonCallBack);
    EXPECT_EQ(m_hero->m_nHP, 100);
}

TEST_F(BattleDashBoardTest, ResumingOffersEachRefillByItsOwnBottle) {
    atStage(2);
    BattleDashBoard* board = makeDashBoard();
    m_hero->m_nMaxMP = 50;
    m_hero->m_nMP = 50;
    setLife(40, 100);
    board->updateHP();
    board->updateMP();
    touch(board, &BattleDashBoard::pauseButtonCallBack);
    EXPECT_FALSE(board->m_ptrHPButton->isTouchEnabled());
    // The restore has to judge each bottle anew: life at 40 of 100 is offered, mana at 50 of 50 is
    // not. Switching both on would fail the mana checks.
    board->restoreHP_MPButtonTouchable();
    EXPECT_TRUE(board->m_ptrHPButton->isTouchEnabled());
    EXPECT_TRUE(board->m_ptrHPCrystal->isTouchEnabled());
    EXPECT_FALSE(board->m_ptrMPButton->isTouchEnabled()) << "a full bottle is not refillable after a pause";
    EXPECT_FALSE(board->m_ptrMPCrystal->isTouchEnabled());
}

TEST_F(BattleDashBoardTest, TheFlameRidesTheSinkingLiquidAndTheCracksFollowTheLife) {
    BattleDashBoard* board = makeDashBoard();
    engine::Node* stencil = board->m_ptrHPBottle->getStencil();
    const float h = stencil->getContentSize().height;
    const engine::Vec2 r = board->m_ptrHPBottle->getPosition();
    struct Case {
        int hp;
        bool flame, cracks1, cracks2;
        float scale, x, y;
    };
    // q = -(1 - a) h, e = 1 - a.
    auto q = [h](float a) { return -(1.f - a) * h; };
    // The three lives that show a flame use three different scale formulas: 0.928 at 80, about 1.0
    // at 50 and 0.6 at 10.
    const float s80 = 4.f * 0.2f * 1.16f, s50 = (1.f - 0.25f * 0.55f) * 1.16f, s10 = 0.7f - 0.1f;
    // The first cracks show at 50 and give way to the second at 10, so the two are not shown
    // together in these rows.
    const Case cases[] = {
        {100, false, false, false, 0.f, 0.f, 0.f},
        {96, false, false, false, 0.f, 0.f, 0.f},
        {80, true, false, false, s80, r.x + (q(0.8f) + 26.f) * 1.2f - 3.f,
         r.y + h / 2.f + q(0.8f) - 3.5f * s80},
        {50, true, true, false, s50, r.x - (q(0.5f) + 26.f) * 0.13f - 3.f * s50,
         r.y + h / 2.f + q(0.5f) - 3.5f * s50},
        {10, true, false, true, s10, r.x + 1.f, r.y + q(0.1f) + h / 2.f - 3.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        setLife(c.hp, 100);
        board->updateHP();
        // No frame is stepped before this check: updateHP moves the liquid at once, while a paid
        // refill lets it rise over half a second.
        EXPECT_NEAR(stencil->getPositionY(), q(c.hp / 100.f), 1e-3f);
        EXPECT_EQ(board->m_ptrHPFlame->isVisible(), c.flame);
        EXPECT_EQ(board->m_ptrHPBroke1->isVisible(), c.cracks1);
        EXPECT_EQ(board->m_ptrHPBroke2->isVisible(), c.cracks2);
        // Rows without a flame hold zeros for scale and place, which are fillers and must not be
        // compared.
        if (!c.flame) continue;
        EXPECT_NEAR(board->m_ptrHPFlame->getScale(), c.scale, 1e-4f);
        EXPECT_NEAR(board->m_ptrHPFlame->getPositionX(), c.x, 1e-3f);
        EXPECT_NEAR(board->m_ptrHPFlame->getPositionY(), c.y, 1e-3f);
    }
}

} // namespace
} // namespace gravok::test
