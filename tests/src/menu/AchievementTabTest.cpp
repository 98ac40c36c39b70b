// The achievement tab: row marks and percentages, the selection, the claim, and the prompt in the menu.
#include "tests/src/menu/MenuFixture.h"

#include "catalogue/Achievement.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/AchievementLayer.h"

namespace gravok::test {
namespace {

// Stores a chosen profile before the menu is built, because progress and claimed levels are read
// from it on loading, and then opens the achievement tab through the menu's own callback.
class AchievementTabTest : public MenuFixture {
protected:
    using Planted = std::vector<std::pair<std::string, int>>;
    static std::pair<std::string, int> progress(Achievement::AchievementType type, int value) {
        return {Achievement::NAME[type], value};
    }
    // The stored level is the index of the last claimed tier: -1 means nothing is claimed yet, and
    // the first claim moves it to 0.
    static std::pair<std::string, int> level(Achievement::AchievementType type, int value) {
        return {std::string(Achievement::NAME[type]) + Achievement::LEVEL_KEY_SUFFIX, value};
    }
    // The list is taken by value because two entries are added to it. They put the player at stage
    // 3 with matching stage progress, so a test that needs another StagePass value has to plant
    // its profile itself.
    void openTab(Planted planted) {
        planted.push_back(progress(Achievement::StagePass, 3));
        planted.push_back({Player::STAGE, 3});
        plantProfile(planted);
        openMenu();
        menu()->achievementTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    }
    AchievementLayer* tab() { return menu()->getAchievementLayer(); }
};

TEST_F(AchievementTabTest, RowsShowTheirMarksAndCappedPercentages) {
    struct Case {
        Achievement::AchievementType type;
        int progress;
        int level;
        bool isNew;
        bool inProgress;
        int percent;
    };
    // Percentages are measured against the next tier and capped: 150 of 300 kills is 50, 7 of 10
    // releases is 70, and a combo of 60 against 50 stays at 100. The row at level 4 shows 100 with
    // neither mark, since no tier is left to claim.
    for (const Case c : {Case{Achievement::MonsterKiller, 150, -1, false, true, 50},
                         Case{Achievement::MonsterKiller, 99999, 4, false, false, 100},
                         Case{Achievement::StagePass, 1, -1, false, false, 0},
                         Case{Achievement::ComboNumber, 60, -1, true, false, 100},
                         Case{Achievement::CombineSkillRelease, 7, -1, false, true, 70}}) {
        SCOPED_TRACE(Achievement::NAME[c.type]);
        Planted planted{progress(c.type, c.progress), level(c.type, c.level)};
        // openTab would append a StagePass progress of 3 after the value of 1 wanted here, so this
        // case plants its profile and opens the tab by hand.
        if (c.type == Achievement::StagePass) {
            plantProfile({progress(Achievement::StagePass, 1), {Player::STAGE, 3}});
            openMenu();
            menu()->achievementTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        } else {
            openTab(planted);
        }
        EXPECT_EQ(tab()->isNewMarkShown(c.type), c.isNew);
        EXPECT_EQ(tab()->isProgressMarkShown(c.type), c.inProgress);
        EXPECT_EQ(tab()->shownPercent(c.type), c.percent);
        // The row widgets are numbered by the enum value of the achievement.
        auto* number = dynamic_cast<engine::TextAtlas*>(widget("progress_num" + std::to_string(c.type)));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getStringValue(), std::to_string(c.percent));
        if (c.level == Achievement::LAST_LEVEL) {
            menu()->updateAchievementInforLabels(c.type);
            EXPECT_FALSE(widget("AchievementButton")->isVisible()) << "everything claimed";
            EXPECT_FALSE(widget("AchievementButton")->isTouchEnabled());
        }
        // Each case needs a new game, so the fixture is torn down inside the loop. The framework
        // calls TearDown once more after the test body, which means it has to cope with a game
        // that is already gone.
        TearDown();
        game.reset();
    }
}

TEST_F(AchievementTabTest, OpeningSelectsTheLastClaimableRowAndOffersItsClaim) {
    // Both rows can be claimed: 300 kills meet the first tier exactly and a combo of 60 exceeds
    // 50. The later row wins the selection.
    openTab({progress(Achievement::MonsterKiller, 300), progress(Achievement::ComboNumber, 60)});
    EXPECT_EQ(AchievementLayer::s_nLastClickedAchievement, Achievement::ComboNumber);
    EXPECT_TRUE(widget("AchievementButton")->isTouchEnabled());
    EXPECT_TRUE(widget("AchievementNew")->isVisible());
    auto* description = dynamic_cast<engine::Text*>(widget("AchievementInforLabel"));
    ASSERT_NE(description, nullptr);
    // The text has to name the goal of 50, which differs from the planted progress of 60.
    EXPECT_NE(description->getText().find("50"), std::string::npos) << description->getText();
}

TEST_F(AchievementTabTest, ARowInProgressCannotBeClaimed) {
    openTab({progress(Achievement::MonsterKiller, 10)});
    tab()->selectAchievementButtonCallBack(widget("achievement_button0"), engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(AchievementLayer::s_nLastClickedAchievement, 0);
    EXPECT_FALSE(widget("AchievementButton")->isTouchEnabled());
    const int crystals = player().Crystal();
    // The callback is called directly, past the disabled button, so the handler itself has to
    // refuse the claim.
    menu()->achievementClaimButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(player().Crystal(), crystals);
}

TEST_F(AchievementTabTest, AClaimPaysItsCrystalsAndANextTierAlreadyMetStaysNewOverARestart) {
    // 2500 kills meet the first two tiers at once, while a single press claims only one of them.
    openTab({progress(Achievement::MonsterKiller, 2500)});
    tab()->selectAchievementButtonCallBack(widget("achievement_button0"), engine::Widget::TOUCH_ENDED);
    const int crystals = player().Crystal();
    menu()->achievementClaimButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    Achievement* killer = player().m_vAchievements[Achievement::MonsterKiller];
    // The level goes from -1 to 0 and one crystal is paid; the label in the menu has to follow the
    // player's balance at once.
    EXPECT_EQ(killer->getLevel(), 0);
    EXPECT_EQ(player().Crystal(), crystals + 1);
    auto* diamonds = dynamic_cast<engine::TextAtlas*>(widget("DiamondLabel"));
    EXPECT_EQ(diamonds->getStringValue(), std::to_string(crystals + 1));
    EXPECT_TRUE(tab()->isNewMarkShown(Achievement::MonsterKiller)) << "2500 kills already meet tier two";
    EXPECT_TRUE(widget("AchievementNew")->isVisible());

    game->stepFrames(1);
    restartIntoMenu();
    // Level and crystals are read back from the store, so the claimed tier is neither forgotten
    // nor paid a second time.
    EXPECT_EQ(player().m_vAchievements[Achievement::MonsterKiller]->getLevel(), 0);
    EXPECT_EQ(player().Crystal(), crystals + 1);
}

TEST_F(AchievementTabTest, ATierReachedInTheMenuPromptsOnTheMenuAndMarksItsTab) {
    openTab({});
    // Another tab is brought up first, so the mark has to appear while the achievement tab is not
    // the one in use. The assertion after it makes sure the mark was off beforehand.
    menu()->heroTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    ASSERT_FALSE(widget("AchievementNew")->isVisible());
    ASSERT_TRUE(Achievement::CheckAchievement(Achievement::ComboNumber, 60));
    ASSERT_NE(Achievement::m_ptrAchievementSprite, nullptr);
    // The prompt is attached to the menu itself, at its own z-order, and not to the tab that
    // happens to be open.
    EXPECT_EQ(Achievement::m_ptrAchievementSprite->getParent(), menu());
    EXPECT_EQ(Achievement::m_ptrAchievementSprite->getLocalZOrder(), Achievement::PROMPT_Z_ORDER);
    EXPECT_TRUE(widget("AchievementNew")->isVisible());
}

} // namespace
} // namespace gravok::test
