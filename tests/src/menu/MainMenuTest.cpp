// The menu scene: building, the tab bar, dialogs over the grey layer, the enlarged buttons, leaving.
#include "tests/src/menu/MenuFixture.h"

#include "battle/BattleField.h"
#include "catalogue/Weapon.h"
#include "core/Cover.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/audio/Audio.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "menu/AchievementLayer.h"
#include "menu/ShopLayer.h"

namespace gravok::test {
namespace {

// Each test starts without a game. openMenu makes a default one if none is there and otherwise
// keeps the one a test has planted. Tests that loop over cases call TearDown and reset the game
// themselves, so the next case boots afresh; the closing TearDown then finds no game and returns
// at once.
class MainMenuTest : public MenuFixture {
protected:
    // Tests that count tab switches compare this with a reading taken earlier, so sounds played
    // before that point do not matter.
    size_t tabSounds() { return game->harness().audio().playCount("Audio/ui/tab.ogg"); }
    // A widget's position is given in its parent's space, so the conversion goes through the
    // parent and not the widget. The name must exist in the menu, since nothing here checks for
    // null.
    engine::Vec2 worldOf(const std::string& name) {
        engine::Widget* target = widget(name);
        return target->getParent()->convertToWorldSpace(target->getPosition());
    }
    // An empty node is enough, because these tests look only at the z-order, the grey layer and
    // whether the menu takes touches.
    static engine::Node* plainDialog() { return engine::Node::create(); }
};

TEST_F(MainMenuTest, BuildsFromItsLayoutWithEveryWidgetBoundOnTheHeroTab) {
    // The game is made before openMenu so that the log can be cleared in between: the warnings
    // counted below then come from opening the menu, not from booting.
    game = std::make_unique<GameHarness>();
    game->clearLog();
    openMenu();
    EXPECT_EQ(game->warningsWith("MainMenu: the layout has no"), 0u);
    EXPECT_EQ(game->warningsWith("could not be loaded"), 0u);
    EXPECT_NE(menu()->getShopLayer(), nullptr);
    EXPECT_NE(menu()->getAchievementLayer(), nullptr);
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_HERO);
    EXPECT_TRUE(menu()->isInteractive());
    EXPECT_TRUE(widget("HeroButton")->isVisible());
    for (const char* hidden : {"SkillButton", "GunButton", "ShopButton", "View_PreView", "AchievementBackImage"})
        EXPECT_FALSE(widget(hidden)->isVisible()) << hidden;
    for (const char* touchable : {"SkillButton", "GunButton", "ShopButton"})
        EXPECT_TRUE(widget(touchable)->isTouchEnabled()) << "a hidden tab button still switches: " << touchable;
    EXPECT_FALSE(widget("Button_BuyOrEquip")->isTouchEnabled());
}

TEST_F(MainMenuTest, OpenedWithoutTheLoadingScreenTheMenuLoadsTheGunPicturesBeforeItDressesTheHero) {
    game = std::make_unique<GameHarness>();
    // Dropped after the boot and before the menu opens, so the sheet can only be loaded again
    // below if opening the menu does it.
    engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile("Weapon/Weapon.plist");
    game->clearLog();
    openMenu();
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("Weapon/Weapon.plist"));
    EXPECT_EQ(game->warningsWith("has no display"), 0u);
    Hero* hero = Player::getInstance()->m_ptrHero;
    ASSERT_NE(hero, nullptr);
    // The first pistol hangs on slot 1 of the gun bones of the standing and shooting poses.
    for (const int pose : {Hero::ARMATURE_STAND, Hero::ARMATURE_SHOOT}) {
        engine::Armature* armature = hero->getArmature(pose);
        ASSERT_NE(armature, nullptr) << pose;
        const engine::Bone* gun = armature->getBone("gun3");
        ASSERT_NE(gun, nullptr) << pose;
        // Displays count from 0, so index 1 is the second one and needs a count of at least 2.
        EXPECT_GT(gun->getDisplayCount(), 1) << pose;
        EXPECT_EQ(gun->getDisplayIndex(), 1) << pose;
    }
}

TEST_F(MainMenuTest, TheJewelAndAchievementTabsAppearAfterStageTwo) {
    for (const int stage : {1, 2, 3}) {
        SCOPED_TRACE(stage);
        // The stage is written to the store and the game restarted before the menu opens, so the
        // menu builds itself from stored values. Stages 1 and 2 must hide the jewel tab and 3 must
        // show it.
        plantProfile({{Player::STAGE, stage}});
        openMenu();
        EXPECT_EQ(widget("JewelButton")->isVisible(), stage > 2);
        EXPECT_EQ(widget("AchieveButton")->isTouchEnabled(), stage > 2);
        // TearDown has to come before the reset: it steps the game to swap the scene out and then
        // releases the hero that the profile still holds.
        TearDown();
        game.reset();
    }
}

TEST_F(MainMenuTest, SwitchingTabsShowsThePreviewOnlyForSkillsAndGunsAndCompactsTheSkillsOnLeaving) {
    openMenu();
    // The fake tab takes the skill slot and counts how often it is entered and left. The callbacks
    // are called directly with a finished touch, so the touch dispatcher plays no part here.
    FakeTab* skills = FakeTab::create();
    menu()->setTab(MainMenu::TAB_SKILL, skills);
    menu()->skillTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_SKILL);
    EXPECT_TRUE(widget("SkillButton")->isVisible());
    EXPECT_FALSE(widget("HeroButton")->isVisible());
    EXPECT_TRUE(widget("View_PreView")->isVisible());
    EXPECT_EQ(skills->m_nEntered, 1);

    menu()->gunTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_TRUE(widget("View_PreView")->isVisible());
    EXPECT_TRUE(menu()->m_bGunTabActive);
    EXPECT_EQ(skills->m_nLeft, 1) << "leaving the skill tab compacts its groups";

    menu()->achievementTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_FALSE(widget("View_PreView")->isVisible());
    EXPECT_FALSE(menu()->m_bGunTabActive);
    EXPECT_TRUE(widget("AchievementBackImage")->isVisible());
    EXPECT_TRUE(widget("AchievementButton")->isVisible());
    for (const char* tab : {"HeroButton", "SkillButton", "GunButton", "ShopButton"})
        EXPECT_FALSE(widget(tab)->isVisible()) << tab;
    EXPECT_FALSE(widget("MainMenu_FreeCoinButton")->isTouchEnabled());

    menu()->heroTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_FALSE(widget("AchievementBackImage")->isVisible());
    EXPECT_TRUE(menu()->m_bHeroTabTouched);
}

TEST_F(MainMenuTest, TouchingTheCurrentTabAgainOnlyPlaysTheTabSoundAndTheSkillTabNotEvenThat) {
    openMenu();
    FakeTab* skills = FakeTab::create();
    menu()->setTab(MainMenu::TAB_SKILL, skills);
    const size_t before = tabSounds();
    menu()->heroTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(tabSounds(), before + 1);
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_HERO);

    // This is a real switch from the hero tab, so it brings the count to before + 2 and enters the
    // fake tab once. The second call finds the skill tab already current and must change neither
    // number.
    menu()->skillTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(tabSounds(), before + 2);
    menu()->skillTabCallBack(widget("SkillButton"), engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(tabSounds(), before + 2);
    EXPECT_EQ(skills->m_nEntered, 1) << "nothing is entered again";
}

TEST_F(MainMenuTest, DialogsStackOverOneGreyLayerAndOnlyTheLastToCloseWakesTheMenu) {
    openMenu();
    engine::Node* signIn = plainDialog();
    engine::Node* offer = plainDialog();
    menu()->openDialog(signIn, MainMenu::DIALOG_Z);
    menu()->openDialog(offer, MainMenu::DIALOG_Z);
    engine::Node* gray = menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG);
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->getLocalZOrder(), MainMenu::GRAY_LAYER_Z);
    EXPECT_EQ(signIn->getLocalZOrder(), MainMenu::DIALOG_Z);
    EXPECT_TRUE(menu()->isDialogOpen());
    EXPECT_FALSE(widget("FightButton")->isTouchEnabled());

    menu()->closeDialog(signIn);
    EXPECT_TRUE(menu()->isDialogOpen()) << "the offer is still up";
    EXPECT_FALSE(widget("ShopButton")->isTouchEnabled());
    EXPECT_NE(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
    // Two dialogs were opened and this is the second close call, but both calls name the same
    // dialog. A menu that merely counted closings would reach zero here and wake up under the
    // offer.
    menu()->closeDialog(signIn); // closed twice
    EXPECT_TRUE(menu()->isDialogOpen());

    menu()->closeDialog(offer);
    EXPECT_FALSE(menu()->isDialogOpen());
    EXPECT_TRUE(menu()->areButtonsEnabled());
    EXPECT_TRUE(widget("FightButton")->isTouchEnabled());
    EXPECT_EQ(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
}

TEST_F(MainMenuTest, AnOfferAnswerAfterItsCancelDoesNotWakeTheMenuUnderAnotherDialog) {
    plantProfile({{Player::STAGE, 4}});
    openMenu();
    // The order matters: the purchase is started and cancelled, another dialog opens, and only
    // then does the host answer for pack 12. The late answer must still unlock the weapon while
    // leaving the new dialog and the sleeping buttons alone.
    ASSERT_TRUE(menu()->startOfferPurchase(12));
    menu()->cancelOfferPurchase();
    engine::Node* signIn = plainDialog();
    menu()->openDialog(signIn, MainMenu::DIALOG_Z);
    FakeHost::answerPayment(12, true);
    game->stepFrames(2);
    EXPECT_TRUE(menu()->isDialogOpen());
    EXPECT_FALSE(widget("FightButton")->isTouchEnabled());
    EXPECT_TRUE(player().m_vWeapons[10]->isUnlocked()) << "paid for: handed out, without a word to the dialogs";
}

TEST_F(MainMenuTest, TheFightButtonTakesTouchesSixtyUnitsBesideItAndStartsOneBattle) {
    struct Case {
        float dx;
        bool starts;
    };
    for (const Case c : {Case{0.f, true}, Case{55.f, true}, Case{-55.f, true}, Case{200.f, false}}) {
        SCOPED_TRACE(c.dx);
        openMenu();
        engine::Button* fight = dynamic_cast<engine::Button*>(widget("FightButton"));
        // The offset counts from the button's right edge, half its width from its position. For a
        // button 200 wide, 55 lands 155 units right of the position, -55 lands 45 right of it, and
        // 200 lands 300 away, where no battle may start.
        const engine::Vec2 at = worldOf("FightButton") + engine::Vec2{fight->getContentSize().width * 0.5f + c.dx, 0.f};
        const engine::Vec2 point = c.dx == 0.f ? worldOf("FightButton") : at;
        game->touchDown(point);
        game->touchUp(point);
        game->stepFrames(2);
        EXPECT_EQ(BattleField::s_ptrBattleField != nullptr, c.starts);
        // The case that starts nothing is the last in the list, so its game and menu can stay for
        // the fixture's TearDown. A case placed after it would reuse that game, because openMenu
        // keeps an existing one.
        if (!c.starts) continue;
        EXPECT_EQ(MainMenu::s_ptrMainMenu, nullptr) << "the menu has gone";
        // openMenu clears the host's calls, so this counts only what was logged since the menu was
        // opened.
        EXPECT_GE(game->host().count("flurryLogEvent"), 1u) << "the equipment is reported";
        TearDown();
        game.reset();
    }
}

TEST_F(MainMenuTest, TheBackKeyIsIgnoredOnStageOneAndUnderADialogAndOtherwiseLeavesForTheTitle) {
    plantProfile({{Player::STAGE, 1}});
    openMenu();
    game->harness().pressBack();
    game->stepFrames(2);
    EXPECT_NE(MainMenu::s_ptrMainMenu, nullptr) << "stage 1";
    TearDown();
    game.reset();

    plantProfile({{Player::STAGE, 3}});
    openMenu();
    engine::Node* dialog = plainDialog();
    menu()->openDialog(dialog, MainMenu::DIALOG_Z);
    game->harness().pressBack();
    game->stepFrames(2);
    ASSERT_NE(MainMenu::s_ptrMainMenu, nullptr) << "a dialog is open";
    menu()->closeDialog(dialog);
    // The free coins are opened only once the dialog has closed, so the next two presses of back
    // are told apart: the first closes them and the second leaves the menu.
    menu()->freeCoinCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    game->harness().pressBack();
    game->stepFrames(2);
    ASSERT_NE(MainMenu::s_ptrMainMenu, nullptr) << "the first back only closes the free coins";
    game->harness().pressBack();
    game->stepFrames(30);
    EXPECT_EQ(MainMenu::s_ptrMainMenu, nullptr);
}

TEST_F(MainMenuTest, ReturningFromABattleRestartsTheTitleMusicOnlyWhenMusicIsOn) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music);
        plantProfile({}, {{Player::MUSIC, music}});
        // Raised by hand in place of an actual battle, and after plantProfile, which restarts the
        // game. Opening the menu must lower it even when music is off.
        MainMenu::bChangeBgm = true;
        // Forgets sounds played during the boot, so the title music is counted only if the menu
        // starts it.
        game->harness().audio().clearCalls();
        openMenu();
        EXPECT_FALSE(MainMenu::bChangeBgm);
        EXPECT_EQ(game->harness().audio().playCount("Audio/title.ogg"), music ? 1u : 0u);
        TearDown();
        game.reset();
    }
}

TEST_F(MainMenuTest, LevelNamesTakeARomanNumeralAndTheColourOfTheirLevelBand) {
    struct Case {
        int level;
        const char* suffix;
        engine::Color3B color;
    };
    openMenu();
    // The label needs a parent because the plain label is looked up beside it, as a sibling named
    // after it with "_plain" added.
    engine::Node* parent = engine::Node::create();
    menu()->addChild(parent);
    engine::TextBMFont* name = engine::TextBMFont::create();
    name->setName("GunName");
    parent->addChild(name);
    // Level 9 gives ".IX" and level 10 ".X" in another colour, so a band changes between those
    // two. The other levels check one colour each and do not show where their bands begin or end.
    for (const Case c : {Case{1, ".I", {0, 255, 0}}, Case{5, ".V", MainMenu::ACCENT_COLOR},
                         Case{9, ".IX", {255, 0, 255}}, Case{10, ".X", {255, 127, 0}}}) {
        SCOPED_TRACE(c.level);
        menu()->updateLevelNameLabel(name, "label_handgun", c.level);
        auto* plain = dynamic_cast<engine::Text*>(parent->getChildByName("GunName_plain"));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getText(), MainMenu::getString("label_handgun") + c.suffix);
        EXPECT_EQ(plain->getColor(), c.color);
        EXPECT_TRUE(plain->isVisible()) << "Chinese shows the plain label";
        EXPECT_FALSE(name->isVisible());
    }
    // Four updates leave two children, the bitmap label and a single plain one.
    EXPECT_EQ(parent->getChildrenCount(), 2u) << "one plain label, reused";

    // The updates above ran in Chinese. After the switch the same call must show the bitmap label
    // and hide the plain one, which stays in the parent.
    Cover::s_currentLanguage = 0;
    menu()->updateLevelNameLabel(name, "label_handgun", 2);
    EXPECT_TRUE(name->isVisible()) << "other languages show the bitmap label";
    EXPECT_EQ(name->getText(), MainMenu::getString("label_handgun") + ".II");
    EXPECT_FALSE(parent->getChildByName("GunName_plain")->isVisible());
}

} // namespace
} // namespace gravok::test
