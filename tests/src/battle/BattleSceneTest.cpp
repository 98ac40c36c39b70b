// The battle scene: the opening, the camera, the combo bonus, pause, the paid revive, the result and the ways
// out.
#include "BattleFixture.h"
#include "battle/BattleBeginInforLayer.h"
#include "battle/BattleComplete.h"
#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Hero.h"
#include "battle/PauseLayer.h"
#include "battle/ReviveLayer.h"
#include "catalogue/Achievement.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/MainMenu.h"

#include <gtest/gtest.h>

namespace gravok::test {
namespace {

// Drives a whole battle through the headless harness and checks what the field, its dialogs, the
// player's counts, the store and the audio device hold afterwards. A test picks a stage, starts
// the battle and, where later steps need a running fight, waits for its start; then it sets state
// directly or calls button callbacks, and steps frames so that timed work can happen. Death takes
// a fixed path: life set to zero, the revive offer shown, then a purchase answer or a cancel,
// which leads back to the fight or on to the result panel. Player, MainMenu, BattleField and
// BattleLayer keep static state, so the tests that loop over cases rebuild the fixture for each
// one.
class BattleSceneTest : public BattleFixture {
protected:
    engine::Director& director() { return m_harness->director(); }
    // The store's answer to a purchase, as the host delivers it, taken up on the next frame.
    void storeAnswers(int product, bool success) {
        JniUtil::onAddCrystal(product, success);
        m_harness->stepFrames(2);
    }
    // Opens the revive offer directly instead of playing a fatal hit. It does not touch the hero's
    // life, so a test that needs a dead hero sets m_nHP to 0 first. On return the director is
    // paused, and battle time stands still until the offer is answered.
    void killHero() {
        m_field->showReviveLayer();
        m_harness->stepSeconds(0.5f); // the offer pops in, then pauses the director
    }
    // Calls the button's handler itself, so no touch position or hit test is involved. This only
    // begins the purchase; the battle goes on once storeAnswers delivers a result.
    void tapRevive() {
        m_field->m_ptrReviveLayer->buttonReviveCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    }
    void tapCancel() {
        m_field->m_ptrReviveLayer->buttonCancelCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    }
    // The music in play is this pack file.
    bool playing(const std::string& track) {
        // Compares only the tail of the path, so the folder in front of the track does not matter.
        // The size test has to come first: with a shorter or empty name the unsigned subtraction
        // would wrap round, and compare would throw for a start beyond the string's end.
        const std::string& music = m_harness->audio().currentMusic();
        return music.size() >= track.size() &&
               music.compare(music.size() - track.size(), track.size(), track) == 0;
    }
    // The panel may exist without being on screen, so having a parent is what counts as shown.
    bool resultShown() const {
        return m_field->m_ptrBattleComplete && m_field->m_ptrBattleComplete->getParent();
    }
};

TEST_F(BattleSceneTest, TheCameraKeepsTheHeroCentredAndStopsAtBothEndsOfTheField) {
    const float w = 1363.f;
    // The offset is half the view minus the hero's x, held between 0 and the view's width minus
    // the field's 2046. With w = 1363 a hero at 1000 gives 681.5 - 1000 = -318.5. The left stop
    // holds up to x = 681.5, and the right stop of -683 begins at x = 1364.5, so the second and
    // fourth rows sit exactly on the two limits.
    const struct {
        float heroX, offset;
    } cases[] = {{0.f, 0.f},
                 {w / 2.f, 0.f},
                 {1000.f, w / 2.f - 1000.f},
                 {2046.f - w / 2.f, w - 2046.f},
                 {2046.f, w - 2046.f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(BattleField::cameraOffset(c.heroX, w), c.offset) << c.heroX;
}

TEST_F(BattleSceneTest, StageOneStartsAtOnceWithTheControlsShown) {
    atStage(1);
    startBattle();
    ASSERT_NE(m_field, nullptr);
    EXPECT_TRUE(m_field->m_bBattleStarted);
    EXPECT_FALSE(m_field->m_ptrBeginInfor->isVisible());
    EXPECT_TRUE(m_field->m_ptrControlPanel->isVisible());
    EXPECT_EQ(Player::getInstance()->TutorialStep(), 1);
    EXPECT_EQ(countLines("battleStart"), 1u);
}

TEST_F(BattleSceneTest, LaterStagesSweepTheFieldAndStartTwoPointSevenSecondsAfterTheEntry) {
    atStage(11);
    startBattle();
    EXPECT_FALSE(m_field->m_bBattleStarted);
    EXPECT_FALSE(m_field->m_ptrControlPanel->isVisible());
    EXPECT_TRUE(m_field->m_ptrBeginInfor->isVisible());
    // Stage 11 is not a fifth stage: the bonus note is hidden.
    EXPECT_FALSE(m_field->m_ptrBeginInfor->m_ptrCrystalView->isVisible());
    m_harness->stepSeconds(1.8f);
    EXPECT_LT(m_field->getPositionX(), -100.f) << "the sweep shows the right end of the field";
    // The steps add up around the 2.7 seconds: 1.8 + 0.8 = 2.6 is still too early, and another
    // 0.15 makes 2.75, just past the start. A change to the opening's timing must move these steps
    // with it.
    m_harness->stepSeconds(0.8f);
    EXPECT_FALSE(m_field->m_bBattleStarted);
    m_harness->stepSeconds(0.15f);
    EXPECT_TRUE(m_field->m_bBattleStarted);
    EXPECT_TRUE(m_field->m_ptrControlPanel->isVisible());
    EXPECT_FLOAT_EQ(m_field->getPositionX(), 0.f);
    EXPECT_TRUE(playing("Audio/village.ogg"));
    EXPECT_TRUE(MainMenu::bChangeBgm);
}

TEST_F(BattleSceneTest, AFifthStageKeepsTheBannersBonusNote) {
    atStage(10);
    startBattle();
    EXPECT_TRUE(m_field->m_ptrBeginInfor->m_ptrCrystalView->isVisible());
    EXPECT_TRUE(m_field->m_ptrBeginInfor->m_ptrExtraInfoView->isVisible());
}

TEST_F(BattleSceneTest, TheAttackBonusFollowsTheComboAndOutlivesAHitForItsTenSeconds) {
    atStage(1);
    startBattle();
    // The count is set by hand and the effect called directly, which stands for the tenth hit
    // without needing monsters to strike. Ten hits light the smaller bonus, fifty the larger one,
    // and only one of the two labels is visible at a time.
    m_field->m_nComboCount = 10;
    m_field->playComboFireEffect();
    EXPECT_TRUE(m_field->m_bATKPlus);
    EXPECT_EQ(m_field->m_nComboFireMark, 10);
    EXPECT_TRUE(m_field->m_ptrATKPlus5->isVisible());
    EXPECT_FALSE(m_field->m_ptrATKPlus10->isVisible());

    // Five seconds use up half of the first bonus before the second begins, so that a restarted
    // timer can be told from one that merely runs on.
    m_harness->stepSeconds(5.f);
    m_field->m_nComboCount = 50;
    m_field->playComboFireEffect();
    EXPECT_FALSE(m_field->m_ptrATKPlus5->isVisible());
    EXPECT_TRUE(m_field->m_ptrATKPlus10->isVisible());

    // A hit on the hero clears the count and the display but not the running bonus.
    m_field->clearCombo();
    EXPECT_EQ(m_field->m_nComboCount, 0);
    EXPECT_FALSE(m_field->m_ptrATKPlus10->isVisible());
    EXPECT_TRUE(m_field->m_bATKPlus);
    // The restarted bonus runs ten seconds from its restart.
    m_harness->stepSeconds(9.8f);
    // Here 14.8 seconds have passed since the first bonus began, well beyond its own ten, so the
    // bonus can only still be on because the fifty-hit effect restarted the clock. The next 0.3
    // seconds bring the second run to 10.1 and end it.
    EXPECT_TRUE(m_field->m_bATKPlus);
    m_harness->stepSeconds(0.3f);
    EXPECT_FALSE(m_field->m_bATKPlus);
    EXPECT_EQ(m_field->m_nComboFireMark, 0);
}

// The bonus goes with the hero's life: a revived hero fights without it until he earns a new one.
TEST_F(BattleSceneTest, TheAttackBonusEndsWhenTheHeroDiesAndARevivedHeroStartsWithout) {
    atStage(2);
    startBattle();
    waitForStart();
    m_field->m_nComboCount = 12;
    m_field->playComboFireEffect();
    ASSERT_TRUE(m_field->m_bATKPlus);
    // Clearing the combo alone leaves the bonus running, as the test above shows. The bonus found
    // gone after killHero was therefore ended by the death: the half second stepped there is far
    // too short for the ten seconds to run out.
    m_field->clearCombo(); // the last blow
    hero()->m_nHP = 0;
    killHero();
    EXPECT_FALSE(m_field->m_bATKPlus);
    tapRevive();
    storeAnswers(BattleField::REVIVE_PRODUCT, true);
    ASSERT_FALSE(m_field->isReviveOfferUp());
    // Twelve seconds are longer than a full bonus, so anything left over from the earlier life
    // would have come to its end by now. The bonus must be off here and must still be ready to
    // start again below.
    m_harness->stepSeconds(12.f);
    EXPECT_FALSE(m_field->m_bATKPlus);
    m_field->m_nComboCount = 10;
    m_field->playComboFireEffect();
    EXPECT_TRUE(m_field->m_bATKPlus) << "ten hits start a new bonus";
}

TEST_F(BattleSceneTest, PauseAndResumeKeepTheDirectorAndTheMusicRight) {
    atStage(2);
    startBattle();
    waitForStart();
    auto& audio = m_harness->audio();
    ASSERT_TRUE(playing("Audio/forest.ogg"));
    m_field->m_ptrDashBoard->showPauseDialog();
    EXPECT_TRUE(director().isPaused());
    EXPECT_TRUE(audio.isMusicPaused());
    ASSERT_NE(m_field->m_ptrPauseLayer->getParent(), nullptr);
    m_field->m_ptrPauseLayer->resumeButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(m_field->m_ptrPauseLayer->getParent(), nullptr);
    EXPECT_TRUE(audio.isMusicPlaying());
    // Resume has to give the pause button its touch back, or the player could not tap it for a
    // second pause.
    EXPECT_TRUE(m_field->m_ptrDashBoard->m_ptrPauseButton->isTouchEnabled());

    // After a lost focus the music starts over instead.
    JniUtil::onWindowFocusChanged(false); // the host reports the window's focus
    m_harness->stepFrames(1);
    ASSERT_NE(m_field->m_ptrPauseLayer->getParent(), nullptr);
    // This flag separates the two ways of resuming. After an ordinary pause the music continues
    // where it stopped; after a lost focus it is not marked as paused, so resume has to play the
    // track anew, which the count below sees as exactly one more PlayMusic.
    EXPECT_FALSE(m_field->m_bMusicPaused);
    const size_t plays = audio.count(engine::RecordingAudioDevice::Op::PlayMusic);
    m_field->m_ptrPauseLayer->resumeButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(audio.count(engine::RecordingAudioDevice::Op::PlayMusic), plays + 1);
}

// A battle whose dashboard could not be built (its layout missing) has no pause to open on a lost
// focus, but its music stops all the same.
TEST_F(BattleSceneTest, ALostFocusStopsTheMusicOfABattleWithoutADashboard) {
    atStage(2);
    startBattle();
    waitForStart();
    ASSERT_TRUE(playing("Audio/forest.ogg"));
    m_field->m_ptrDashBoard->removeFromParent();
    // The pointer is cleared together with the node, so the field looks like one that never got a
    // dashboard. A pointer left behind could refer to a node already freed.
    m_field->m_ptrDashBoard = nullptr;
    JniUtil::onWindowFocusChanged(false);
    m_harness->stepFrames(1);
    EXPECT_FALSE(m_harness->audio().isMusicPlaying());
    EXPECT_EQ(m_field->m_ptrPauseLayer->getParent(), nullptr);
}

TEST_F(BattleSceneTest, QuitAndRestartBothLeaveForTheMenuWithTheDirectorRunningAndTheCountsSaved) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        // gtest has already run SetUp once before the body and runs TearDown once after it.
        // Tearing down first and setting up again keeps the calls paired and gives each pass a
        // fresh battle.
        TearDown();
        SetUp();
        atStage(3);
        startBattle();
        waitForStart();
        Player::getInstance()->upgradeCoin(55, false); // a kill's coins wait for the battle's end
        Achievement::CheckAchievement(Achievement::MonsterKiller, 4);
        // The time scale belongs to the director, which outlives the battle. Unless leaving sets
        // it back to 1, the menu would run at a fifth of its speed.
        director().setTimeScale(0.2f); // the slow-motion ending
        m_field->m_ptrDashBoard->showPauseDialog();
        ASSERT_TRUE(director().isPaused());
        PauseLayer* pause = m_field->m_ptrPauseLayer;
        if (restart)
            pause->restartButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        else
            pause->quitButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        EXPECT_FALSE(director().isPaused());
        EXPECT_FLOAT_EQ(director().getTimeScale(), 1.f);
        // The hero goes with the battle, so the player must drop its pointer to him. The stage
        // stays at 3 as well, because neither way out counts as a win.
        EXPECT_EQ(Player::getInstance()->m_ptrHero, nullptr);
        EXPECT_EQ(Player::getInstance()->Stage(), 3);
        // The coins were added without saving, so the store matches the player only if leaving the
        // battle wrote them. The same holds for the four kills under the achievement's key.
        EXPECT_EQ(store().getIntegerForKey(Player::COIN), Player::getInstance()->Coin());
        EXPECT_EQ(store().getIntegerForKey("Achieve_MonsterKiller"), 4);
    }
}

TEST_F(BattleSceneTest, APaidReviveIsTakenUpUnderThePausedDirectorAndResumesTheBattle) {
    atStage(2);
    startBattle();
    waitForStart();
    hero()->m_nHP = 0;
    killHero();
    ASSERT_TRUE(m_field->isReviveOfferUp());
    // The veil is a child of the field, separate from the offer, so closing the offer must remove
    // it too; otherwise it would stay over the resumed battle.
    EXPECT_NE(m_field->getChildByTag(BattleField::REVIVE_VEIL_TAG), nullptr);
    EXPECT_TRUE(director().isPaused());
    EXPECT_TRUE(m_harness->audio().isMusicPaused());

    tapRevive();
    EXPECT_TRUE(m_field->m_ptrReviveLayer->isPurchasePending());
    EXPECT_FALSE(m_field->m_ptrReviveLayer->m_ptrReviveButton->isEnabled()) << "one purchase at a time";
    storeAnswers(BattleField::REVIVE_PRODUCT, true);
    EXPECT_FALSE(director().isPaused());
    EXPECT_FALSE(m_field->isReviveOfferUp());
    EXPECT_EQ(m_field->getChildByTag(BattleField::REVIVE_VEIL_TAG), nullptr);
    EXPECT_EQ(hero()->m_nHP, hero()->m_nMaxHP);
    EXPECT_TRUE(m_harness->audio().isMusicPlaying());
    EXPECT_TRUE(m_field->m_ptrDashBoard->m_bMPAutoRecover);
    EXPECT_FALSE(resultShown());

    // A second answer to the same purchase changes nothing.
    hero()->m_nHP = 1;
    // Life was lowered to 1 first because a second refill of a full hero would not show. The
    // purchase was used up by the first answer, so this one finds nothing pending.
    storeAnswers(BattleField::REVIVE_PRODUCT, true);
    EXPECT_EQ(hero()->m_nHP, 1);
    EXPECT_FALSE(resultShown());
}

// Death shuts both refill buttons; the paid revive gives them back for the rest of the battle,
// each offered again once its bottle is low, with no price left pulsing over a full one.
TEST_F(BattleSceneTest, APaidReviveGivesBothRefillButtonsBack) {
    atStage(2);
    startBattle();
    waitForStart();
    BattleDashBoard* board = m_field->m_ptrDashBoard;
    hero()->m_nHP = 0;
    // At zero life this update disables both refill buttons, the one for MP included.
    board->updateHP(); // as the last blow does
    ASSERT_FALSE(board->m_ptrHPButton->isEnabled());
    ASSERT_FALSE(board->m_ptrMPButton->isEnabled());
    killHero();
    tapRevive();
    storeAnswers(BattleField::REVIVE_PRODUCT, true);
    ASSERT_EQ(hero()->m_nHP, hero()->m_nMaxHP);
    EXPECT_TRUE(board->m_ptrHPButton->isEnabled());
    EXPECT_TRUE(board->m_ptrMPButton->isEnabled());
    EXPECT_FALSE(board->m_ptrHPCostLabel->isVisible());
    // Two switches work together here: enabled means the button is in use for this battle, touch
    // enabled means a refill is on offer right now. A revive restores the first, while the second
    // waits until the life is low, as it is at half the maximum below.
    EXPECT_FALSE(board->m_ptrHPButton->isTouchEnabled()) << "a full bottle is not on offer";

    hero()->m_nHP = hero()->m_nMaxHP / 2;
    board->updateHP();
    EXPECT_TRUE(board->m_ptrHPButton->isTouchEnabled());
    EXPECT_TRUE(board->m_ptrHPCostLabel->isVisible());
    const int crystals = Player::getInstance()->Crystal();
    // The refill acts when the touch begins, unlike the dialog buttons in these tests, which act
    // when it ends.
    board->HPButtonCallBack(nullptr, engine::Widget::TOUCH_BEGAN);
    EXPECT_EQ(hero()->m_nHP, hero()->m_nMaxHP);
    EXPECT_EQ(Player::getInstance()->Crystal(), crystals - board->getHPMPCrystalCost());
}

TEST_F(BattleSceneTest, AnAnswerAfterTheCancelOrWithoutAPurchaseChangesNothing) {
    atStage(2);
    startBattle();
    waitForStart();
    hero()->m_nHP = 0;
    killHero();
    // The store answers though nothing was bought from this offer.
    storeAnswers(BattleField::REVIVE_PRODUCT, true);
    // An answer counts only while this offer has a purchase pending, so a stray success neither
    // closes the offer nor revives the hero.
    EXPECT_TRUE(m_field->isReviveOfferUp());
    EXPECT_EQ(hero()->m_nHP, 0);

    tapRevive();
    tapCancel();
    // A paused director is allowed here only if the result panel is up, since the lost panel holds
    // the battle itself. A pause with no panel would leave the player stuck.
    EXPECT_FALSE(director().isPaused() && !resultShown());
    ASSERT_TRUE(resultShown());
    const int stage = Player::getInstance()->Stage();
    storeAnswers(BattleField::REVIVE_PRODUCT, true);
    EXPECT_EQ(hero()->m_nHP, 0);
    EXPECT_FALSE(m_field->isReviveOfferUp());
    // The late success must not revive the hero behind the result, nor move the stage that was
    // read before it arrived.
    EXPECT_EQ(Player::getInstance()->Stage(), stage);
}

TEST_F(BattleSceneTest, AFailedPurchaseActsAsTheCancelAndALostBattleDoesNotAdvance) {
    atStage(4);
    startBattle();
    waitForStart();
    const int coins = Player::getInstance()->Coin();
    hero()->m_nHP = 0;
    killHero();
    tapRevive();
    storeAnswers(BattleField::REVIVE_PRODUCT, false);
    EXPECT_FALSE(m_field->isReviveOfferUp());
    ASSERT_TRUE(resultShown());
    EXPECT_TRUE(director().isPaused()) << "the lost panel holds the battle";
    EXPECT_EQ(m_harness->audio().playCount("Audio/ui/lose.ogg"), 1u);
    EXPECT_EQ(Player::getInstance()->Stage(), 4);
    // The reward is zero here, so the two checks together say that this early loss leaves the
    // coins as they were.
    EXPECT_EQ(Player::getInstance()->Coin(), coins + m_field->m_ptrBattleComplete->m_nRewardCoins);
    EXPECT_EQ(m_field->m_ptrBattleComplete->m_nRewardCoins, 0);

    // Retry leads out with the director running again.
    m_field->m_ptrBattleComplete->continueCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(store().getIntegerForKey(Player::STAGE), 4);
}

// The consolation crystals a lost battle's panel shows are paid, and kept: on stage 4 a refill
// bought with crystals earns exactly one back from an early loss, and nothing without it.
TEST_F(BattleSceneTest, ALostBattlePaysTheConsolationCrystalsItShows) {
    const struct {
        bool refillBought;
        int crystals;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refillBought);
        TearDown();
        SetUp();
        atStage(4);
        startBattle();
        waitForStart();
        const int before = Player::getInstance()->Crystal();
        // The flag is set directly instead of buying a refill, so no crystals are spent and the
        // difference from the earlier count is the consolation alone.
        layer()->m_bCrystalRecoveryUsed = c.refillBought;
        hero()->m_nHP = 0;
        killHero();
        tapCancel();
        ASSERT_TRUE(resultShown());
        BattleComplete* result = m_field->m_ptrBattleComplete;
        EXPECT_EQ(result->m_nRewardCrystals, c.crystals);
        auto* shown = engine::findWidgetAs<engine::TextAtlas>(result, "LabelAtlasDiamond");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getStringValue(), std::to_string(c.crystals));
        EXPECT_EQ(Player::getInstance()->Crystal(), before + c.crystals);
        // The panel, the player and the store must agree on the same number. The default is passed
        // because a player whose crystals were never written reads as having that many.
        EXPECT_EQ(store().getIntegerForKey(Player::CRYSTAL, Player::DEFAULT_CRYSTAL), before + c.crystals);
    }
}

TEST_F(BattleSceneTest, AResultWithAnotherProductIsConsumedWithoutEffect) {
    atStage(2);
    startBattle();
    waitForStart();
    hero()->m_nHP = 0;
    killHero();
    tapRevive();
    storeAnswers(12, true);
    // The menu's purchase marks must stay untouched, or the next menu would act on a purchase made
    // in the battle. The revive purchase itself remains pending, still waiting for its own
    // product.
    EXPECT_FALSE(MainMenu::s_bNeedUpdateCoinCrystal);
    EXPECT_EQ(MainMenu::s_nAddtionalPayIndex, -1);
    EXPECT_TRUE(m_field->isReviveOfferUp());
    EXPECT_TRUE(m_field->m_ptrReviveLayer->isPurchasePending());
}

TEST_F(BattleSceneTest, AWonBattlePaysAdvancesAndKeepsWhatItSavedOverARestart) {
    atStage(5);
    startBattle();
    waitForStart();
    Player* player = Player::getInstance();
    const int coins = player->Coin();
    const int crystals = player->Crystal();
    const int grenades = player->Grenade();
    BattleLayer::m_nMonsterKilled = 12;
    hero()->m_nHP = hero()->m_nMaxHP;
    Achievement::CheckAchievement(Achievement::ComboNumber, 33);
    // The win flag is static and decides which result the panel shows, so it has to be set before
    // the panel is opened.
    BattleField::s_bBattleWin = true;
    m_field->showBattleCompleteLayer();
    BattleComplete* result = m_field->m_ptrBattleComplete;
    // The expected reward uses the literal 5 because showing the panel has already moved the
    // player on to stage 6. Crystals come to 2 for the base of stage 5 plus 1 for finishing with
    // at least half the life, 3 in all.
    EXPECT_EQ(result->m_nRewardCoins, BattleComplete::winCoins(5, 12, hero()->m_nHP));
    EXPECT_EQ(result->m_nRewardCrystals, BattleComplete::crystalBase(5) + 1);
    EXPECT_EQ(player->Coin(), coins + result->m_nRewardCoins);
    EXPECT_EQ(player->Crystal(), crystals + result->m_nRewardCrystals);
    EXPECT_EQ(player->Grenade(), grenades + 1) << "every fifth stage adds a grenade";
    EXPECT_EQ(player->Stage(), 6);
    EXPECT_EQ(store().getIntegerForKey(Player::STAGE), 6);
    EXPECT_EQ(store().getIntegerForKey("Achieve_ComboNumber"), 33);
    EXPECT_EQ(store().getIntegerForKey(Player::COIN), player->Coin());
    EXPECT_GE(result->m_nDroppedJewel, 0);
    EXPECT_EQ(countLines("reward"), 1u);
    // Shown once: asking again pays nothing more.
    result->showBattleResult();
    EXPECT_EQ(player->Coin(), coins + result->m_nRewardCoins);
    // A won battle leaves the director running, unlike a lost one, and the panel slides in on
    // ordinary battle time.
    EXPECT_FALSE(director().isPaused());
    m_harness->stepSeconds(0.8f);
    EXPECT_FLOAT_EQ(result->getPositionY(), 0.f) << "the panel has landed";
}

// Escape on the desktop: the first press pauses (once the battle has started), the second resumes.
TEST_F(BattleSceneTest, TheBackKeyPausesOnceTheBattleHasStartedAndASecondPressResumes) {
    atStage(2);
    startBattle();
    m_harness->pressBack();
    EXPECT_EQ(m_field->m_ptrPauseLayer->getParent(), nullptr);
    waitForStart();
    // Two rounds show that a resume leaves everything ready for the next pause, not just for the
    // first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_harness->pressBack();
        EXPECT_NE(m_field->m_ptrPauseLayer->getParent(), nullptr);
        EXPECT_TRUE(director().isPaused());
        EXPECT_TRUE(m_harness->audio().isMusicPaused());
        m_harness->pressBack();
        EXPECT_EQ(m_field->m_ptrPauseLayer->getParent(), nullptr);
        EXPECT_FALSE(director().isPaused());
        EXPECT_TRUE(m_harness->audio().isMusicPlaying());
        EXPECT_TRUE(m_field->m_ptrDashBoard->m_ptrPauseButton->isTouchEnabled());
        m_harness->stepFrames(1);
    }
    // Behind the revive offer the back key neither pauses nor closes anything.
    hero()->m_nHP = 0;
    killHero();
    m_harness->pressBack();
    EXPECT_EQ(m_field->m_ptrPauseLayer->getParent(), nullptr);
    EXPECT_TRUE(m_field->isReviveOfferUp());
}

// The offer names its price in either language.
TEST_F(BattleSceneTest, TheReviveOfferShowsItsPrice) {
    const struct {
        int language;
        const char* price;
    } cases[] = {{Cover::LANGUAGE_CHINESE, "\u00a52"}, {Cover::LANGUAGE_ENGLISH, "$2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        TearDown();
        SetUp();
        Cover::s_currentLanguage = c.language;
        // The strings are rebuilt after the language changes and before the battle is built, so
        // that the offer's label takes its text in the chosen language.
        MainMenu::setupLanguage4Strings();
        atStage(2);
        startBattle();
        waitForStart();
        hero()->m_nHP = 0;
        killHero();
        const std::string& tip = m_field->m_ptrReviveLayer->m_ptrPriceTipLabel->getText();
        EXPECT_NE(tip.find(c.price), std::string::npos) << tip;
    }
}

TEST_F(BattleSceneTest, TheJoystickJumpsUnderALeftThumbButNotOverTheBottomRowsMiddle) {
    atStage(1);
    startBattle();
    const float w = director().getVisibleSize().width;
    // Far left and low: the base moves, held at least 120 units from both edges.
    m_harness->touchDown({5.f, 5.f});
    EXPECT_TRUE(m_field->m_bJoystickTouched);
    EXPECT_GE(m_field->m_joystickPosition.x, 120.f);
    EXPECT_GE(m_field->m_joystickPosition.y, 120.f);
    m_harness->touchUp({5.f, 5.f});
    EXPECT_FALSE(m_field->m_bJoystickTouched);
    // Right half: not the joystick's.
    m_harness->touchDown({0.8f * w, 100.f});
    EXPECT_FALSE(m_field->m_bJoystickTouched);
    m_harness->touchUp({0.8f * w, 100.f});
    // The position is stored when the battle goes.
    const engine::Vec2 moved = m_field->m_joystickPosition;
    // The position was copied beforehand because purging the director destroys the battle, and
    // m_field must not be read after it. The store keeps whole numbers, hence the casts that drop
    // the fraction.
    m_field->leaveBattle();
    m_harness->director().purge();
    EXPECT_EQ(store().getIntegerForKey(BattleField::JOYSTICK_POSITION_X), static_cast<int>(moved.x));
    EXPECT_EQ(store().getIntegerForKey(BattleField::JOYSTICK_POSITION_Y), static_cast<int>(moved.y));
}

TEST_F(BattleSceneTest, ResumeLeavesTheMusicAloneWhenItIsOffAndGivesBackAFiringGatlingItsSound) {
    Player& player = atStage(2);
    player.updateMusicEffect(false);
    startBattle();
    waitForStart();
    auto& audio = m_harness->audio();
    EXPECT_EQ(audio.currentMusic(), "");
    hero()->m_eState = Hero::ARMATURE_GUN_SKILL;
    hero()->m_nLoopSoundId = 7; // the gatling's loop was playing when the pause stopped every effect
    m_field->m_ptrDashBoard->showPauseDialog();
    const size_t plays = audio.count(engine::RecordingAudioDevice::Op::PlayMusic);
    m_field->m_ptrPauseLayer->resumeButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(audio.count(engine::RecordingAudioDevice::Op::PlayMusic), plays);
    EXPECT_EQ(audio.currentMusic(), "");
    EXPECT_EQ(audio.playCount("Audio/hero/gatling.ogg"), 1u);
    // The new loop must bring a new id. With the old 7 kept, a later stop would address a sound
    // that no longer exists and the gatling would go on, and 0 would mean that no loop was
    // recorded.
    EXPECT_NE(hero()->m_nLoopSoundId, 7u);
    EXPECT_NE(hero()->m_nLoopSoundId, 0u);
    // In any other pose a resume plays no skill sound.
    hero()->m_eState = Hero::ARMATURE_STAND;
    m_field->m_ptrDashBoard->showPauseDialog();
    m_field->m_ptrPauseLayer->resumeButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(audio.playCount("Audio/hero/gatling.ogg"), 1u);
}

TEST_F(BattleSceneTest, ASecondDeathShowsTheSameOfferPoppingInAgain) {
    atStage(2);
    startBattle();
    waitForStart();
    hero()->m_nHP = 0;
    killHero();
    ReviveLayer* offer = m_field->m_ptrReviveLayer;
    tapRevive();
    storeAnswers(BattleField::REVIVE_PRODUCT, true);
    ASSERT_FALSE(m_field->isReviveOfferUp());
    hero()->m_nHP = 0;
    // Called directly rather than through killHero, which steps half a second: by then the pop-in
    // would be over and the scale of 0 could no longer be seen.
    m_field->showReviveLayer();
    // The layer is reused, so each showing has to reset what the last one left behind: its full
    // scale and the button that the first purchase disabled.
    EXPECT_EQ(m_field->m_ptrReviveLayer, offer);
    EXPECT_FLOAT_EQ(offer->getScale(), 0.f) << "it pops in from nothing";
    EXPECT_TRUE(offer->m_ptrReviveButton->isEnabled()) << "a new showing takes a new purchase";
    m_harness->stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(offer->getScale(), 1.f);
    EXPECT_TRUE(director().isPaused());
}

TEST_F(BattleSceneTest, WinningStageElevenOpensTheRatingPromptOnceThePanelHasLanded) {
    for (int stage : {11, 12}) {
        SCOPED_TRACE(stage);
        TearDown();
        SetUp();
        atStage(stage);
        startBattle();
        waitForStart();
        BattleField::s_bBattleWin = true;
        m_field->showBattleCompleteLayer();
        EXPECT_EQ(m_game->host().count("rate"), 0u);
        // The panel needs this time to land, and the prompt waits for it, which is why the count
        // was still 0 just before. Stage 12 runs the same steps as a counterexample and must never
        // ask for a rating.
        m_harness->stepSeconds(0.8f);
        EXPECT_EQ(m_game->host().count("rate"), stage == 11 ? 1u : 0u);
        // Stages 1 to 20 report their win.
        EXPECT_EQ(m_game->host().count("flurryLogEvent"), 1u);
    }
}

} // namespace
} // namespace gravok::test
