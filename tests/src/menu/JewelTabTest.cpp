// The jewel tab: buying, evolving and inlaying with the confirmation dialog, the shop when crystals are short, the cells' looks.
#include "tests/src/menu/TabsFixture.h"

#include "battle/Hero.h"
#include "catalogue/Jewel.h"
#include "catalogue/Weapon.h"
#include "core/Util.h"
#include "engine/armature/Armature.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/GunLayer.h"
#include "menu/JewelConfirmLayer.h"
#include "menu/JewelLayer.h"

namespace gravok::test {
namespace {

// Cells are type x 5 + grade.
constexpr int MANA_0 = 5;
// Type 1, grade 3: 1 x 5 + 3 = 8. nameOf() undoes this with 8 / 5 = 1 and 8 % 5 = 3.
constexpr int MANA_3 = 8;
// Grade 4 is the last of a type. Index 14 + 1 = 15 is already grade 0 of the next type, so "next
// grade" must not be taken as "next index" here.
constexpr int STRENGTH_4 = 14;
constexpr int HITBACK_2 = 22;
constexpr int SKULL_1 = 26;

// Plants jewel stocks in the store before the menu reads the profile, then works on cells by
// index. The same index plants a stock, taps a cell and reads the count, so one constant serves a
// whole test.
class JewelTabTest : public TabsFixture {
protected:
    // A profile past stage 2 (the jewel tab shows from stage 3) with these stocks planted.
    void openWithStocks(int crystals, std::initializer_list<std::pair<int, int>> stocks) {
        // An initializer_list does not own its elements, so they are copied into a vector that the
        // lambda captures by value.
        const std::vector<std::pair<int, int>> planted(stocks);
        openMenuWith(10, 0, crystals, [planted](engine::KeyValueStore& store) {
            // The stage-3 jewel tutorial is over: it would give three jewels of its own.
            store.setIntegerForKey(Player::TUTORIAL_STEP, 100);
            // A cell left out of the list gets no key, which the game reads as NEVER_OWNED. That
            // is a different state from a planted 0.
            for (const auto& [index, stock] : planted) store.setIntegerForKey(nameOf(index), stock);
        });
        openTab(MainMenu::TAB_JEWEL);
    }
    static std::string nameOf(int index) {
        // Index 26 splits into type 26 / 5 = 5 and grade 26 % 5 = 1, so its key is NAME_PREFIX[5]
        // followed by 1.
        return std::string(Jewel::NAME_PREFIX[index / 5]) + std::to_string(index % 5);
    }
    void selectCell(int index) { tap(jewelTab()->getCellButton(index)); }
    int stock(int index) const { return jewel(index)->getJewelCount(); }
    Weapon* heroGun() const { return Player::getInstance()->m_ptrHero->m_ptrWeapon; }
    // Looked up by tag on each call; null while no dialog is up.
    engine::Node* grayLayer() const { return menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG); }
};

TEST_F(JewelTabTest, AJewelIsBoughtForCrystalsEvenWhenNeverOwnedAndIsKeptAfterARestart) {
    openWithStocks(100, {});
    selectCell(HITBACK_2);
    ASSERT_EQ(stock(HITBACK_2), Jewel::NEVER_OWNED);
    EXPECT_TRUE(jewelTab()->getCellQuestion(HITBACK_2)->isVisible());
    EXPECT_FALSE(jewelTab()->getCellImage(HITBACK_2)->isVisible());
    // With none in stock there is nothing to evolve or inlay, so both buttons stay off until the
    // purchase.
    EXPECT_FALSE(jewelTab()->getEvolveButton()->isEnabled());
    EXPECT_FALSE(jewelTab()->getInlayButton()->isEnabled());
    // The price on show is the price taken: 100 - 18 leaves the 82 crystals checked after the tap.
    EXPECT_EQ(digitsOf(engine::findWidget(jewelTab()->getTabRoot(), "Jewel_Cost_Label")), "18");
    tap(jewelTab()->getBuyButton());
    // The first purchase has to replace the NEVER_OWNED marker with a real count of 1.
    EXPECT_EQ(stock(HITBACK_2), 1);
    EXPECT_EQ(Player::getInstance()->Crystal(), 82);
    EXPECT_EQ(digitsOf(menu()->getDiamondLabel()), "82");
    EXPECT_FALSE(jewelTab()->getCellQuestion(HITBACK_2)->isVisible());
    EXPECT_EQ(jewelTab()->getCellImage(HITBACK_2)->getColor(), TabLayer::WHITE);
    EXPECT_EQ(jewelTab()->getCellStock(HITBACK_2)->getText(), "1");
    EXPECT_TRUE(jewelTab()->getInlayButton()->isEnabled());
    EXPECT_EQ(game->host().count("flurryLogEvent"), 1u);

    // The restart reads the profile again from the same folder, so both numbers hold only if the
    // purchase was committed. Widgets fetched earlier belong to the old menu and must be looked up
    // again.
    restartIntoMenu();
    EXPECT_EQ(stock(HITBACK_2), 1);
    EXPECT_EQ(Player::getInstance()->Crystal(), 82);
}

TEST_F(JewelTabTest, TooFewCrystalsBuyNothingAndOpenTheShopOnTheCrystalPackThatCovers) {
    // Packs count from 0, and 3 to 5 are the crystal packs.
    struct Case {
        int cell;
        int crystals;
        int pack;
    };
    // Grade 4 skull jewels cost 90 crystals: 10 held leave 80 to find, which the 120 pack covers.
    for (const Case& c : {Case{MANA_0, 0, 3}, Case{29, 10, 5}}) {
        SCOPED_TRACE(c.cell);
        // With nothing held, the whole price of the grade 0 jewel is missing, and the smallest
        // crystal pack covers it.
        openWithStocks(c.crystals, {});
        selectCell(c.cell);
        tap(jewelTab()->getBuyButton());
        // A refused purchase must keep the marker and not turn it into a 0.
        EXPECT_EQ(stock(c.cell), Jewel::NEVER_OWNED);
        EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_SHOP);
        EXPECT_TRUE(askedToPay(c.pack));
    }
}

TEST_F(JewelTabTest, EvolvingThreeOfAGradeLeavesNoneAndAddsOneOfTheNextOnceTheEffectHasPlayed) {
    // Three are exactly one evolve. The grade 4 cell starts from a planted 0, so the sums are 3 -
    // 3 = 0 and 0 + 1 = 1, with no never-owned marker involved.
    openWithStocks(0, {{MANA_3, 3}, {MANA_3 + 1, 0}});
    selectCell(MANA_3);
    ASSERT_TRUE(jewelTab()->getEvolveButton()->isEnabled());
    EXPECT_EQ(jewelTab()->getEvolveButton()->getColor(), TabLayer::WHITE);
    tap(jewelTab()->getEvolveButton());
    // The stocks change with the tap itself; only the look of the next grade's cell waits for the
    // effect.
    EXPECT_EQ(stock(MANA_3), 0);
    EXPECT_EQ(stock(MANA_3 + 1), 1);
    EXPECT_TRUE(menu()->m_bJewelLatches[JewelLayer::EVOLVED]);
    EXPECT_EQ(jewelTab()->getCellImage(MANA_3)->getColor(), TabLayer::DIMMED);
    EXPECT_FALSE(jewelTab()->getCellStock(MANA_3)->isVisible());
    // An inlay needs one jewel and an evolve three, so a stock of 0 switches both buttons off.
    EXPECT_FALSE(jewelTab()->getInlayButton()->isEnabled());
    EXPECT_FALSE(jewelTab()->getEvolveButton()->isEnabled());
    EXPECT_EQ(jewelTab()->getEvolveButton()->getColor(), TabLayer::DIMMED);
    engine::Armature* effect = jewelTab()->getEvolveAnimation();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->getParent(), jewelTab()->getCellButton(MANA_3));
    // The next grade's cell shows its new jewel when the effect ends.
    EXPECT_FALSE(jewelTab()->getCellStock(MANA_3 + 1)->isVisible());
    // Long enough for the effect to run out, after which it is hidden and the new stock appears.
    game->stepSeconds(1.6f);
    EXPECT_FALSE(effect->isVisible());
    EXPECT_TRUE(jewelTab()->getCellStock(MANA_3 + 1)->isVisible());
    EXPECT_EQ(jewelTab()->getCellStock(MANA_3 + 1)->getText(), "1");

    restartIntoMenu();
    EXPECT_EQ(stock(MANA_3), 0);
    EXPECT_EQ(stock(MANA_3 + 1), 1);
}

TEST_F(JewelTabTest, TopGradeJewelsNeverEvolveAndHideTheEvolveHint) {
    // Nine would be enough for three evolves, so only the grade can be what keeps the button off.
    openWithStocks(0, {{STRENGTH_4, 9}, {MANA_0, 2}});
    selectCell(STRENGTH_4);
    EXPECT_FALSE(jewelTab()->getEvolveButton()->isEnabled());
    EXPECT_TRUE(jewelTab()->getInlayButton()->isEnabled());
    // One label serves whichever cell is selected, so this pointer is read again after the
    // selection moves to MANA_0.
    auto* hint = dynamic_cast<engine::Text*>(engine::findWidget(jewelTab()->getTabRoot(), "jewelDiscriptionLabel"));
    EXPECT_FALSE(hint->isVisible());
    // Calls the handler directly, past the disabled button, because the handler has to refuse the
    // top grade by itself. An evolve would leave 9 - 3 = 6.
    jewelTab()->evolveJewelButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(stock(STRENGTH_4), 9);
    selectCell(MANA_0);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->getColor(), TabLayer::RED) << "two are one short of an evolve";
    EXPECT_FALSE(jewelTab()->getEvolveButton()->isEnabled());
}

TEST_F(JewelTabTest, InlayingAsksFirstThenReplacesTheGunsJewelWhichIsGoneForGood) {
    // Two skull jewels leave one after the inlay, while the single mana jewel drops to 0 and would
    // show up as 1 if it were handed back.
    openWithStocks(0, {{SKULL_1, 2}, {MANA_0, 1}});
    // A first jewel goes in.
    selectCell(MANA_0);
    tap(jewelTab()->getInlayButton());
    JewelConfirmLayer* dialog = jewelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), menu());
    EXPECT_NE(grayLayer(), nullptr);
    EXPECT_TRUE(menu()->m_bJewelLatches[JewelLayer::DIALOG_OPENED]);
    // The tab's own buttons sleep while the dialog is up, so nothing can be bought behind it.
    EXPECT_FALSE(jewelTab()->getBuyButton()->isTouchEnabled());
    EXPECT_EQ(dialog->getInfoLabel()->getText(), MainMenu::getString("label_jewel_confirm"));
    tap(dialog->getOKButton());
    EXPECT_EQ(stock(MANA_0), 0);
    EXPECT_EQ(heroGun()->getJewel(), jewel(MANA_0));
    EXPECT_TRUE(menu()->m_bJewelLatches[JewelLayer::INLAID]);
    // OK takes the dialog off the menu without destroying it, which is why its parent can still be
    // read.
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
    EXPECT_TRUE(jewelTab()->getBuyButton()->isTouchEnabled());
    // The gun tab is not the current one, yet the inlay has to update its picture of the hero's
    // gun too.
    const int gunIndex = GunLayer::indexOf(heroGun());
    engine::Widget* holder = gunTab()->getJewelHolder(gunIndex);
    EXPECT_TRUE(holder->isVisible());
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    // Kept only to compare addresses. The node may be gone after the second inlay, so it must not
    // be dereferenced then.
    engine::Node* oldPicture = holder->getChildren().front();

    // The second replaces it: the mana jewel's picture leaves the gun and its stock stays 0.
    selectCell(SKULL_1);
    tap(jewelTab()->getInlayButton());
    tap(jewelDialog()->getOKButton());
    EXPECT_EQ(heroGun()->getJewel(), jewel(SKULL_1));
    EXPECT_EQ(stock(SKULL_1), 1);
    EXPECT_EQ(stock(MANA_0), 0);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_NE(holder->getChildren().front(), oldPicture);
    // One event for each of the two inlays.
    EXPECT_EQ(game->host().count("flurryLogEvent"), 2u);

    restartIntoMenu();
    ASSERT_NE(heroGun()->getJewel(), nullptr);
    // Jewel pointers from before the restart are no use now, so the inlaid jewel is recognised by
    // its type and level.
    EXPECT_EQ(heroGun()->getJewel()->getJewelType(), Jewel::Jewel_Skull);
    EXPECT_EQ(heroGun()->getJewel()->getJewelLevel(), Jewel::Jewel_Level_1);
    EXPECT_EQ(stock(SKULL_1), 1);
    EXPECT_EQ(stock(MANA_0), 0);
}

TEST_F(JewelTabTest, CancellingTheDialogChangesNothingAndGivesTheButtonsBack) {
    openWithStocks(0, {{MANA_0, 1}});
    selectCell(MANA_0);
    tap(jewelTab()->getInlayButton());
    ASSERT_TRUE(menu()->isDialogOpen());
    tap(jewelDialog()->getCancelButton());
    EXPECT_EQ(stock(MANA_0), 1);
    EXPECT_EQ(heroGun()->getJewel(), nullptr);
    EXPECT_FALSE(menu()->isDialogOpen());
    EXPECT_EQ(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
    EXPECT_EQ(jewelDialog()->getParent(), nullptr);
    // The detached dialog still exists, so its own button is switched off along with it.
    EXPECT_FALSE(jewelDialog()->getOKButton()->isTouchEnabled());
    EXPECT_TRUE(jewelTab()->getInlayButton()->isTouchEnabled());
    EXPECT_TRUE(jewelTab()->getInlayButton()->isEnabled());
}

TEST_F(JewelTabTest, AGunHoldingTheSameKindOfJewelKeepsItsPictureWhenAnotherGunGetsOne) {
    // Two guns already hold a grade-0 mana jewel; the hero's (the first hand gun) gets another.
    openWithStocks(0, {{MANA_0, 1}});
    Weapon* other = gun(1);
    // Inlaying on the weapon itself goes past the dialog and the gun tab, so the holder's picture
    // has to be refreshed by hand.
    other->inlayJewel(jewel(MANA_0));
    gunTab()->refreshGunJewelInfor(1);
    heroGun()->inlayJewel(jewel(MANA_0));
    gunTab()->refreshGunJewelInfor(0);
    ASSERT_EQ(gunTab()->getJewelHolder(1)->getChildrenCount(), 1u);
    selectCell(MANA_0);
    tap(jewelTab()->getInlayButton());
    tap(jewelDialog()->getOKButton());
    // The hero's old jewel is the same kind as this gun's. Replacing it must clear only the hero
    // gun's holder, not every picture of that jewel.
    EXPECT_EQ(gunTab()->getJewelHolder(1)->getChildrenCount(), 1u);
    EXPECT_EQ(gunTab()->getJewelHolder(0)->getChildrenCount(), 1u);
}

TEST_F(JewelTabTest, TheTabOpensOnTheNewJewelAndClearsTheProfilesMark) {
    // Opens the menu without the tab, because the mark on the menu has to be seen before entering
    // the tab clears it.
    openMenuWith(10, 0, 0, [](engine::KeyValueStore& store) {
        store.setIntegerForKey(Player::TUTORIAL_STEP, 100);
        store.setBoolForKey(Player::JEWEL_NEW, true);
        store.setIntegerForKey(Player::JEWEL_NEW_ID, SKULL_1);
        store.setIntegerForKey("Jewel_Skull_lv1", 1);
    });
    ASSERT_TRUE(widget("JewelNew")->isVisible());
    openTab(MainMenu::TAB_JEWEL);
    EXPECT_EQ(JewelLayer::s_nLastShown, SKULL_1);
    EXPECT_TRUE(jewelTab()->getCellButton(SKULL_1)->isVisible());
    EXPECT_TRUE(jewelTab()->getCellNewMark(SKULL_1)->isVisible());
    EXPECT_FALSE(widget("JewelNew")->isVisible());
    EXPECT_FALSE(Player::getInstance()->JewelNew());
    // -1 means that no new jewel waits.
    EXPECT_EQ(Player::getInstance()->JewelNewID(), -1);
    // The numeral counts from 1 while grades count from 0, so grade 1 is shown as II.
    auto* name = dynamic_cast<engine::Text*>(engine::findWidget(jewelTab()->getTabRoot(), "jewelNameLabel"));
    EXPECT_EQ(name->getText(), MainMenu::getString("label_jewel_skull") + ".II: " +
                                   Util::formatNumber(MainMenu::getString("label_jewel_skull_intro"),
                                                      jewel(SKULL_1)->getJewelEffect()));
}

} // namespace
} // namespace gravok::test
