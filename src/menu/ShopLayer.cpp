/*
 * Sells six packs for real money: packs 0 to 2 are labelled with coin amounts, packs 3 to 5 with
 * crystal amounts. init binds the layout's widgets into arrays that share one pack index, fills in
 * the texts and detaches the root, which lives on through the retained pointer. packOf turns a
 * touched button back into its index, which goes to JniUtil::payment once the player's balance has
 * been flushed. A redirect can leave a pack in m_nPendingPack, and enterShopTab then starts that
 * purchase by itself.
 */
#include "menu/ShopLayer.h"

#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "battle/HeroArmatureUtil.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/StorePacks.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <string>

// init indexes these three lists by pack without a bounds check, so they must keep PACK_COUNT
// entries in the same order. Pack 2, for example, reads 15, 120000 and x1.4.
const std::vector<std::string> ShopLayer::vecMoney = {"4", "8", "15", "4", "8", "15"};
const std::vector<std::string> ShopLayer::vecGoldAndCrystal = {"20000", "50000", "120000", "20", "50", "120"};
const std::vector<std::string> ShopLayer::vecWeekendMultiple = {"x1.2", "x1.3", "x1.4", "x1.2", "x1.3", "x1.4"};

namespace {
const engine::Color3B MULTIPLE_RED{255, 0, 0};
constexpr const char* BUY_FRAME_CN = "shop_buy_cn.png";
constexpr const char* DOLLAR_FRAME_CN = "rmbSymbol_cn.png";
constexpr const char* COIN_FRAME_CN = "shop_gold_cn.png";
constexpr const char* CRYSTAL_FRAME_CN = "shop_crystal_cn.png";

// A null widget, or one that is not an ImageView, fails the cast and is skipped.
void loadFrame(engine::Widget* widget, const char* frame) {
    if (auto* image = dynamic_cast<engine::ImageView*>(widget)) image->loadTexture(frame, engine::Widget::ImageSource::Frame);
}
} // namespace

ShopLayer* ShopLayer::create(engine::Node* widgetLayer) {
    return engine::createAutoreleased<ShopLayer>(widgetLayer);
}

ShopLayer::~ShopLayer() {
    if (m_ptrRoot) m_ptrRoot->release();
}

// Without a layout this returns true early and the widget arrays stay null; enterShopTab and
// fitToPanel then return at once.
bool ShopLayer::init(engine::Node* widgetLayer) {
    if (!Node::init()) return false;
    m_ptrRoot = loadTabRoot(LAYOUT_FILE, widgetLayer, "ShopLayer");
    if (!m_ptrRoot) return true; // an empty tab: the menu still works
    auto find = [this](const std::string& name) { return engine::findWidget(m_ptrRoot, name); };
    for (int i = 0; i < PACK_COUNT; ++i) {
        // Layout names count from 1 and the arrays from 0: pack 0 is Button1, Label1, LabelCost1
        // and so on.
        const std::string n = std::to_string(i + 1);
        const size_t p = static_cast<size_t>(i);
        m_buttons[p] = dynamic_cast<engine::Button*>(find("Button" + n));
        m_buyImages[p] = find("ImageBuy" + n);
        m_amounts[p] = dynamic_cast<engine::Text*>(find("Label" + n));
        m_halos[p] = find("ImageHalo" + n);
        m_costs[p] = dynamic_cast<engine::TextAtlas*>(find("LabelCost" + n));
        m_dollars[p] = find("ImageDollar" + n);
        m_multiples[p] = dynamic_cast<engine::Text*>(find("LabelMultiple" + n));
        m_dots[p] = find("ImageDot" + n);
        if (m_buttons[p])
            m_buttons[p]->addTouchEventListener(
                [this](engine::Ref* sender, engine::Widget::TouchEventType event) { buttonCallBack(sender, event); });
        if (m_dots[p]) m_dots[p]->setVisible(false);
        if (m_costs[p]) {
            m_costs[p]->setCharOffset(-5.f);
            m_costs[p]->setStringValue(vecMoney[p]);
        }
        if (m_amounts[p]) {
            m_amounts[p]->setFontName(MainMenu::EN_FONT_NAME);
            m_amounts[p]->setFontSize(LABEL_FONT_SIZE);
            m_amounts[p]->setText(vecGoldAndCrystal[p]);
        }
        if (m_multiples[p]) {
            m_multiples[p]->setFontName(MainMenu::EN_FONT_NAME);
            m_multiples[p]->setFontSize(LABEL_FONT_SIZE);
            m_multiples[p]->setColor(MULTIPLE_RED);
            m_multiples[p]->setText(vecWeekendMultiple[p]);
            // Runs after both labels have their font, size and text, because the fit is computed
            // from their widths.
            if (m_amounts[p]) fitAmountAndMultiple(p);
        }
        if (m_halos[p]) m_halos[p]->setVisible(false);
    }
    for (int i = 0; i < 3; ++i) {
        m_coins[static_cast<size_t>(i)] = find("ImageCoin" + std::to_string(i + 1));
        m_crystals[static_cast<size_t>(i)] = find("ImageCrystal" + std::to_string(i + 1));
    }
    m_ptrRoot->removeFromParentAndCleanup(false);
    return true;
}

// The weekend's multiplier stands right after the pack's amount; when the two would run past the
// card ("120000x1.4"), both are drawn smaller, from the amount's left edge, until they fit.
void ShopLayer::fitAmountAndMultiple(size_t pack) {
    engine::Text* amount = m_amounts[pack];
    engine::Text* multiple = m_multiples[pack];
    const float left = amount->getPositionX();
    const float width = amount->getContentSize().width + MULTIPLE_GAP + multiple->getContentSize().width;
    // Room runs from the amount's left edge to CARD_MARGIN before the card's right edge. With left
    // 20, label widths 90 and 60 and a card 150 wide, width is 154 and room 118, so both labels
    // are scaled by about 0.77. Without a button to measure, room equals width and the scale stays
    // 1.
    const float room = m_buttons[pack] ? m_buttons[pack]->getContentSize().width - CARD_MARGIN - left : width;
    const float scale = width > room && width > 0.f ? room / width : 1.f;
    amount->setScale(scale);
    multiple->setScale(scale);
    multiple->setPositionX(left + (amount->getContentSize().width + MULTIPLE_GAP) * scale);
}

void ShopLayer::applyChineseCaptions() {
    for (engine::Widget* image : m_buyImages) loadFrame(image, BUY_FRAME_CN);
    for (engine::Widget* image : m_dollars) loadFrame(image, DOLLAR_FRAME_CN);
    for (engine::Widget* image : m_coins) loadFrame(image, COIN_FRAME_CN);
    for (engine::Widget* image : m_crystals) loadFrame(image, CRYSTAL_FRAME_CN);
}

// Relies on the amounts rising within a currency, so that the first match is the smallest
// sufficient pack. FIRST_CRYSTAL_PACK serves both as the index where crystals start and as the
// number of packs per currency. A shortfall above the largest amount still gets the last pack.
int ShopLayer::getPayIndex(bool isCoin, int shortfall) {
    const int first = isCoin ? 0 : StorePacks::FIRST_CRYSTAL_PACK;
    const int last = first + StorePacks::FIRST_CRYSTAL_PACK - 1;
    for (int pack = first; pack <= last; ++pack)
        if (StorePacks::AMOUNT[static_cast<size_t>(pack)] >= shortfall) return pack;
    return last;
}

// The null test on the slot matters: without it a null sender would match a button the layout
// lacks. -1 makes buttonCallBack ignore the touch.
int ShopLayer::packOf(const engine::Ref* sender) const {
    for (int i = 0; i < PACK_COUNT; ++i)
        if (m_buttons[static_cast<size_t>(i)] && m_buttons[static_cast<size_t>(i)] == sender) return i;
    return -1;
}

void ShopLayer::resetAllCircle() {
    for (engine::Widget* halo : m_halos)
        if (halo) halo->setVisible(false);
}

void ShopLayer::resetAllShopButtonSelectState() {
    resetAllCircle();
    for (engine::Button* button : m_buttons)
        if (button) button->showPressedLook(false);
}

void ShopLayer::buttonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    const int pack = packOf(sender);
    if (pack < 0) return;
    const size_t p = static_cast<size_t>(pack);
    switch (event) {
    case engine::Widget::TOUCH_BEGAN:
        resetAllCircle();
        if (m_halos[p]) m_halos[p]->setVisible(true);
        break;
    case engine::Widget::TOUCH_MOVED:
        if (m_buttons[p]) m_buttons[p]->showPressedLook(true);
        break;
    case engine::Widget::TOUCH_ENDED:
        // The clearing comes first, as it also removes the halo and pressed look of the pack being
        // bought, which are put back right after.
        resetAllShopButtonSelectState();
        if (m_halos[p]) m_halos[p]->setVisible(true);
        if (m_buttons[p]) m_buttons[p]->showPressedLook(true);
        // What the player holds is on disk before the store takes over the screen.
        Player::getInstance()->flushCoinCrystal();
        JniUtil::payment(pack);
        break;
    case engine::Widget::TOUCH_CANCELLED:
        if (m_halos[p]) m_halos[p]->setVisible(false);
        resetAllShopButtonSelectState();
        break;
    }
}

void ShopLayer::setTabButtonsTouchable(bool touchable) {
    for (engine::Button* button : m_buttons)
        if (button) button->setTouchEnabled(touchable);
}

void ShopLayer::enterShopTab() {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    if (!menu || !m_ptrRoot) return;
    if (engine::Widget* preview = menu->getPreviewPanel()) preview->setLocalZOrder(-1);
    if (engine::Widget* button = menu->getPreviewButton()) button->setTouchEnabled(false);
    if (engine::Widget* area = menu->getPreviewInvisibleButton()) area->setTouchEnabled(false);
    fitToPanel();
    resetAllShopButtonSelectState();
    if (Hero* hero = Player::getInstance()->m_ptrHero) hero->resetBuffCannonAtomInMainMenu();
    HeroArmatureUtil::s_bSkillPreviewBusy = false;
    if (engine::Widget* freeCoin = menu->getFreeCoinButton()) {
        freeCoin->setVisible(false);
        freeCoin->setTouchEnabled(false);
    }
    // The multiplier texts were set once in init; the weekend flag is read again at each entry and
    // decides whether they show.
    for (engine::Text* multiple : m_multiples)
        if (multiple) multiple->setVisible(MainMenu::s_bIsWeekend);
    startPendingPurchase();
    BattleField::s_ptrBattleField = nullptr;
}

void ShopLayer::fitToPanel() {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    if (!menu || !m_ptrRoot) return;
    engine::ScrollPanel* panel = menu->getDragPanel();
    const engine::Size size = menu->getDefaultPanelSize();
    const float scale = menu->getTabViewScale();
    if (panel) {
        panel->setContentSize(size);
        const engine::Size root = m_ptrRoot->getContentSize();
        // Back to full size first, so a panel that has become wide enough loses the shrink of an
        // earlier narrow one.
        m_ptrRoot->setScale(1.f);
        m_ptrRoot->setPosition((size.width - root.width) * 0.5f, 0.f);
        if (engine::Sprite* grid = menu->getGridBackdrop(); grid && panel->getParent()) {
            // The grid may hang under another parent than the panel, so the panel's centre goes
            // through world space. Half the panel's size is multiplied by the tab view's scale to
            // make it a world distance.
            const engine::Vec2 world = panel->getParent()->convertToWorldSpace(panel->getPosition());
            grid->setPosition(grid->getParent() ? grid->getParent()->convertToNodeSpace(
                                                      world + engine::Vec2{size.width * 0.5f * scale, size.height * 0.5f * scale})
                                                : world);
        }
        if (size.width < PANEL_WIDTH) {
            // A panel 700 wide gives 700 / 800 = 0.875. A root 800 wide then leaves no spare
            // width, so x becomes -10, while the spare height is split evenly above and below.
            const float fit = size.width / PANEL_WIDTH;
            m_ptrRoot->setScale(fit);
            m_ptrRoot->setPosition((size.width - root.width * fit) * 0.5f - 10.f, (size.height - root.height * fit) * 0.5f);
        }
        panel->setInnerContainerSize(size);
        panel->setTouchEnabled(false);
    }
}

void ShopLayer::startPendingPurchase() {
    if (m_nPendingPack < 0) return;
    const int pack = m_nPendingPack;
    // Cleared before the payment starts, so entering the tab again cannot buy the pack a second
    // time.
    m_nPendingPack = -1;
    Player::getInstance()->flushCoinCrystal();
    JniUtil::payment(pack);
}
