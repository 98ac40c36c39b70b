// ShopLayer: the shop tab: six packs of coins and crystals for real money, the weekend multipliers and the pack a shortfall needs.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/node/Node.h"
#include "engine/ui/Widget.h"
#include "menu/MenuTab.h"

namespace engine {
class Button;
class Text;
class TextAtlas;
} // namespace engine

// One per menu. The packs' amounts are StorePacks' (the store result credits the same table);
// the prices are display texts only, the store charges its own.
class ShopLayer : public engine::Node, public MenuTab {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/ShopTab/ShopTab_1.ExportJson";
    static constexpr int PACK_COUNT = 6;
    static constexpr float PANEL_WIDTH = 800.f;
    static constexpr float LABEL_FONT_SIZE = 28.f;
    static constexpr float MULTIPLE_GAP = 4.f;
    static constexpr float CARD_MARGIN = 12.f; // kept clear between the multiplier and the card's edge

    // Price, amount and weekend text by pack (= store product index).
    static const std::vector<std::string> vecMoney;
    static const std::vector<std::string> vecGoldAndCrystal;
    static const std::vector<std::string> vecWeekendMultiple;

    static ShopLayer* create(engine::Node* widgetLayer);
    ~ShopLayer() override;

    // The first pack of that currency whose amount covers `shortfall`, else the largest.
    static int getPayIndex(bool isCoin, int shortfall);

    void enterShopTab();
    // The panel, the packs' scale for a narrow one and the grid under them, for the panel's size.
    void fitToPanel();
    void buttonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void resetAllShopButtonSelectState();
    void resetAllCircle();
    void applyChineseCaptions();
    // Buys the pack a redirect left waiting, if any (once).
    void startPendingPurchase();

    // Set by the redirects that lack currency; the next entry buys it. -1 = none.
    int m_nPendingPack = -1;

    // MenuTab
    engine::Widget* getTabRoot() override { return m_ptrRoot; }
    void enterTab() override { enterShopTab(); }
    void layoutForScreen(bool current) override {
        if (current) fitToPanel();
    }
    void setTabButtonsTouchable(bool touchable) override;

protected:
    ShopLayer() = default;
    using engine::Node::init;
    bool init(engine::Node* widgetLayer);
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    void fitAmountAndMultiple(size_t pack);
    int packOf(const engine::Ref* sender) const;

    engine::Widget* m_ptrRoot = nullptr; // retained
    std::array<engine::Button*, PACK_COUNT> m_buttons{};
    std::array<engine::Widget*, PACK_COUNT> m_buyImages{};
    std::array<engine::Text*, PACK_COUNT> m_amounts{};
    std::array<engine::Widget*, PACK_COUNT> m_halos{};
    std::array<engine::TextAtlas*, PACK_COUNT> m_costs{};
    std::array<engine::Widget*, PACK_COUNT> m_dollars{};
    std::array<engine::Text*, PACK_COUNT> m_multiples{};
    std::array<engine::Widget*, PACK_COUNT> m_dots{};
    std::array<engine::Widget*, 3> m_coins{};
    std::array<engine::Widget*, 3> m_crystals{};
};
