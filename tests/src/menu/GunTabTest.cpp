// The gun tab: buying and equipping through the preview button, the shop when currency is short, locks, tints, the preview texts and the scroll to a new gun.
#include "tests/src/menu/TabsFixture.h"

#include "battle/Hero.h"
#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/GunLayer.h"
#include "menu/ShopLayer.h"

namespace gravok::test {
namespace {

class GunTabTest : public TabsFixture {
protected:
    // Guns are indexed from zero but their widgets are numbered from one: index 1 with the stem
    // "lock" finds "lock2". The search starts at the gun tab's root.
    engine::Widget* gunWidget(const char* stem, int index) const {
        return engine::findWidget(gunTab()->getTabRoot(), stem + std::to_string(index + 1));
    }
    void selectGun(int index) { tap(gunTab()->getGunButton(index)); }
    // Goes through the Player's current hero on each call, so it needs an open menu and gives the
    // present gun after a purchase or a restart.
    Weapon* equipped() const { return Player::getInstance()->m_ptrHero->m_ptrWeapon; }
    // The cost comes from the WeaponInterface side of the object. The cast is used without a
    // check, so the gun passed in has to implement that interface.
    static WeaponCost costOf(Weapon* weapon) { return dynamic_cast<WeaponInterface*>(weapon)->getCost(); }
    static int held(Currency currency) {
        return currency == Currency::Coin ? Player::getInstance()->Coin() : Player::getInstance()->Crystal();
    }
};

// Stage 5 offers the second hand gun (coins) and the first shot gun (crystals); the third hand
// gun is still locked.
constexpr int STAGE = 5;
// Zero-based positions in the gun list: the ten hand guns take 0 to 9, which makes the first shot
// gun number 10.
constexpr int HAND_GUN_2 = 1;
constexpr int HAND_GUN_3 = 2;
constexpr int SHOT_GUN_1 = 10;

TEST_F(GunTabTest, ABuyableGunIsBoughtEquippedAndStillOwnedAfterARestart) {
    // One gun is paid in coins and the other in crystals. Each pass opens a new menu with full
    // balances, so the first purchase cannot influence the second.
    for (int index : {HAND_GUN_2, SHOT_GUN_1}) {
        SCOPED_TRACE(index);
        openMenuWith(STAGE, 100000, 1000);
        openTab(MainMenu::TAB_GUN);
        ASSERT_FALSE(gun(index)->isUnlocked());
        selectGun(index);
        EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::BUY);
        EXPECT_TRUE(menu()->getPreviewButton()->isVisible());
        // Price and balance are noted before the press, because the purchase changes what the
        // player holds.
        const WeaponCost cost = costOf(gun(index));
        const int before = held(cost.currency);
        pressPreviewButton();
        EXPECT_TRUE(gun(index)->isUnlocked());
        EXPECT_EQ(equipped(), gun(index));
        EXPECT_EQ(held(cost.currency), before - cost.amount);
        EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::EQUIPED);
        // The selection mark moves: it appears on the bought gun and disappears from gun 0, which
        // was equipped at the start.
        EXPECT_TRUE(gunWidget("selectgun", index)->isVisible());
        EXPECT_EQ(gunWidget("ImageGun", index)->getColor(), TabLayer::WHITE);
        EXPECT_FALSE(gunWidget("selectgun", 0)->isVisible());

        restartIntoMenu();
        // Gun and equipped weapon are looked up again after the restart, so these lines compare
        // what was loaded from the store and not objects from before it.
        EXPECT_TRUE(gun(index)->isUnlocked());
        EXPECT_EQ(equipped(), gun(index));
        EXPECT_EQ(held(cost.currency), before - cost.amount);
        openTab(MainMenu::TAB_GUN);
        EXPECT_TRUE(gunWidget("selectgun", index)->isVisible());
        EXPECT_TRUE(TabLayer::isPressLatched(gunTab()->getGunButton(index)));
    }
}

TEST_F(GunTabTest, TooLittleCurrencyBuysNoGunAndOpensTheShopOnThePackOfThatCurrency) {
    for (int index : {HAND_GUN_2, SHOT_GUN_1}) {
        SCOPED_TRACE(index);
        // Ten of each currency is less than either gun costs, so both passes end in the shop.
        openMenuWith(STAGE, 10, 10);
        openTab(MainMenu::TAB_GUN);
        selectGun(index);
        const WeaponCost cost = costOf(gun(index));
        pressPreviewButton();
        EXPECT_FALSE(gun(index)->isUnlocked());
        EXPECT_NE(equipped(), gun(index));
        EXPECT_EQ(held(cost.currency), 10);
        EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_SHOP);
        // The requested pack is chosen by currency and by the shortfall, which is the price minus
        // the 10 already held, and not by the full price. The payment count shows that one press
        // makes one request.
        EXPECT_TRUE(askedToPay(ShopLayer::getPayIndex(cost.currency == Currency::Coin, cost.amount - 10)));
        EXPECT_EQ(game->host().payments().size(), 1u);
    }
}

TEST_F(GunTabTest, AnOwnedGunIsEquippedAndTheEquippedCaptionLeadsToTheJewels) {
    // The stored flag makes the second hand gun owned before the menu loads. Both balances are
    // zero, so equipping it must be free.
    openMenuWith(STAGE, 0, 0, [](engine::KeyValueStore& store) { store.setBoolForKey("7HandGun_2", true); });
    openTab(MainMenu::TAB_GUN);
    // The tab opens on the gun in the hero's hands, so the caption shows it as equipped before
    // anything is tapped.
    EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::EQUIPED);
    selectGun(HAND_GUN_2);
    EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::EQUIP);
    EXPECT_FALSE(menu()->getSkillCostLabel()->isVisible());
    pressPreviewButton();
    EXPECT_EQ(equipped(), gun(HAND_GUN_2));
    EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::EQUIPED);
    EXPECT_EQ(soundsPlayed("equiped.ogg"), 1u);
    EXPECT_TRUE(gunWidget("selectgun", HAND_GUN_2)->isVisible());
    EXPECT_FALSE(gunWidget("selectgun", 0)->isVisible());

    restartIntoMenu();
    EXPECT_EQ(equipped(), gun(HAND_GUN_2));
}

TEST_F(GunTabTest, ALockedGunIsPreviewedButOffersNoButton) {
    openMenuWith(STAGE, 100000, 1000);
    openTab(MainMenu::TAB_GUN);
    // Counted before the tap, so sounds played while the menu was opening do not matter.
    const size_t disabled = soundsPlayed("disabled.ogg");
    selectGun(HAND_GUN_3);
    EXPECT_EQ(soundsPlayed("disabled.ogg"), disabled + 1);
    EXPECT_FALSE(menu()->getPreviewButton()->isVisible());
    EXPECT_FALSE(menu()->getPreviewButton()->isTouchEnabled());
    // The selection moves to the locked gun as well; only the button is withheld, and the label
    // gives the stage that unlocks it.
    EXPECT_EQ(GunLayer::s_nGunSelectIndex, HAND_GUN_3);
    EXPECT_EQ(textOf("Unlock0NumLabel"), std::to_string(gun(HAND_GUN_3)->getPaidUnlockGameStage()));
    // The callback is called past the hidden button. The balance is large, so the lock alone has
    // to stop the purchase.
    menu()->buyOrEquipCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_FALSE(gun(HAND_GUN_3)->isUnlocked());
    EXPECT_EQ(Player::getInstance()->Coin(), 100000);
}

TEST_F(GunTabTest, PicturesAreTintedByWhetherTheGunIsLockedBuyableOrOwned) {
    // With no money at all, "buyable" in this test means that the stage has been reached, not that
    // the player can pay.
    openMenuWith(STAGE, 0, 0, [](engine::KeyValueStore& store) { store.setBoolForKey("7HandGun_2", true); });
    struct Case {
        int index;
        engine::Color3B tint;
        bool lock;
    };
    const Case cases[] = {
        {HAND_GUN_2, TabLayer::WHITE, false},          // owned
        {HAND_GUN_3, TabLayer::DARK, true},            // locked
        {SHOT_GUN_1, TabLayer::DIMMED, false},         // buyable
        {9, GunLayer::LAST_GUN_DIMMED, false},         // the tenth hand gun, buyable
    };
    // The tenth hand gun is buyable like the first shot gun but has a dimmed tint of its own, so
    // the tint depends on the gun as well as on its state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(gunWidget("ImageGun", c.index)->getColor(), c.tint);
        EXPECT_EQ(gunWidget("lock", c.index)->isVisible(), c.lock);
    }
}

TEST_F(GunTabTest, ThePreviewShowsNameLevelPowerOnlyTheBonusesAGunHasAndItsJewel) {
    openMenuWith(STAGE, 0, 0, [](engine::KeyValueStore& store) { store.setStringForKey("7HandGun_1_Jewel", "1,2"); });
    // Before the tab is opened the damage line has its first caption.
    EXPECT_EQ(textOf("Label_GunDamage"), "Damage: " + std::to_string(gun(0)->getBaseAttackPower()));
    openTab(MainMenu::TAB_GUN);
    EXPECT_EQ(textOf("Label_GunDamage"), MainMenu::getString("label_attack_power") + std::to_string(gun(0)->getBaseAttackPower()));
    EXPECT_EQ(textOf("Label_GunDescrip1"), MainMenu::getString("label_handgun") + ".I");
    EXPECT_TRUE(widget("Label_Gun_InlayJewel")->isVisible());
    EXPECT_EQ(widget("Label_Gun_InlayJewel")->getColor(), TabLayer::ACCENT);
    EXPECT_TRUE(gunWidget("jewel_gun", 0)->isVisible());

    struct Case {
        int index;
        bool lines[3];
    };
    // The gun with two bonuses comes first and the one without any second, so lines shown for the
    // first have to be hidden again.
    for (const Case& c : {Case{HAND_GUN_3, {true, true, false}}, Case{0, {false, false, false}}}) {
        SCOPED_TRACE(c.index);
        selectGun(c.index);
        // The bonuses are kept in a local copy so that the iterator stays valid during the loop.
        // It moves on for hidden lines too, so the container needs at least three entries.
        const auto bonus = dynamic_cast<WeaponInterface*>(gun(c.index))->additionSkill();
        auto entry = bonus.begin();
        for (int line = 0; line < 3; ++line, ++entry) {
            const std::string name = "Label_GunPlus" + std::to_string(line + 1);
            EXPECT_EQ(widget(name)->isVisible(), c.lines[line]) << line;
            if (!c.lines[line]) continue;
            const std::string text = textOf(name);
            // Only the part from the plus sign on is compared, which keeps the check independent
            // of the bonus's localised name.
            EXPECT_EQ(text.substr(text.find('+')), "+" + std::to_string(entry->second)) << line;
        }
    }
    // The tenth gun is off the panel's left part: the player would scroll to it first.
    gunTab()->selectGunCallBack(gunTab()->getGunButton(9), engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(textOf("Label_GunDescrip2"), MainMenu::getString("label_lastgun_intro"));
    EXPECT_EQ(widget("Label_GunDescrip2")->getColor(), TabLayer::YELLOW);
    EXPECT_EQ(widget("Label_GunDescrip1")->getColor(), TabLayer::ORANGE);
}

TEST_F(GunTabTest, ANewGunIsScrolledToAndItsMarkAndFlagAreClearedOnEntry) {
    // The store holds a zero-based gun index, so 27 belongs to the widget "new_gun28". Stage 60 is
    // planted along with it.
    openMenuWith(60, 0, 0, [](engine::KeyValueStore& store) {
        store.setBoolForKey(Player::WEAPON_NEW, true);
        store.setIntegerForKey(Player::WEAPON_NEW_ID, 27);
    });
    ASSERT_TRUE(widget("GunNew")->isVisible());
    openTab(MainMenu::TAB_GUN);
    // Scrolling to the right makes the offset negative; a gun this far along the list needs more
    // than 500 units.
    EXPECT_LT(menu()->getDragPanel()->getScrollOffset().x, -500.f);
    // Entering the tab clears the mark on the tab button and the player's flag and id, with -1
    // standing for no new gun. The mark on the gun itself stays visible so the player can find it.
    EXPECT_TRUE(gunWidget("new_gun", 27)->isVisible());
    EXPECT_FALSE(widget("GunNew")->isVisible());
    EXPECT_FALSE(Player::getInstance()->WeaponNew());
    EXPECT_EQ(Player::getInstance()->WeaponNewID(), -1);

    // Without a new gun the list opens on the equipped one, at the start.
    openMenuWith(60, 0, 0);
    openTab(MainMenu::TAB_GUN);
    EXPECT_FLOAT_EQ(menu()->getDragPanel()->getScrollOffset().x, 0.f);
}

} // namespace
} // namespace gravok::test
