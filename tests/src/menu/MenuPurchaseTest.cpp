// The menu's purchases: shop packs through the store, the preview button's skill and gun paths,
// the redirect to the shop, weapon-offer results, and store results that arrive in a battle.
#include "tests/src/menu/MenuFixture.h"

#include "battle/BattleField.h"
#include "catalogue/Achievement.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "core/JniUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/ShopLayer.h"

namespace gravok::test {
namespace {

// Buys things through the running menu and checks the profile, the counters on screen and, after a
// restart, what was kept. A store purchase has two halves: the fake host records the request, and
// the test then plays the answer, which is applied only when a frame is stepped. Purchases paid in
// coins or crystals are settled within the preview button's callback and written to disk at the
// end of the frame. FakeTab supplies the selected skill or gun and records what the menu reports
// back. These sums are planted where the price should not be the obstacle.
constexpr int RICH_COINS = 5000000;
constexpr int RICH_CRYSTALS = 5000;

class MenuPurchaseTest : public MenuFixture {
protected:
    void releaseEnded(void (MainMenu::*callback)(engine::Ref*, engine::Widget::TouchEventType)) {
        (menu()->*callback)(nullptr, engine::Widget::TOUCH_ENDED);
    }
    // Packs count from 0 but the layout's buttons from 1, so pack 2 is Button3. The shop tab is
    // opened first, as a player would do.
    void buyPack(int pack) {
        menu()->shopTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        menu()->getShopLayer()->buttonCallBack(widget("Button" + std::to_string(pack + 1)), engine::Widget::TOUCH_ENDED);
    }
    // Reads the number on screen, not the profile's. A missing or different widget gives an empty
    // string, so the comparison fails instead of crashing.
    std::string counter(const char* name) const {
        auto* label = dynamic_cast<engine::TextAtlas*>(widget(name));
        return label ? label->getStringValue() : "";
    }
    int achievementProgress(Achievement::AchievementType type) { return player().m_vAchievements[type]->currentStatus(); }
    // Call this before the tab's callback, so that the menu enters the fake and not the real tab.
    FakeTab* installTab(MainMenu::Tab tab) {
        FakeTab* fake = FakeTab::create();
        menu()->setTab(tab, fake);
        return fake;
    }
    // The skill tab current with `type` selected, for a player holding `coins` at `stage`.
    Skill* openSkillTab(int coins, int stage, Skill::SkillType type) {
        // The profile is planted before the menu opens, because the menu takes its entry stage and
        // its counters from it.
        plantProfile({{Player::COIN, coins}, {Player::STAGE, stage}});
        openMenu();
        skills = installTab(MainMenu::TAB_SKILL);
        Skill* skill = player().m_vSkills[type];
        // Selected before the tab is entered, so the menu finds the skill whenever it asks for the
        // selection.
        skills->m_ptrSkill = skill;
        menu()->skillTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        return skill;
    }
    // Goes straight to the handler, so it works even while the button is hidden. Tests use that to
    // show that the handler itself refuses.
    void pressPreviewButton() { menu()->buyOrEquipCallBack(nullptr, engine::Widget::TOUCH_ENDED); }
    FakeTab* skills = nullptr;
};

// --- shop packs through the store -------------------------------------------------------------

struct PackCase {
    int pack;
    // Whether the weekend multiplier applies to the credited amount.
    bool weekend;
    int coins;    // credited
    int crystals; // credited
    // The amount before the multiplier: a pack that credits 65000 on a weekend counts as 50000.
    int counted;  // what the money or crystal achievement sees
};

class ShopPackTest : public MenuPurchaseTest, public ::testing::WithParamInterface<PackCase> {};

TEST_P(ShopPackTest, AStoreSuccessCreditsThePackOnTheNextFrameCountsItUnmultipliedAndKeepsItOverARestart) {
    const PackCase c = GetParam();
    openMenu();
    // Set before buyPack() enters the shop, so the pack is bought under the case's own setting.
    MainMenu::s_bIsWeekend = c.weekend;
    // Starting values are read first, so the checks compare differences and do not depend on what
    // a new profile holds.
    const int coins = player().Coin();
    const int crystals = player().Crystal();
    const int money = achievementProgress(Achievement::MoneyTotal);
    const int gems = achievementProgress(Achievement::CrystalTotal);

    buyPack(c.pack);
    EXPECT_EQ(game->host().payments(), std::vector<int>{c.pack});
    EXPECT_EQ(game->host().count("checkBuyCache"), 1u) << "the balance is saved before the store takes over";

    // The answer only waits in a queue at this point; the menu picks it up in the next frame.
    FakeHost::answerPayment(c.pack, true);
    game->stepFrames(1);
    EXPECT_EQ(player().Coin(), coins + c.coins);
    EXPECT_EQ(player().Crystal(), crystals + c.crystals);
    EXPECT_EQ(counter("MoneyLabel"), std::to_string(coins + c.coins));
    EXPECT_EQ(counter("DiamondLabel"), std::to_string(crystals + c.crystals));
    // Each case credits either coins or crystals, so one achievement moves by the counted amount
    // and the other must stand still.
    EXPECT_EQ(achievementProgress(Achievement::MoneyTotal), money + (c.coins ? c.counted : 0));
    EXPECT_EQ(achievementProgress(Achievement::CrystalTotal), gems + (c.crystals ? c.counted : 0));
    EXPECT_FALSE(player().HasNotPaidYet());
    EXPECT_FALSE(MainMenu::s_bNeedUpdateCoinCrystal);

    restartIntoMenu();
    EXPECT_EQ(player().Coin(), coins + c.coins);
    EXPECT_EQ(player().Crystal(), crystals + c.crystals);
}

// The weekend cases show that the factor differs by pack: 65000 / 50000 = 1.3 for pack 1, 168000 /
// 120000 = 1.4 for pack 2 and 65 / 50 = 1.3 for pack 4.
INSTANTIATE_TEST_SUITE_P(Packs, ShopPackTest,
                         ::testing::Values(PackCase{0, false, 20000, 0, 20000}, PackCase{2, false, 120000, 0, 120000},
                                           PackCase{5, false, 0, 120, 120}, PackCase{1, true, 65000, 0, 50000},
                                           PackCase{2, true, 168000, 0, 120000}, PackCase{4, true, 0, 65, 50}));

TEST_F(MenuPurchaseTest, AStoreFailureLeavesTheCountersAndTheProfileAsTheyWere) {
    openMenu();
    const int coins = player().Coin();
    buyPack(1);
    FakeHost::answerPayment(1, false);
    game->stepFrames(2);
    EXPECT_EQ(player().Coin(), coins);
    EXPECT_EQ(counter("MoneyLabel"), std::to_string(coins));
    EXPECT_TRUE(player().HasNotPaidYet()) << "a failed purchase is no payment";
}

TEST_F(MenuPurchaseTest, TheShopPackForAShortfall) {
    // With coins false the shortfall is in crystals, and the answer comes from packs 3 to 5.
    struct Case {
        bool coins;
        int shortfall;
        int pack;
    };
    // The smallest pack that covers the gap wins, and an exact fit counts: 20000 stays with pack
    // 0, while 20001 needs pack 1. Gaps above the largest pack still get that pack: 200000 coins
    // give pack 2, which holds 120000, and 121 crystals give pack 5, which holds 120.
    for (const Case c : {Case{true, 1, 0}, Case{true, 20000, 0}, Case{true, 20001, 1}, Case{true, 200000, 2},
                         Case{false, 1, 3}, Case{false, 50, 4}, Case{false, 121, 5}})
        EXPECT_EQ(ShopLayer::getPayIndex(c.coins, c.shortfall), c.pack) << c.coins << " " << c.shortfall;
}

TEST_F(MenuPurchaseTest, WeekendMultipliersShowOnlyOnWeekendsAndTheWeekendTagStartsOnce) {
    openMenu();
    menu()->shopTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    auto* multiple = widget("LabelMultiple3");
    ASSERT_NE(multiple, nullptr);
    EXPECT_FALSE(multiple->isVisible());
    EXPECT_FALSE(widget("ShopDiscount")->isVisible());

    // The flag changes while the shop is open, as when a weekend begins during play.
    MainMenu::s_bIsWeekend = true;
    game->stepFrames(1);
    EXPECT_TRUE(widget("ShopDiscount")->isVisible()) << "the weekend tag starts on the next frame";
    // Leaves the shop and enters it again, after which the multipliers must show the weekend.
    menu()->heroTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    menu()->shopTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_TRUE(multiple->isVisible());
    // Every pack's amount and multiplier stay on their card.
    for (int pack = 1; pack <= 6; ++pack) {
        SCOPED_TRACE(pack);
        auto* card = static_cast<engine::Widget*>(widget("Button" + std::to_string(pack)));
        auto* label = static_cast<engine::Widget*>(widget("LabelMultiple" + std::to_string(pack)));
        ASSERT_NE(card, nullptr);
        ASSERT_NE(label, nullptr);
        // Taking the position as the left edge, adding the scaled width gives the right edge. At
        // position 150, a width of 80 at scale 0.5 ends at 190, which must not pass the card's
        // width.
        EXPECT_LE(label->getPositionX() + label->getContentSize().width * label->getScaleX(),
                  card->getContentSize().width);
    }
    // Hides the tag by hand while the weekend flag is still set. The next frame must not start it
    // again.
    menu()->showNewView(static_cast<engine::Widget*>(widget("ShopDiscount")), false);
    game->stepFrames(1);
    EXPECT_FALSE(widget("ShopDiscount")->isVisible()) << "started at most once per menu";
}

// --- the preview button: skills ---------------------------------------------------------------

TEST_F(MenuPurchaseTest, ASkillBoughtWithEnoughCoinsIsPaidStoredAndKeptOverARestart) {
    Skill* skill = openSkillTab(RICH_COINS, 40, Skill::Ice_Bullet);
    menu()->setPreViewBuyOrDisable(MainMenu::BUYABLE, skill);
    // Level and price are read before the press, because the skill's price changes as soon as it
    // goes up a level.
    const int level = skill->getLevel();
    const int price = skill->getPrice();

    pressPreviewButton();
    EXPECT_EQ(skill->getLevel(), level + 1);
    EXPECT_EQ(player().Coin(), RICH_COINS - price);
    EXPECT_EQ(counter("MoneyLabel"), std::to_string(RICH_COINS - price));
    // The label already shows the price of the following level, not the one just paid.
    EXPECT_EQ(counter("Label_SkillCost"), std::to_string(skill->getPrice()));
    EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::UPGRADE);
    EXPECT_TRUE(menu()->m_bSkillBought);
    EXPECT_EQ(skills->m_upgraded, std::vector<Skill*>{skill});

    restartIntoMenu();
    // The restart makes a new profile, so the skill is fetched again and the old pointer is left
    // alone.
    EXPECT_EQ(player().m_vSkills[Skill::Ice_Bullet]->getLevel(), level + 1);
    EXPECT_EQ(player().Coin(), RICH_COINS - price);
}

TEST_F(MenuPurchaseTest, PriceAndItemLandInOneCommitAtTheEndOfTheFrame) {
    Skill* skill = openSkillTab(RICH_COINS, 40, Skill::Ice_Bullet);
    const int level = skill->getLevel();

    // No frame is stepped after this, so the change exists only in memory when the file is read.
    pressPreviewButton();
    // A kill now (inside the frame) finds neither the price nor the level on disk ...
    const auto before = storedOnDisk();
    // The fallback of -1 tells a missing key from a stored amount. For the level below it is 0, so
    // a skill with no stored level still compares correctly.
    EXPECT_EQ(storedInt(before, Player::COIN, -1), RICH_COINS);
    EXPECT_EQ(storedInt(before, skill->getName(), 0), level);
    // ... and one after the frame finds both.
    game->stepFrames(1);
    // Reads the file again: the coins and the level must both be there, since a commit holding
    // only one would charge without giving, or give without charging.
    const auto after = storedOnDisk();
    EXPECT_EQ(storedInt(after, Player::COIN, -1), player().Coin());
    EXPECT_EQ(storedInt(after, skill->getName(), 0), level + 1);
}

TEST_F(MenuPurchaseTest, TheLastSkillLevelAndALaterStageChangeThePreviewState) {
    // A stage this high keeps the stage lock out of the way, so the last level is the only thing
    // that ends the buying.
    Skill* skill = openSkillTab(RICH_COINS, 1000, Skill::Ice_Bullet);
    while (skill->getLevel() < skill->getMaxLv()) pressPreviewButton();
    EXPECT_FALSE(widget("Button_BuyOrEquip")->isVisible());
    EXPECT_FALSE(widget("Button_BuyOrEquip")->isTouchEnabled());
    EXPECT_TRUE(widget("ImageMaxLv")->isVisible());
    EXPECT_FALSE(widget("Label_SkillCost")->isVisible());
    const int coins = player().Coin();
    // The button is hidden and untouchable by now, so this calls the handler directly to show that
    // it takes no coins.
    pressPreviewButton();
    EXPECT_EQ(player().Coin(), coins) << "nothing above the last level";
}

TEST_F(MenuPurchaseTest, UpgradingTowardsALevelALaterStageNeedsLocksThePreviewWithThatStage) {
    Skill* skill = openSkillTab(RICH_COINS, 1, Skill::Gatling_Gun);
    // Buy until the next level needs a stage beyond the menu's entry stage.
    for (int guard = 0; guard < 50 && menu()->getEntryStage() >= skill->getUnlockGameStage(); ++guard)
        pressPreviewButton();
    // Makes sure that the stage lock ended the loop and not the guard of 50 presses.
    ASSERT_LT(menu()->getEntryStage(), skill->getUnlockGameStage());
    EXPECT_FALSE(widget("Button_BuyOrEquip")->isVisible());
    EXPECT_TRUE(widget("UnlockNextNumLabel")->isVisible());
    auto* stage = dynamic_cast<engine::Text*>(widget("UnlockNextNumLabel"));
    ASSERT_NE(stage, nullptr);
    // The required stage belongs to the next level, so it is read after the last upgrade.
    EXPECT_EQ(stage->getText(), std::to_string(skill->getUnlockGameStage()));
}

TEST_F(MenuPurchaseTest, TooFewCoinsOpenTheShopOnThePackThatCoversTheShortfall) {
    // With no coins at all, the shortfall is the whole price, which is what the expected pack is
    // worked out from.
    Skill* skill = openSkillTab(0, 40, Skill::Ice_Bullet);
    const int level = skill->getLevel();
    pressPreviewButton();
    EXPECT_EQ(skill->getLevel(), level);
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_SHOP);
    EXPECT_EQ(game->host().payments(), std::vector<int>{ShopLayer::getPayIndex(true, skill->getPrice())});
    // -1 means that no pack waits. Were it left set, entering the shop again could ask for the
    // same payment twice.
    EXPECT_EQ(menu()->getShopLayer()->m_nPendingPack, -1) << "the pending pack is bought once";
}

// --- the preview button: guns -----------------------------------------------------------------

class GunPurchaseTest : public MenuPurchaseTest {
protected:
    // Runs before each gun test, with the same order as openSkillTab(): profile, menu, fake tab,
    // then the switch.
    void SetUp() override {
        plantProfile({{Player::COIN, RICH_COINS}, {Player::CRYSTAL, RICH_CRYSTALS}, {Player::STAGE, 40}});
        openMenu();
        guns = installTab(MainMenu::TAB_GUN);
        menu()->gunTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    }
    // The fake tab does not prepare the preview, so this sets the selection, the price state and
    // the caption itself. The caption matters because the button's handler acts on it: BUY pays,
    // EQUIP only changes the gun and EQUIPED leads to the jewel tab.
    Weapon* select(int index) {
        Weapon* gun = player().m_vWeapons[static_cast<size_t>(index)];
        guns->m_ptrGun = gun;
        menu()->setPreViewBuyOrDisable(MainMenu::BUYABLE, dynamic_cast<WeaponInterface*>(gun), gun);
        menu()->setPreViewButtonLabel(gun->isUnlocked() ? MainMenu::EQUIP : MainMenu::BUY);
        return gun;
    }
    FakeTab* guns = nullptr;
};

TEST_F(GunPurchaseTest, BuyingAGunUnlocksEquipsAndPaysItAndARestartKeepsAll) {
    Weapon* gun = select(12);
    ASSERT_FALSE(gun->isUnlocked());
    // The price is copied out before the purchase, so the sums below do not depend on the gun's
    // state afterwards.
    const WeaponCost cost = dynamic_cast<WeaponInterface*>(gun)->getCost();
    const int guns0 = achievementProgress(Achievement::GunNumber);
    pressPreviewButton();
    EXPECT_TRUE(gun->isUnlocked());
    EXPECT_EQ(player().m_ptrHero->m_ptrWeapon, gun);
    EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::EQUIPED);
    EXPECT_FALSE(widget("Label_SkillCost")->isVisible());
    EXPECT_EQ(guns->m_bought, std::vector<Weapon*>{gun});
    EXPECT_EQ(achievementProgress(Achievement::GunNumber), guns0 + 1);
    // The gun may be priced in either currency, so the check follows the catalogue and compares
    // only the balance that pays.
    const bool coins = cost.currency == Currency::Coin;
    EXPECT_EQ(coins ? player().Coin() : player().Crystal(), (coins ? RICH_COINS : RICH_CRYSTALS) - cost.amount);

    restartIntoMenu();
    EXPECT_TRUE(player().m_vWeapons[12]->isUnlocked());
    // The equipped gun is compared with the new profile's own entry, because both objects were
    // made again by the restart.
    EXPECT_EQ(player().m_ptrHero->m_ptrWeapon, player().m_vWeapons[12]);
    EXPECT_EQ(coins ? player().Coin() : player().Crystal(), (coins ? RICH_COINS : RICH_CRYSTALS) - cost.amount);
}

TEST_F(GunPurchaseTest, EquippingAnOwnedGunTakesNothingAndTheEquippedCaptionLeadsToTheJewels) {
    Weapon* gun = select(0);
    ASSERT_TRUE(gun->isUnlocked());
    const int coins = player().Coin();
    pressPreviewButton();
    EXPECT_EQ(player().m_ptrHero->m_ptrWeapon, gun);
    EXPECT_EQ(guns->m_equipped, std::vector<Weapon*>{gun});
    EXPECT_EQ(player().Coin(), coins);
    EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::EQUIPED);
    // The caption is now EQUIPED, so the same button opens the jewel tab and does not equip the
    // gun a second time.
    pressPreviewButton();
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_JEWEL);
}

TEST_F(GunPurchaseTest, TooFewCrystalsOpenTheShopOnACrystalPack) {
    // Find a crystal-priced gun, then leave the player short of it.
    int index = -1;
    // Stops at the first match, since index is no longer negative then.
    for (int i = 0; i < static_cast<int>(player().m_vWeapons.size()) && index < 0; ++i) {
        Weapon* gun = player().m_vWeapons[static_cast<size_t>(i)];
        auto* kind = dynamic_cast<WeaponInterface*>(gun);
        // The gun must be locked, priced in crystals and open for sale at the menu's entry stage;
        // otherwise something other than the price could stop the purchase.
        if (!gun->isUnlocked() && kind && kind->getCost().currency == Currency::Crystal &&
            gun->getPaidUnlockGameStage() <= menu()->getEntryStage())
            index = i;
    }
    ASSERT_GE(index, 0);
    Weapon* gun = select(index);
    const int price = dynamic_cast<WeaponInterface*>(gun)->getCost().amount;
    // A negative amount takes crystals away. With 5000 held and a price of 90, this adds -(5000 -
    // 89) = -4911 and leaves 89, one short.
    player().upgradeCrystal(-(player().Crystal() - (price - 1)), true);
    pressPreviewButton();
    EXPECT_FALSE(gun->isUnlocked());
    EXPECT_EQ(player().Crystal(), price - 1);
    EXPECT_EQ(game->host().payments(), std::vector<int>{3}) << "one crystal short: the smallest crystal pack";
}

// --- weapon-offer results -----------------------------------------------------------------------

TEST_F(MenuPurchaseTest, OfferResultsAreAppliedByProductIndexOnce) {
    plantProfile({{Player::STAGE, 4}});
    openMenu();
    struct Case {
        int product;
        // The gun's index in the profile, which does not follow the product number: product 12
        // gives gun 10, but 13 gives gun 20.
        int gun; // -1: the grenade pack
    };
    for (const Case c : {Case{12, 10}, Case{13, 20}, Case{14, 11}, Case{15, -1}}) {
        SCOPED_TRACE(c.product);
        // Read anew in each round, so the grenade case compares with the stock just before its own
        // purchase.
        const int grenades = player().Grenade();
        ASSERT_TRUE(menu()->startOfferPurchase(c.product));
        EXPECT_FALSE(menu()->startOfferPurchase(c.product)) << "Buy waits while a purchase is pending";
        EXPECT_EQ(game->host().payments().back(), c.product);
        FakeHost::answerPayment(c.product, true);
        // Both answers are queued before a frame runs. The first settles the purchase, so the
        // second finds nothing pending and must give nothing.
        FakeHost::answerPayment(c.product, true); // the store says it twice
        game->stepFrames(3);
        if (c.gun >= 0) {
            EXPECT_TRUE(player().m_vWeapons[static_cast<size_t>(c.gun)]->isUnlocked());
            EXPECT_EQ(player().m_ptrHero->m_ptrWeapon, player().m_vWeapons[static_cast<size_t>(c.gun)]);
        } else {
            EXPECT_EQ(player().Grenade(), grenades + 10) << "ten grenades, once";
        }
        // Back to -1, without which the next round's startOfferPurchase() would be refused.
        EXPECT_EQ(menu()->getPendingOfferProduct(), -1);
    }
    restartIntoMenu();
    for (int gun : {10, 20, 11}) EXPECT_TRUE(player().m_vWeapons[static_cast<size_t>(gun)]->isUnlocked()) << gun;
}

TEST_F(MenuPurchaseTest, AnOfferResultForAnotherProductOrAFailureGivesNothingAndIsNoPayment) {
    plantProfile({{Player::STAGE, 4}});
    openMenu();
    ASSERT_TRUE(menu()->startOfferPurchase(12));
    // A success, but for the grenade pack. It must neither give grenades nor end the wait for
    // product 12.
    FakeHost::answerPayment(15, true); // not the purchase that waits
    game->stepFrames(2);
    EXPECT_EQ(menu()->getPendingOfferProduct(), 12);
    EXPECT_EQ(player().Grenade(), Player::DEFAULT_GRENADE);

    // A failure also ends the wait, so the player can try again, but the gun stays locked and no
    // payment is recorded.
    FakeHost::answerPayment(12, false);
    game->stepFrames(2);
    EXPECT_FALSE(player().m_vWeapons[10]->isUnlocked());
    EXPECT_EQ(menu()->getPendingOfferProduct(), -1);
    EXPECT_TRUE(player().HasNotPaidYet());
}

// --- store results during a battle ------------------------------------------------------------

TEST_F(MenuPurchaseTest, APackResultInABattleWaitsForTheMenuAndDoesNotBlockARevive) {
    openMenu();
    const int coins = player().Coin();
    menu()->toBattleFieldScene();
    game->stepFrames(2);
    ASSERT_NE(BattleField::s_ptrBattleField, nullptr);

    // The pack's answer goes in ahead of the revive's, so a queue that handled only its front
    // entry would hold the revive back.
    FakeHost::answerPayment(1, true);
    FakeHost::answerPayment(BattleField::REVIVE_PRODUCT, true);
    game->stepFrames(2);
    EXPECT_EQ(player().Coin(), coins) << "the pack waits for the menu";
    EXPECT_EQ(JniUtil::pendingStoreResultCount(), 1) << "the revive behind it was taken";
    // The battle has not touched the pack's result, so it has not asked for a counter update
    // either.
    EXPECT_FALSE(MainMenu::s_bNeedUpdateCoinCrystal);

    engine::Director::getInstance().replaceScene(MainMenu::createScene());
    game->stepFrames(2);
    // Pack 1 without the weekend multiplier is worth 50000 coins, credited once the new menu takes
    // the waiting result.
    EXPECT_EQ(player().Coin(), coins + 50000);
    EXPECT_EQ(JniUtil::pendingStoreResultCount(), 0);
}

} // namespace
} // namespace gravok::test
