// The hero tab: buying the four properties and grenades, the shop when currency is short, the level views and buy states.
#include "tests/src/menu/TabsFixture.h"

#include "catalogue/HeroProperty.h"
#include "catalogue/Skill.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/HeroLayer.h"

namespace gravok::test {
namespace {

class HeroTabTest : public TabsFixture {
protected:
    // Lookups start at the hero tab's own root, so a widget of the same name elsewhere in the menu
    // is not picked up.
    engine::Widget* tabWidget(const std::string& name) const { return engine::findWidget(heroTab()->getTabRoot(), name); }
    void tapTab(const std::string& name) { tap(tabWidget(name)); }
};

// One row per property: its button, its level label, the property and how it is paid.
struct PropertyRow {
    const char* button;
    const char* levelLabel;
    HeroProperty::HeroPropertyType type;
    bool crystals;
};
constexpr PropertyRow PROPERTIES[] = {
    {"Button_Life", "Label_CurrentLife", HeroProperty::HP, false},
    {"Button_Strength", "Label_CurrentStrength", HeroProperty::Strength, false},
    {"Button_Intel", "Label_CurrentIntel", HeroProperty::MP, true},
    {"Button_Agility", "Label_CurrentAgility", HeroProperty::Critical, true},
};

// Returns a reference into the live Player, so a level read through it follows each purchase. A
// type other than the first three falls through to critical.
HeroProperty& propertyOf(HeroProperty::HeroPropertyType type) {
    Player* player = Player::getInstance();
    switch (type) {
    case HeroProperty::HP: return player->m_hp;
    case HeroProperty::Strength: return player->m_strength;
    case HeroProperty::MP: return player->m_mp;
    default: return player->m_critical;
    }
}

int held(bool crystals) { return crystals ? Player::getInstance()->Crystal() : Player::getInstance()->Coin(); }

TEST_F(HeroTabTest, EachPropertyIsBoughtWithItsOwnCurrencyAndIsStillThereAfterARestart) {
    for (const PropertyRow& row : PROPERTIES) {
        SCOPED_TRACE(row.button);
        // Every property starts from a new menu with full balances, which is why level 1 and a
        // single upgrade sound can be expected in each pass.
        openMenuWith(60, 100000, 1000);
        tapTab(row.button);
        HeroProperty& property = propertyOf(row.type);
        // The price is read before the purchase, while the property is still at level 0;
        // afterwards the getters may answer for the next level.
        const int price = row.crystals ? property.getCrystalCost() : property.getCoinCost();
        const int before = held(row.crystals);
        // The other balance is noted as well, to show that the purchase leaves it alone.
        const int otherBefore = held(!row.crystals);
        ASSERT_GT(price, 0);
        tapTab("BuyButton");
        EXPECT_EQ(property.getLevel(), 1);
        EXPECT_EQ(held(row.crystals), before - price);
        EXPECT_EQ(held(!row.crystals), otherBefore);
        EXPECT_EQ(digitsOf(row.crystals ? menu()->getDiamondLabel() : menu()->getMoneyLabel()),
                  std::to_string(before - price));
        EXPECT_EQ(digitsOf(tabWidget(row.levelLabel)), "1");
        EXPECT_EQ(soundsPlayed("upgrade.ogg"), 1u);

        restartIntoMenu();
        // The property is fetched again, because the earlier reference was bound before the
        // restart.
        EXPECT_EQ(propertyOf(row.type).getLevel(), 1);
        EXPECT_EQ(held(row.crystals), before - price);
        EXPECT_EQ(digitsOf(tabWidget(row.levelLabel)), "1");
    }
}

TEST_F(HeroTabTest, TooLittleCurrencyBuysNothingAndOpensTheShopOnThePackThatCoversTheShortfall) {
    struct Case {
        const char* button;
        int coins;
        int crystals;
        int pack;
    };
    // A first life costs 300 coins and a first mana or critical level a few crystals: the
    // shortfalls are all covered by the smallest pack of their currency.
    const Case cases[] = {
        {"Button_Life", 100, 1000, 0},
        {"Button_Intel", 100000, 0, 3},
        {"Button_Agility", 100000, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        openMenuWith(60, c.coins, c.crystals);
        tapTab(c.button);
        tapTab("BuyButton");
        EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_SHOP);
        EXPECT_TRUE(askedToPay(c.pack));
        EXPECT_EQ(Player::getInstance()->Coin(), c.coins);
        EXPECT_EQ(Player::getInstance()->Crystal(), c.crystals);
        // Levels are not negative, so a sum of zero means that none of the three properties was
        // raised.
        EXPECT_EQ(Player::getInstance()->m_hp.getLevel() + Player::getInstance()->m_mp.getLevel() +
                      Player::getInstance()->m_critical.getLevel(),
                  0);
    }
}

TEST_F(HeroTabTest, AGrenadeIsBoughtForCrystalsAndTooFewOpenTheShopWithoutAPurchase) {
    openMenuWith(60, 0, 100);
    const int grenades = Player::getInstance()->Grenade();
    const int price = skill(Skill::Throw_Grenade)->getPrice();
    ASSERT_GT(price, 0);
    tapTab("Button_Grenade");
    EXPECT_TRUE(tabWidget("BuyButton")->isVisible());
    // Selecting the grenade swaps the level view for one of its own, while the cost label and the
    // crystal picture are shared with the properties.
    EXPECT_TRUE(tabWidget("View_BuyGrenade")->isVisible());
    EXPECT_FALSE(tabWidget("View_Buy")->isVisible());
    EXPECT_TRUE(tabWidget("View_Diamond")->isVisible());
    EXPECT_EQ(digitsOf(tabWidget("Label_Cost")), std::to_string(price));
    // Two taps in a row buy two grenades at the same price: the first purchase neither raises the
    // price nor disables the button.
    tapTab("BuyButton");
    tapTab("BuyButton");
    EXPECT_EQ(Player::getInstance()->Grenade(), grenades + 2);
    EXPECT_EQ(Player::getInstance()->Crystal(), 100 - 2 * price);
    EXPECT_EQ(digitsOf(tabWidget("Label_CurrentGrenade")), std::to_string(grenades + 2));

    restartIntoMenu();
    EXPECT_EQ(Player::getInstance()->Grenade(), grenades + 2);
    EXPECT_EQ(Player::getInstance()->Crystal(), 100 - 2 * price);

    openMenuWith(60, 0, 0);
    tapTab("Button_Grenade");
    tapTab("BuyButton");
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_SHOP);
    // Unlike a property, a grenade that cannot be paid for opens the shop without asking for a
    // payment.
    EXPECT_TRUE(game->host().payments().empty());
    EXPECT_EQ(Player::getInstance()->Grenade(), grenades);
}

TEST_F(HeroTabTest, LevelDigitsSitOnTheBackgroundTheirCountNeeds) {
    struct Case {
        int level;
        bool small;
        bool large;
        float shift;
    };
    // Level 0 shows no number, one digit uses the small background, and two or more use the large
    // one. The number moves 4 further right per digit: 4 for 9, 8 for 10 and 12 for 100.
    const Case cases[] = {{0, false, false, 0.f}, {9, true, false, 4.f}, {10, false, true, 8.f}, {100, false, true, 12.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        openMenuWith(60, 0, 0, [&c](engine::KeyValueStore& store) { store.setIntegerForKey("HP", c.level); });
        engine::Widget* label = tabWidget("Label_CurrentLife");
        engine::Widget* small = tabWidget("View_CurrentLife");
        engine::Widget* large = tabWidget("LifeOver10");
        EXPECT_EQ(label->isVisible(), c.level > 0);
        EXPECT_EQ(small->isVisible(), c.small);
        EXPECT_EQ(large->isVisible(), c.large);
        if (c.level > 0) {
            EXPECT_EQ(digitsOf(label), std::to_string(c.level));
            // The position is measured from the background in use, so switching from small to
            // large moves the number along with it.
            EXPECT_FLOAT_EQ(label->getPositionX(), (c.small ? small : large)->getPositionX() + c.shift);
        }
    }
    // Buying the tenth level moves the number onto the large background.
    openMenuWith(60, 100000, 0, [](engine::KeyValueStore& store) { store.setIntegerForKey("HP", 9); });
    // No property is tapped first, because the tab opens with life selected. Going from 9 to 10
    // has to refresh background and position at once, without reopening the tab.
    tapTab("BuyButton");
    EXPECT_FALSE(tabWidget("View_CurrentLife")->isVisible());
    EXPECT_TRUE(tabWidget("LifeOver10")->isVisible());
    EXPECT_FLOAT_EQ(tabWidget("Label_CurrentLife")->getPositionX(), tabWidget("LifeOver10")->getPositionX() + 8.f);
}

TEST_F(HeroTabTest, CriticalValuesCarryAPercentSignAndReselectingKeepsThePressedLookSilently) {
    openMenuWith(60, 0, 0);
    // The labels are fetched once and reused, since selecting another property changes their text
    // and does not rebuild them. Life is selected at this point, and its value has no percent
    // sign.
    auto* current = dynamic_cast<engine::Text*>(tabWidget("Label_Current"));
    auto* next = dynamic_cast<engine::Text*>(tabWidget("Label_Next"));
    EXPECT_EQ(current->getText().find('%'), std::string::npos);
    tapTab("Button_Agility");
    EXPECT_EQ(current->getText().back(), '%');
    EXPECT_EQ(next->getText().back(), '%');
    EXPECT_EQ(current->getText(), std::to_string(Player::getInstance()->m_critical.getValueByLv(0)) + "%");

    // Counted after the first tap, so only the second tap on the same button is tested. It must
    // stay silent and must not release the pressed look.
    const size_t selected = soundsPlayed("selected.ogg");
    tapTab("Button_Agility");
    EXPECT_EQ(soundsPlayed("selected.ogg"), selected);
    EXPECT_TRUE(TabLayer::isPressLatched(dynamic_cast<engine::Button*>(tabWidget("Button_Agility"))));
    EXPECT_FALSE(TabLayer::isPressLatched(dynamic_cast<engine::Button*>(tabWidget("Button_Life"))));
}

TEST_F(HeroTabTest, LockedAndMaximumPropertiesCannotBeBoughtEvenAfterADialogGivesTheButtonsBack) {
    // Mana at its top level, strength's next level beyond the stage.
    openMenuWith(1, 100000, 1000, [](engine::KeyValueStore& store) {
        // Level 40 is the top for mana, while level 500 puts strength's next step out of reach at
        // stage 1. Both balances are large, so a refusal cannot come from lack of money.
        store.setIntegerForKey("MP", 40);
        store.setIntegerForKey("Strength", 500);
    });
    tapTab("Button_Intel");
    EXPECT_FALSE(tabWidget("BuyButton")->isVisible());
    EXPECT_TRUE(tabWidget("HeroTab_MaxLV")->isVisible());
    EXPECT_FALSE(tabWidget("Label_Cost")->isVisible());
    // A dialog takes all buttons away and gives them back in the same way. Giving them back must
    // not revive a buy button that the selected property keeps switched off.
    menu()->setAllButtonEable(false);
    menu()->setAllButtonEable(true);
    EXPECT_FALSE(tabWidget("BuyButton")->isTouchEnabled());
    EXPECT_FALSE(tabWidget("ImageBuyLarger")->isTouchEnabled());
    // The handler is called past the disabled button and has to check the level itself.
    heroTab()->buyButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(Player::getInstance()->Crystal(), 1000);
    EXPECT_EQ(Player::getInstance()->m_mp.getLevel(), 40);

    tapTab("Button_Strength");
    EXPECT_FALSE(tabWidget("BuyButton")->isVisible());
    EXPECT_TRUE(tabWidget("HeroUnlockStage")->isVisible());
    auto* stage = dynamic_cast<engine::Text*>(tabWidget("HeroUnlockLabel"));
    EXPECT_EQ(stage->getText(), std::to_string(Player::getInstance()->m_strength.getUnlockGameStage()));
    // The stage number stands 4 units behind the end of the caption, so its position follows the
    // width of the translated picture or text.
    EXPECT_FLOAT_EQ(stage->getPositionX(), tabWidget("HeroUnlockStage")->getContentSize().width + 4.f);
    // A property locked by stage still shows its price, while one at its top level hides it
    // because there is nothing left to buy.
    EXPECT_TRUE(tabWidget("Label_Cost")->isVisible());
    heroTab()->buyButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    EXPECT_EQ(Player::getInstance()->Coin(), 100000);

    // The grenade has no lock and no top: its buy button comes back at once.
    tapTab("Button_Grenade");
    EXPECT_TRUE(tabWidget("BuyButton")->isVisible());
    EXPECT_TRUE(tabWidget("BuyButton")->isTouchEnabled());
}

} // namespace
} // namespace gravok::test
