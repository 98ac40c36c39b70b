// HeroLayer: the menu's first tab: the hero's four properties and the grenades, bought one at a time.
#pragma once

#include "catalogue/HeroProperty.h"
#include "menu/TabLayer.h"

namespace engine {
class Button;
class Text;
class TextAtlas;
} // namespace engine

// Life and strength cost coins; mana, critical and grenades cost crystals. Exactly one of the
// five buttons carries the pressed look, and the buy button buys that item.
class HeroLayer : public TabLayer {
public:
    enum BuyOrDisable { BUYABLE = 0, LOCKED = 1, MAX_LEVEL = 2 };

    static constexpr const char* LAYOUT_FILE = "MainMenu/HeroTab/HeroTab_1.ExportJson";
    static constexpr engine::Color3B GRENADE_COLOR{226, 92, 251};
    // Digit offsets of the level and price labels.
    static constexpr float LEVEL_CHAR_OFFSET = -4.f;
    static constexpr float COST_CHAR_OFFSET = -3.f;
    // The grenade's price is the skill at this list position (in crystals).
    static constexpr int GRENADE_SKILL = 12;

    static HeroLayer* create(engine::Node* widgetLayer);

    void enterHeroTab();
    void enterTab() override { enterHeroTab(); }
    void layoutForScreen(bool current) override;
    engine::Node* getHeroAnchor() override { return m_ptrHeroBack; }
    engine::Node* getBackdropAnchor() override { return m_ptrHeroBack; }
    void setTabButtonsTouchable(bool touchable) override;
    // The tutorial selects a property button by name, as if it was released.
    void selectButtonByName(const std::string& name) override;
    bool isBuyTouched() const override { return m_bBuyTouched; }
    // The names, captions and the life intro, once the menu has its text table.
    void fillTexts() override;

    void refreshCurrentProperties();
    void refreshHeroPropertyUnlockLv(const HeroProperty& property);
    void setBuyOrDisable(BuyOrDisable state, const HeroProperty& property);
    void setPropertyView(const HeroProperty& property, engine::TextAtlas* levelLabel, engine::Widget* smallBack,
                         engine::Widget* largeBack);
    void setGrenadeView();
    void buy(HeroProperty& property, engine::TextAtlas* counterLabel, engine::TextAtlas* levelLabel);
    void buyGrenade();

    void propertyButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void grenadeButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void buyButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void buyLargerCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    engine::Button* getPressedButton() const { return m_ptrPressedButton; }
    // Read by the tutorial: the buy button was released since its last touch-down.
    bool m_bBuyTouched = false;

protected:
    HeroLayer() = default;
    using engine::Node::init;
    bool init(engine::Node* widgetLayer);
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    // One property row: its button, the digits of its level and their two backgrounds.
    struct Row {
        engine::Button* button = nullptr;
        engine::TextAtlas* level = nullptr;
        engine::Widget* small = nullptr;
        engine::Widget* large = nullptr;
    };
    enum RowIndex { LIFE = 0, STRENGTH, MANA, CRITICAL, ROW_COUNT };

    void bindWidgets();
    // The columns, the intro and a narrow panel's smaller root for the panel's width.
    void layOut();
    void fitDragPanel();
    HeroProperty& propertyOf(RowIndex row) const;
    RowIndex rowOfButton(const engine::Ref* button) const;
    // The property of the pressed button (life when it is none of the four).
    RowIndex pressedRow() const;
    void showPrice(int amount, bool crystals);
    void setValueLabels(const HeroProperty& property);
    void setNumberView(int value, engine::TextAtlas* label, engine::Widget* smallBack, engine::Widget* largeBack);
    void pressButton(engine::Button* button);
    // The selected item's description, in the menu's font, made to fit its two lines.
    void showIntroDetail(const std::string& key);

    Row m_rows[ROW_COUNT];
    engine::Button* m_ptrGrenadeButton = nullptr;
    engine::TextAtlas* m_ptrGrenadeLabel = nullptr;
    engine::Widget* m_ptrGrenadeSmall = nullptr;
    engine::Widget* m_ptrGrenadeLarge = nullptr;
    engine::Text* m_ptrIntro = nullptr;
    engine::Text* m_ptrIntroDetail = nullptr;
    FittedText m_introFit;
    engine::Text* m_ptrCurrentIntro = nullptr;
    engine::Text* m_ptrNextIntro = nullptr;
    engine::Text* m_ptrCurrent = nullptr;
    engine::Text* m_ptrNext = nullptr;
    engine::Button* m_ptrBuyButton = nullptr;
    engine::Widget* m_ptrBuyLarger = nullptr;
    engine::TextAtlas* m_ptrCost = nullptr;
    engine::Widget* m_ptrCoin = nullptr;
    engine::Widget* m_ptrDiamond = nullptr;
    engine::Widget* m_ptrViewBuy = nullptr;
    engine::Widget* m_ptrViewBuyGrenade = nullptr;
    engine::Text* m_ptrUnlockStage = nullptr;
    engine::Text* m_ptrUnlockLabel = nullptr;
    engine::Text* m_ptrNextLvLabel = nullptr;
    engine::Widget* m_ptrMaxLv = nullptr;
    engine::Widget* m_ptrHeroBack = nullptr;
    engine::Button* m_ptrPressedButton = nullptr;
    float m_fUnlockLabelY = 0.f;
};
