// The daily sign-in: the host's login award opens the dialog once the menu is interactive, the
// claim pays the day's reward once, and the reports that must not pay twice are ignored.
#include "tests/src/menu/MenuFixture.h"

#include "catalogue/Achievement.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/TextAtlas.h"
#include "menu/SignInLayer.h"

namespace gravok::test {
namespace {

// Past the tutorial: the sign-in is the only thing over the menu.
const std::vector<std::pair<std::string, int>> VETERAN = {{Player::STAGE, 5}, {Player::TUTORIAL_STEP, 50}};
constexpr int POP_IN_FRAMES = 30;

class SignInTest : public MenuFixture {
protected:
    // Steps enough frames after the report for the dialog to finish popping in, so the checks that
    // follow see it at rest, at scale 1.
    void report(int day, bool weekend = false) {
        JniUtil::onAwardCrystal(day, weekend);
        game->stepFrames(POP_IN_FRAMES);
    }
    SignInLayer* dialog() const { return menu()->getSignInLayer(); }
    // The null test comes first because a claim lets go of the dialog, and then there is none to
    // ask the menu about.
    bool shown() const { return dialog() && menu()->isDialogShown(dialog()); }
    // Goes through the real button rather than the menu's handler. A failed ASSERT in here returns
    // from this helper only; the calling test carries on with its own checks.
    void claim() {
        ASSERT_TRUE(shown());
        ASSERT_TRUE(game->tapNode("Button_get_reward"));
        game->stepFrames(1);
    }
    // Counts the host calls that contain the event text, one per call. The match is on a
    // substring, so day 1 would also match a day 10; the days asked for here run from 1 to 7.
    size_t loginAwardEvents(int day) const {
        const std::string event = "LoginAward Jewel " + std::to_string(day);
        size_t n = 0;
        for (const std::string& call : game->host().calls()) n += call.find(event) != std::string::npos ? 1 : 0;
        return n;
    }
    int progress(Achievement::AchievementType type) { return player().m_vAchievements[type]->currentStatus(); }
};

// One day and what it must show and pay. When crystals is set the amount is paid in crystals,
// otherwise in coins: {3, true, 4, 2, 178} means day 3 pays 4 crystals, has 2 earlier days marked
// and is scrolled by 178.
struct DayCase {
    int day;
    bool crystals;
    int amount;
    int signedMarks;
    float scroll;
};

class SignInDayTest : public SignInTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(SignInDayTest, TheDialogShowsTheDayAndTheClaimPaysItsRewardOnceAndKeepsItOverARestart) {
    const DayCase c = GetParam();
    plantProfile(VETERAN);
    openMenu();
    // Read after the menu has opened, so the later checks measure only what the claim adds.
    const int coins = player().Coin();
    const int crystals = player().Crystal();
    const int money = progress(Achievement::MoneyTotal);
    const int gems = progress(Achievement::CrystalTotal);

    report(c.day);
    ASSERT_TRUE(shown());
    // Back at -1, the static holds no waiting award: the menu has taken the report and will not
    // open a second dialog from it.
    EXPECT_EQ(MainMenu::s_nLoginAward, -1);
    EXPECT_EQ(dialog()->getLocalZOrder(), MainMenu::DIALOG_Z);
    EXPECT_NE(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
    EXPECT_FALSE(widget("FightButton")->isTouchEnabled());
    EXPECT_FLOAT_EQ(dialog()->getScale(), 1.f);
    int marks = 0;
    // A mark belongs to the days before the reported one. For day 3, days 1 and 2 are marked and
    // day 3 is not, which makes two; the reported day is still to be claimed.
    for (int day = 1; day <= SignInLayer::DAYS; ++day) {
        ASSERT_NE(dialog()->getSignedMark(day), nullptr) << day;
        marks += dialog()->getSignedMark(day)->isVisible() ? 1 : 0;
        EXPECT_EQ(dialog()->getSignedMark(day)->isVisible(), day < c.day) << day;
        EXPECT_EQ(dialog()->getRewardLabel(day)->getStringValue(),
                  std::to_string(SignInLayer::rewardOfDay(day).amount));
    }
    EXPECT_EQ(marks, c.signedMarks);
    // The panel's offset runs negative as its content moves left, while the table holds the
    // distance as a positive number.
    EXPECT_FLOAT_EQ(dialog()->getDragPanel()->getScrollOffset().x, -c.scroll);
    auto* today = dynamic_cast<engine::Button*>(engine::findWidget(dialog()->getRoot(), "Button_day_" + std::to_string(c.day)));
    ASSERT_NE(today, nullptr);
    EXPECT_TRUE(today->isHighlighted());

    claim();
    EXPECT_FALSE(shown());
    EXPECT_EQ(menu()->getSignInLayer(), nullptr) << "the claim lets go of the dialog";
    // Exactly one currency may move. Day 2 adds 2000 coins and 0 crystals, and the achievement
    // totals below must follow the same split.
    EXPECT_EQ(player().Crystal(), crystals + (c.crystals ? c.amount : 0));
    EXPECT_EQ(player().Coin(), coins + (c.crystals ? 0 : c.amount));
    EXPECT_EQ(progress(Achievement::CrystalTotal), gems + (c.crystals ? c.amount : 0));
    EXPECT_EQ(progress(Achievement::MoneyTotal), money + (c.crystals ? 0 : c.amount));
    EXPECT_EQ(game->host().count("awardClaimed"), 1u);
    EXPECT_EQ(loginAwardEvents(c.day), 1u);
    EXPECT_TRUE(menu()->areButtonsEnabled());
    EXPECT_EQ(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
    EXPECT_GE(game->harness().audio().playCount("Audio/ui/upgrade.ogg"), 1u);

    // Called directly because the dialog, and its button with it, is already gone.
    menu()->awardButtonClicked(); // a second release finds nothing to pay
    game->stepFrames(2);
    EXPECT_EQ(game->host().count("awardClaimed"), 1u);

    restartIntoMenu();
    EXPECT_EQ(player().Crystal(), crystals + (c.crystals ? c.amount : 0)) << "the reward is saved at once";
    EXPECT_EQ(player().Coin(), coins + (c.crystals ? 0 : c.amount));
}

// The scroll grows by 178 a day from day 3 and stops at 534, which day 5 reaches; days 6 and 7
// stay at that end.
INSTANTIATE_TEST_SUITE_P(EverySignInDay, SignInDayTest,
                         ::testing::Values(DayCase{1, true, 2, 0, 0.f}, DayCase{2, false, 2000, 1, 0.f},
                                           DayCase{3, true, 4, 2, 178.f}, DayCase{4, false, 5000, 3, 356.f},
                                           DayCase{5, true, 6, 4, 534.f}, DayCase{6, false, 10000, 5, 534.f},
                                           DayCase{7, true, 10, 6, 534.f}));

TEST_F(SignInTest, TheWeekendBonusLightsTheShopTagAndLeavesTheDaysRewardAsItIs) {
    plantProfile(VETERAN);
    openMenu();
    const int coins = player().Coin();
    // Hidden at first, so the tag seen later can only have been lit by the report.
    EXPECT_FALSE(widget("ShopDiscount")->isVisible());
    report(6, true);
    EXPECT_TRUE(MainMenu::s_bIsWeekend);
    EXPECT_TRUE(widget("ShopDiscount")->isVisible());
    EXPECT_GT(widget("ShopDiscount")->getNumberOfRunningActions(), 0u) << "the weekend tag beats";
    claim();
    EXPECT_EQ(player().Coin(), coins + 10000);
}

TEST_F(SignInTest, AReportWhileTheDialogIsUpOrForADayAlreadyClaimedPaysNothingMore) {
    plantProfile(VETERAN);
    openMenu();
    const int crystals = player().Crystal();
    report(3);
    SignInLayer* first = dialog();
    report(5); // while shown
    EXPECT_EQ(dialog(), first);
    EXPECT_EQ(first->getDay(), 3);
    EXPECT_EQ(menu()->openDialogCount(), 1);
    claim();
    // Day 3 pays 4 crystals; had the report for day 5 taken over the open dialog, the claim would
    // have paid 6.
    EXPECT_EQ(player().Crystal(), crystals + 4);

    // No dialog is up any more, so the refusal has to come from day 3 having been claimed, not
    // from a dialog in the way.
    report(3); // the host says it again
    EXPECT_FALSE(shown());
    EXPECT_EQ(player().Crystal(), crystals + 4);
    EXPECT_TRUE(menu()->areButtonsEnabled());

    report(4); // the next day: a new dialog, since the claim let go of the old one
    ASSERT_TRUE(shown());
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getDay(), 4);
    const int coins = player().Coin();
    claim();
    EXPECT_EQ(player().Coin(), coins + 5000);
    // Four reports, but only the claims of day 3 and day 4 reach the host.
    EXPECT_EQ(game->host().count("awardClaimed"), 2u);
}

TEST_F(SignInTest, AnAwardReportedBeforeTheMenuIsInteractiveWaitsForIt) {
    plantProfile(VETERAN);
    // Reported while no menu runs (a battle, the title): the next menu shows it.
    JniUtil::onAwardCrystal(2, false);
    // The frame passes with no menu to take the award, so the day must still be waiting in the
    // static afterwards.
    game->stepFrames(1);
    EXPECT_EQ(MainMenu::s_nLoginAward, 2);
    openMenu();
    game->stepFrames(POP_IN_FRAMES);
    ASSERT_TRUE(shown());
    EXPECT_EQ(dialog()->getDay(), 2);
}

TEST_F(SignInTest, DaysOutsideTheSeriesNeverOpenTheDialog) {
    plantProfile(VETERAN);
    openMenu();
    // The series runs from 1 to 7: 0 and 8 lie just outside its ends, and -1 is also the value the
    // static has when nothing waits.
    for (int day : {0, 8, -1}) {
        report(day);
        EXPECT_FALSE(shown()) << day;
    }
    // Skips the host's entry point, so the menu itself has to refuse the day when it picks up the
    // static.
    MainMenu::s_nLoginAward = 9; // even set straight on the static
    game->stepFrames(2);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(menu()->areButtonsEnabled());
}

TEST_F(SignInTest, TheBackKeyDoesNothingWhileTheDialogIsUp) {
    plantProfile(VETERAN);
    openMenu();
    report(1);
    game->harness().pressBack();
    game->stepFrames(2);
    EXPECT_NE(MainMenu::s_ptrMainMenu, nullptr);
    EXPECT_TRUE(shown());
}

TEST_F(SignInTest, EnglishShowsTheEnglishPicturesOfTheDialog) {
    plantProfile(VETERAN);
    // Chosen before the menu opens, so the menu and the dialog are both built under this language.
    Cover::s_currentLanguage = 0;
    openMenu();
    report(2);
    ASSERT_TRUE(shown());
    // Gives an empty string when the widget is missing or is not an image, so the comparison fails
    // with a readable message instead of a crash.
    auto frameOf = [this](const std::string& name) {
        auto* image = dynamic_cast<engine::ImageView*>(engine::findWidget(dialog()->getRoot(), name));
        return image ? image->getImage().name() : std::string();
    };
    EXPECT_EQ(frameOf("ImageView_day_7"), "day7_en.png");
    EXPECT_EQ(frameOf("ImageView_signed_1"), "sign_claimed_en.png");
    EXPECT_EQ(frameOf("ImageView_title"), "sign_title_en.png");
    EXPECT_EQ(frameOf("ImageView_get_reward"), "sign_claim_en.png");
    // An image may carry the right name and still have no picture behind it; the warning count
    // catches that.
    EXPECT_EQ(game->warningsWith("no sprite frame"), 0u);
}

} // namespace
} // namespace gravok::test
