/*
 * Shows the hero's four upgradable properties and the grenade, and sells levels and grenades for
 * coins or crystals. The pressed button, held in m_ptrPressedButton, is the shared state: the
 * intro text, price, lock hints and buy button follow from it. A touch moves it through
 * pressButton, after which refreshCurrentProperties works out whether the property is locked,
 * buyable or at its maximum and updates the views. Buying takes the latched button, pays, upgrades
 * the player's live property and runs the same refresh. The grenade has no levels or lock stage,
 * so it takes its own path beside the four rows.
 */
#include "menu/HeroLayer.h"

#include "battle/HeroArmatureUtil.h"
#include "catalogue/Achievement.h"
#include "catalogue/Skill.h"
#include "core/Cover.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/MainMenu.h"

#include <algorithm>

namespace {
// Layout of the two columns of property buttons in the menu's panel.
constexpr float COLUMN_SPAN = 320.f;
// Below this width the intro box shrinks with the panel. 830 less the margin of 50 is exactly
// INTRO_WIDTH, so there is no jump at the threshold.
constexpr float WIDE_PANEL = 830.f;
// Below this width the whole root is scaled down too, and positions are worked out as if the panel
// were 630 wide.
constexpr float NARROW_PANEL = 630.f;
constexpr float INTRO_MARGIN = 50.f;
constexpr float INTRO_NARROW_EXTRA = 20.f;
// The width against which the intro box's shrinking is measured; half the difference moves the
// side panels inwards.
constexpr float INTRO_WIDTH = 780.f;
constexpr float LINE_SHORTENING = 40.f;
constexpr float NARROW_LEFT_COLUMN = 77.f;
constexpr float RIGHT_COLUMN_INSET = 20.f;
constexpr float COLUMN_EDGE_GAP = 6.f;
constexpr float GRENADE_FROM_MANA = 120.f;
constexpr float COST_SHIFT = 8.f;
constexpr float UNLOCK_NUMBER_GAP = 4.f;
// "Mana" is set a little smaller than the other three names.
constexpr float MANA_NAME_FONT_SIZE = 18.f;
constexpr float ENGLISH_UNLOCK_Y = 2.f;
constexpr float ENGLISH_UNLOCK_SCALE = 0.9f;
// The grid backdrop stands a little under the hero's picture when the tab is built.
constexpr float BACKDROP_DROP = 2.f;
// Where the level digits sit on their background: further right the more digits they have.
constexpr float DIGITS_X_ONE = 4.f;
constexpr float DIGITS_X_TWO = 8.f;
constexpr float DIGITS_X_THREE = 12.f;

// The widget names of one property row: its button, the level digits and the two backgrounds for
// short and long numbers.
struct RowNames {
    const char* button;
    const char* level;
    const char* small;
    const char* large;
};
// bindWidgets uses one row number for this table and for m_rows, so the order must be that of
// RowIndex. The "Intel" widgets serve the mana row and the "Agility" widgets the critical row.
constexpr RowNames ROW_NAMES[] = {
    {"Button_Life", "Label_CurrentLife", "View_CurrentLife", "LifeOver10"},
    {"Button_Strength", "Label_CurrentStrength", "View_CurrentStrength", "StrengthOver10"},
    {"Button_Intel", "Label_CurrentIntel", "View_CurrentIntelligence", "ManaOver10"},
    {"Button_Agility", "Label_CurrentAgility", "View_CurrentAgility", "AgiOver10"},
};

// What the intro shows for a property, by row.
struct RowTexts {
    const char* name;
    const char* intro;
    engine::Color3B color;
};
// Looked up with the result of rowOfButton, so it needs the same row order as ROW_NAMES.
constexpr RowTexts ROW_TEXTS[] = {
    {"label_life", "label_life_intro", TabLayer::GREEN},
    {"label_strength", "label_strength_intro", TabLayer::YELLOW},
    {"label_mana", "label_mana_intro", TabLayer::ACCENT},
    {"label_crit", "label_crit_intro", TabLayer::ORANGE},
};

// Decides the currency for the whole file: priceOf, the price icons and buy all ask here, which
// keeps the shown currency and the charged one the same.
bool paidInCrystals(const HeroProperty& property) {
    return property.getType() == HeroProperty::Critical || property.getType() == HeroProperty::MP;
}

int priceOf(const HeroProperty& property) {
    return paidInCrystals(property) ? property.getCrystalCost() : property.getCoinCost();
}

Achievement::AchievementType achievementOf(HeroProperty::HeroPropertyType type) {
    switch (type) {
    case HeroProperty::HP: return Achievement::LifeLV;
    case HeroProperty::Strength: return Achievement::StrengthLV;
    case HeroProperty::MP: return Achievement::ManaLV;
    // Critical is the type that arrives here; a newly added property type would be counted under
    // it as well.
    default: return Achievement::CriticLV;
    }
}

void setNumber(engine::TextAtlas* label, int value) {
    if (label) label->setStringValue(std::to_string(value));
}
} // namespace

HeroLayer* HeroLayer::create(engine::Node* widgetLayer) { return engine::createAutoreleased<HeroLayer>(widgetLayer); }

bool HeroLayer::init(engine::Node* widgetLayer) {
    if (!engine::Node::init()) return false;
    // A layout that fails to load still lets init succeed, leaving the widget pointers unset; the
    // methods below test them before use.
    if (!loadRoot(LAYOUT_FILE, widgetLayer)) return true;
    MainMenu* m = menu();
    engine::ScrollPanel* panel = m ? m->getDragPanel() : nullptr;
    // Binding comes first because layOut places the buttons through m_rows.
    bindWidgets();
    layOut();

    const HeroProperty& life = propertyOf(LIFE);
    setTextInArea(m_ptrIntroDetail, life.getDescription(), m_introFit);
    setValueLabels(life);
    if (!Cover::isChinese()) {
        for (engine::Text* value : {m_ptrCurrent, m_ptrNext})
            if (value) value->setFontName(MainMenu::EN_FONT_NAME);
        for (engine::Text* caption : {m_ptrUnlockStage, m_ptrNextLvLabel})
            if (caption) caption->setScale(ENGLISH_UNLOCK_SCALE);
        // Has to be set before the refresh at the end of init, which places the unlock number at
        // this height.
        m_fUnlockLabelY = ENGLISH_UNLOCK_Y;
    }
    for (int row = 0; row < ROW_COUNT; ++row)
        setPropertyView(propertyOf(static_cast<RowIndex>(row)), m_rows[row].level, m_rows[row].small,
                        m_rows[row].large);
    setGrenadeView();

    using namespace std::placeholders;
    // The four rows share one handler, which recognises the row by the sender's address.
    for (Row& row : m_rows)
        if (row.button) row.button->addTouchEventListener(std::bind(&HeroLayer::propertyButtonCallBack, this, _1, _2));
    if (m_ptrGrenadeButton)
        m_ptrGrenadeButton->addTouchEventListener(std::bind(&HeroLayer::grenadeButtonCallBack, this, _1, _2));
    if (m_ptrBuyButton) m_ptrBuyButton->addTouchEventListener(std::bind(&HeroLayer::buyButtonCallBack, this, _1, _2));
    if (m_ptrBuyLarger) {
        m_ptrBuyLarger->setTouchEnabled(true);
        m_ptrBuyLarger->addTouchEventListener(std::bind(&HeroLayer::buyLargerCallBack, this, _1, _2));
    }
    // Must precede refreshCurrentProperties below, which finds the property to show through the
    // pressed button.
    pressButton(m_rows[LIFE].button);

    // The hero tab is the one the menu opens on: its content goes straight into the panel.
    detachRoot();
    if (panel) {
        panel->removeAllChildrenWithCleanup(false);
        panel->addChild(m_ptrRoot.get(), 0);
        HeroArmatureUtil::showHeroPreview(m_ptrHeroBack);
        // Placed after the root has joined the panel, because the picture's world position depends
        // on its parents.
        placeAtWorld(m->getGridBackdrop(), worldAnchor(m_ptrHeroBack) + engine::Vec2{0.f, -BACKDROP_DROP});
        // This tab's content is as large as the panel, so there is nothing to scroll.
        panel->setTouchEnabled(false);
    }
    refreshCurrentProperties();
    return true;
}

void HeroLayer::bindWidgets() {
    for (int row = 0; row < ROW_COUNT; ++row) {
        m_rows[row].button = bind<engine::Button>(ROW_NAMES[row].button);
        m_rows[row].level = bind<engine::TextAtlas>(ROW_NAMES[row].level);
        m_rows[row].small = find(ROW_NAMES[row].small);
        m_rows[row].large = find(ROW_NAMES[row].large);
    }
    const std::pair<const char*, engine::Color3B> names[] = {
        {"Label_Life", GREEN}, {"Label_Strength", YELLOW}, {"Label_Intelligence", ACCENT}, {"Label_Agility", ORANGE}};
    for (const auto& [name, color] : names)
        if (engine::Widget* label = find(name)) label->setColor(color);
    m_ptrGrenadeButton = bind<engine::Button>("Button_Grenade");
    m_ptrGrenadeLabel = bind<engine::TextAtlas>("Label_CurrentGrenade");
    m_ptrGrenadeSmall = find("View_CurrentGrenade");
    m_ptrGrenadeLarge = find("GrenadeOver10");
    m_ptrIntro = bind<engine::Text>("Label_Intro");
    m_ptrIntroDetail = bind<engine::Text>("Label_IntroDetail");
    m_ptrCurrentIntro = bind<engine::Text>("Label_CurrentIntro");
    m_ptrNextIntro = bind<engine::Text>("Label_NextIntro");
    for (engine::Text* caption : {m_ptrCurrentIntro, m_ptrNextIntro})
        if (caption) caption->setColor(ACCENT);
    m_ptrCurrent = bind<engine::Text>("Label_Current");
    m_ptrNext = bind<engine::Text>("Label_Next");
    m_ptrBuyButton = bind<engine::Button>("BuyButton");
    m_ptrBuyLarger = find("ImageBuyLarger");
    m_ptrCost = bind<engine::TextAtlas>("Label_Cost");
    // Adds to the current position, so a second run of bindWidgets would move the cost by another
    // 8. layOut, which does run repeatedly, must not take this over.
    if (m_ptrCost) m_ptrCost->setPositionX(m_ptrCost->getPositionX() + COST_SHIFT);
    m_ptrCoin = find("View_Coin");
    m_ptrDiamond = find("View_Diamond");
    m_ptrViewBuy = find("View_Buy");
    m_ptrViewBuyGrenade = find("View_BuyGrenade");
    m_ptrUnlockStage = bind<engine::Text>("HeroUnlockStage");
    m_ptrUnlockLabel = bind<engine::Text>("HeroUnlockLabel");
    m_ptrNextLvLabel = bind<engine::Text>("HeroNextLvLabel");
    for (engine::Text* hint : {m_ptrUnlockStage, m_ptrUnlockLabel, m_ptrNextLvLabel})
        if (hint) hint->setColor(RED);
    m_ptrMaxLv = find("HeroTab_MaxLV");
    m_ptrHeroBack = find("View_HeroBack");
}

void HeroLayer::layOut() {
    MainMenu* m = menu();
    if (!m || !m_ptrRoot) return;
    // layOut runs again from layoutForScreen, and several steps below change sizes and positions
    // relative to the present ones: lines lose 40, side panels move by a shift. The widgets
    // concerned are listed here so that each run starts from the same places; add any further
    // widget that is changed this way.
    fromFilePlaces({m_ptrRoot.get(), find("Line1"), find("Line3"), find("Line5"), find("Line7"), find("View_Intro"),
                    find("Panel_Left"), find("Panel_Right")});
    const engine::Size panel = m->getDefaultPanelSize();
    const float rootWidth = m_ptrRoot->getContentSize().width;
    // Centres the root: a panel 960 wide and a root 900 wide give x = 30. A root wider than the
    // panel gets a negative x and overhangs equally on both sides.
    if (m->getDragPanel()) m_ptrRoot->setPosition((panel.width - rootWidth) * 0.5f, 0.f);
    // Counted in the root's own coordinates: first the panel's left edge, then a quarter of the
    // space beside the columns. A root of 960 and a panel of 900 give 30 + 145 = 175.
    float left = (rootWidth - panel.width) * 0.5f + (panel.width - COLUMN_SPAN) * 0.25f;
    if (panel.width < WIDE_PANEL) {
        engine::Widget* intro = find("View_Intro");
        float introWidth = panel.width - INTRO_MARGIN;
        if (panel.width < NARROW_PANEL) {
            // A panel 567 wide gives a scale of 0.9.
            const float scale = panel.width / NARROW_PANEL;
            m_ptrRoot->setScale(scale);
            const engine::Size root = m_ptrRoot->getContentSize();
            // Replaces the position set above, which assumed an unscaled root; here both axes are
            // centred with the scaled size.
            m_ptrRoot->setPosition((panel.width - root.width * scale) * 0.5f + 1.f,
                                   (panel.height - root.height * scale) * 0.5f);
            // The backdrop belongs to the menu and not to this root, so it does not inherit the
            // scale and gets it multiplied in.
            if (engine::Sprite* backdrop = m->getGridBackdrop()) backdrop->setScale(m->getTabViewScale() * scale);
            for (const char* name : {"Line1", "Line3", "Line5", "Line7"})
                if (engine::Widget* line = find(name))
                    line->setSize({line->getContentSize().width - LINE_SHORTENING, line->getContentSize().height});
            // Measured in unscaled root units, which is why it may exceed the panel's width.
            introWidth = panel.width + INTRO_NARROW_EXTRA;
            left = (rootWidth - NARROW_PANEL) * 0.5f + NARROW_LEFT_COLUMN;
        }
        if (intro) intro->setSize({introWidth, intro->getContentSize().height});
        // With a panel 700 wide the intro is 650 wide, so each side panel moves inwards by 65.
        const float shift = (INTRO_WIDTH - introWidth) * 0.5f;
        if (engine::Widget* panelLeft = find("Panel_Left")) panelLeft->setPositionX(panelLeft->getPositionX() + shift);
        if (engine::Widget* panelRight = find("Panel_Right"))
            panelRight->setPositionX(panelRight->getPositionX() - shift);
    }
    // The columns' buttons stay whole inside the panel: our buttons are wider than the narrow
    // column leaves them room for.
    const float window = panel.width < NARROW_PANEL ? NARROW_PANEL : panel.width;
    if (const engine::Widget* button = m_rows[LIFE].button)
        left = std::max(left, (rootWidth - window) * 0.5f + button->getContentSize().width * 0.5f + COLUMN_EDGE_GAP);
    // Mirrors the left column: 236 in a root of 960 gives 724, and the inset then brings the right
    // column to 704.
    const float right = rootWidth - left;
    for (RowIndex row : {LIFE, STRENGTH})
        if (m_rows[row].button) m_rows[row].button->setPositionX(left);
    for (RowIndex row : {MANA, CRITICAL})
        if (m_rows[row].button) m_rows[row].button->setPositionX(right - RIGHT_COLUMN_INSET);
    if (m_ptrGrenadeButton && m_rows[MANA].button)
        m_ptrGrenadeButton->setPositionX(m_rows[MANA].button->getPositionX() - GRENADE_FROM_MANA);
}

HeroProperty& HeroLayer::propertyOf(RowIndex row) const {
    // Returns a reference to the player's own property, not a copy; buy relies on this when it
    // upgrades the level.
    Player* player = Player::getInstance();
    switch (row) {
    case STRENGTH: return player->m_strength;
    case MANA: return player->m_mp;
    case CRITICAL: return player->m_critical;
    default: return player->m_hp;
    }
}

HeroLayer::RowIndex HeroLayer::rowOfButton(const engine::Ref* button) const {
    for (int row = 0; row < ROW_COUNT; ++row)
        if (m_rows[row].button && m_rows[row].button == button) return static_cast<RowIndex>(row);
    // Anything that is not a row button counts as life, including null and the grenade button.
    // Callers that care about the grenade must test for it first.
    return LIFE;
}

HeroLayer::RowIndex HeroLayer::pressedRow() const { return rowOfButton(m_ptrPressedButton); }

void HeroLayer::pressButton(engine::Button* button) {
    // A null button leaves the previous selection in place. The old button's look is not reset
    // here; callers do that beforehand, while m_ptrPressedButton still points to it.
    if (!button) return;
    Util::setPressButtonRender(button, Util::SET);
    m_ptrPressedButton = button;
}

// ---- views -----------------------------------------------------------------------------------

void HeroLayer::setNumberView(int value, engine::TextAtlas* label, engine::Widget* smallBack,
                              engine::Widget* largeBack) {
    // Nothing owned yet means no digits and no background, not a visible 0.
    if (value <= 0) {
        for (engine::Widget* view : {static_cast<engine::Widget*>(label), smallBack, largeBack})
            if (view) view->setVisible(false);
        return;
    }
    const bool oneDigit = value < 10;
    if (smallBack) smallBack->setVisible(oneDigit);
    if (largeBack) largeBack->setVisible(!oneDigit);
    if (!label) return;
    label->setVisible(true);
    label->setCharOffset(LEVEL_CHAR_OFFSET);
    setNumber(label, value);
    // The digits are placed relative to the background in use: 7 sits 4 to the right of the small
    // one, 42 sits 8 and 120 sits 12 to the right of the large one.
    engine::Widget* back = oneDigit ? smallBack : largeBack;
    if (back)
        label->setPositionX(back->getPositionX() +
                            (oneDigit ? DIGITS_X_ONE : value < 100 ? DIGITS_X_TWO : DIGITS_X_THREE));
}

void HeroLayer::setPropertyView(const HeroProperty& property, engine::TextAtlas* levelLabel, engine::Widget* smallBack,
                                engine::Widget* largeBack) {
    setNumberView(property.getLevel(), levelLabel, smallBack, largeBack);
}

void HeroLayer::setGrenadeView() {
    setNumberView(Player::getInstance()->Grenade(), m_ptrGrenadeLabel, m_ptrGrenadeSmall, m_ptrGrenadeLarge);
}

void HeroLayer::setValueLabels(const HeroProperty& property) {
    // Critical is a percentage; the other three are plain numbers.
    const char* suffix = property.getType() == HeroProperty::Critical ? "%" : "";
    if (m_ptrCurrent) m_ptrCurrent->setText(std::to_string(property.getValueByLv(property.getLevel())) + suffix);
    if (m_ptrNext) m_ptrNext->setText(std::to_string(property.getValueByLv(property.getLevel() + 1)) + suffix);
}

void HeroLayer::showPrice(int amount, bool crystals) {
    if (m_ptrCost) {
        m_ptrCost->setVisible(true);
        m_ptrCost->setCharOffset(COST_CHAR_OFFSET);
        setNumber(m_ptrCost, amount);
    }
    // Exactly one currency is indicated: showing one icon hides the other.
    if (m_ptrCoin) m_ptrCoin->setVisible(!crystals);
    if (m_ptrDiamond) m_ptrDiamond->setVisible(crystals);
}

void HeroLayer::refreshCurrentProperties() {
    // The grenade would be taken for life by pressedRow, and the life price would overwrite the
    // grenade's.
    if (m_ptrGrenadeButton && m_ptrPressedButton == m_ptrGrenadeButton) return;
    refreshHeroPropertyUnlockLv(propertyOf(pressedRow()));
}

void HeroLayer::refreshHeroPropertyUnlockLv(const HeroProperty& property) {
    // Locked is the starting point, so without a menu a property below its maximum stays locked.
    // The maximum is tested first and wins over the stage.
    BuyOrDisable state = LOCKED;
    if (property.getLevel() >= property.getMaxLv())
        state = MAX_LEVEL;
    else if (menu() && menu()->getEntryStage() >= property.getUnlockGameStage())
        state = BUYABLE;
    setBuyOrDisable(state, property);
    setValueLabels(property);
}

void HeroLayer::setBuyOrDisable(BuyOrDisable state, const HeroProperty& property) {
    const bool locked = state == LOCKED;
    for (engine::Widget* hint : {static_cast<engine::Widget*>(m_ptrUnlockStage), static_cast<engine::Widget*>(m_ptrUnlockLabel),
                                 static_cast<engine::Widget*>(m_ptrNextLvLabel)})
        if (hint) hint->setVisible(locked);
    if (m_ptrMaxLv) m_ptrMaxLv->setVisible(state == MAX_LEVEL);
    setShownAndTouchable(m_ptrBuyButton, state == BUYABLE);
    // The larger touch area changes its touch state along with the button, but its visibility is
    // left alone.
    if (m_ptrBuyLarger) m_ptrBuyLarger->setTouchEnabled(state == BUYABLE);
    if (locked && m_ptrUnlockLabel) {
        m_ptrUnlockLabel->setText(std::to_string(property.getUnlockGameStage()));
        // The number follows its caption: a caption 90 wide puts it at 94, and without a caption
        // it starts at 4.
        const float captionWidth = m_ptrUnlockStage ? m_ptrUnlockStage->getContentSize().width : 0.f;
        m_ptrUnlockLabel->setPosition(captionWidth + UNLOCK_NUMBER_GAP, m_fUnlockLabelY);
    }
    // Returns before showPrice, which would make the cost visible again. A locked property does go
    // on and shows its price.
    if (state == MAX_LEVEL) {
        for (engine::Widget* price : {static_cast<engine::Widget*>(m_ptrCost), m_ptrCoin, m_ptrDiamond})
            if (price) price->setVisible(false);
        return;
    }
    showPrice(priceOf(property), paidInCrystals(property));
}

void HeroLayer::fillTexts() {
    MainMenu* m = menu();
    if (!m) return;
    // The intro gets life's name here and life's text below, matching the button that init
    // presses.
    const std::pair<const char*, const char*> texts[] = {
        {"Label_Life", "label_life"},          {"Label_Strength", "label_strength"},
        {"Label_Intelligence", "label_mana"},  {"Label_Agility", "label_crit"},
        {"Label_Intro", "label_life"},
        {"Label_CurrentIntro", "label_current"}, {"Label_NextIntro", "label_next"},
        {"HeroUnlockStage", "label_unlock"},   {"HeroNextLvLabel", "label_nextlv"},
    };
    for (const auto& [name, key] : texts)
        if (auto* label = bind<engine::Text>(name)) m->updateText(label, key);
    showIntroDetail("label_life_intro");
    if (auto* mana = bind<engine::Text>("Label_Intelligence")) mana->setFontSize(MANA_NAME_FONT_SIZE);
    if (m_ptrIntro) m_ptrIntro->setColor(GREEN);
    // The new caption text may have another width, so the number beside it is placed again.
    if (m_ptrUnlockLabel && m_ptrUnlockStage)
        m_ptrUnlockLabel->setPosition(m_ptrUnlockStage->getContentSize().width + UNLOCK_NUMBER_GAP, m_fUnlockLabelY);
}

// ---- selecting -----------------------------------------------------------------------------------

void HeroLayer::selectButtonByName(const std::string& name) {
    // Passes a finished touch to the handler, so the selection has the full effect, sound
    // included. The grenade button is not among the rows and cannot be chosen this way.
    for (Row& row : m_rows)
        if (row.button && row.button->getName() == name) propertyButtonCallBack(row.button, engine::Widget::TOUCH_ENDED);
}

void HeroLayer::propertyButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    auto* button = dynamic_cast<engine::Button*>(sender);
    // A cancelled touch does not change the selection, so the selected button gets its pressed
    // look back.
    if (event == engine::Widget::TOUCH_CANCELLED && button == m_ptrPressedButton) pressButton(button);
    if (event != engine::Widget::TOUCH_ENDED || !button) return;
    // Undoes what grenadeButtonCallBack hid or showed, in case the grenade was selected until now.
    if (m_ptrViewBuy) m_ptrViewBuy->setVisible(true);
    if (m_ptrViewBuyGrenade) m_ptrViewBuyGrenade->setVisible(false);
    for (engine::Widget* label : {static_cast<engine::Widget*>(m_ptrCurrentIntro), static_cast<engine::Widget*>(m_ptrNextIntro),
                                  static_cast<engine::Widget*>(m_ptrNext), static_cast<engine::Widget*>(m_ptrCurrent)})
        if (label) label->setVisible(true);
    // Touching the selected button again restores its look and stops there: no new texts and no
    // sound.
    if (button == m_ptrPressedButton) {
        pressButton(button);
        return;
    }
    // The old button must be reset before pressButton overwrites the pointer to it.
    Util::setPressButtonRender(m_ptrPressedButton, Util::RESET);
    pressButton(button);
    const RowTexts& texts = ROW_TEXTS[rowOfButton(button)];
    if (m_ptrIntro && menu()) menu()->updateText(m_ptrIntro, texts.name);
    showIntroDetail(texts.intro);
    if (m_ptrIntro) m_ptrIntro->setColor(texts.color);
    // Reads the pressed button, so it belongs after pressButton.
    refreshCurrentProperties();
    playSound(SOUND_SELECTED);
}

void HeroLayer::showIntroDetail(const std::string& key) {
    MainMenu* m = menu();
    if (!m_ptrIntroDetail || !m) return;
    m->updateText(m_ptrIntroDetail, key);
    // The text that updateText has just set is read back and then fitted to the label's area.
    setTextInArea(m_ptrIntroDetail, m_ptrIntroDetail->getText(), m_introFit);
}

void HeroLayer::grenadeButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    if (event == engine::Widget::TOUCH_CANCELLED && sender == m_ptrPressedButton) pressButton(m_ptrGrenadeButton);
    if (event != engine::Widget::TOUCH_ENDED) return;
    // These hints describe levels and stages, which the grenade does not have.
    for (engine::Widget* hint : {static_cast<engine::Widget*>(m_ptrMaxLv), static_cast<engine::Widget*>(m_ptrUnlockStage),
                                 static_cast<engine::Widget*>(m_ptrUnlockLabel), static_cast<engine::Widget*>(m_ptrNextLvLabel)})
        if (hint) hint->setVisible(false);
    // No stage or level limit applies to the grenade, so buying is opened whatever state the last
    // property left behind.
    setShownAndTouchable(m_ptrBuyButton, true);
    if (m_ptrBuyLarger) m_ptrBuyLarger->setTouchEnabled(true);
    // The price comes from the skill list; a list too short to hold the grenade shows 0, and
    // buyGrenade then refuses the purchase.
    showPrice(Player::getInstance()->m_vSkills.size() > GRENADE_SKILL
                  ? Player::getInstance()->m_vSkills[GRENADE_SKILL]->getPrice()
                  : 0,
              true);
    if (m_ptrViewBuy) m_ptrViewBuy->setVisible(false);
    if (m_ptrViewBuyGrenade) m_ptrViewBuyGrenade->setVisible(true);
    for (engine::Widget* label : {static_cast<engine::Widget*>(m_ptrCurrentIntro), static_cast<engine::Widget*>(m_ptrNextIntro),
                                  static_cast<engine::Widget*>(m_ptrNext), static_cast<engine::Widget*>(m_ptrCurrent)})
        if (label) label->setVisible(false);
    if (m_ptrIntro) m_ptrIntro->setColor(GRENADE_COLOR);
    if (m_ptrIntro && menu()) menu()->updateText(m_ptrIntro, "label_grenade");
    showIntroDetail("label_grenade_intro");
    // When the grenade is already selected its own button is not reset first.
    if (m_ptrPressedButton != m_ptrGrenadeButton) Util::setPressButtonRender(m_ptrPressedButton, Util::RESET);
    pressButton(m_ptrGrenadeButton);
}

// ---- buying -----------------------------------------------------------------------------------------

void HeroLayer::buyButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) {
        m_bBuyTouched = false;
        return;
    }
    m_bBuyTouched = true;
    MainMenu* m = menu();
    engine::TextAtlas* coins = m ? m->getMoneyLabel() : nullptr;
    engine::TextAtlas* crystals = m ? m->getDiamondLabel() : nullptr;
    // The counter to update for each row, in row order: coins for life and strength, crystals for
    // mana and critical. This must agree with paidInCrystals.
    engine::TextAtlas* counters[ROW_COUNT] = {coins, coins, crystals, crystals};
    for (RowIndex row : {LIFE, STRENGTH, MANA, CRITICAL}) {
        // The first latched row is bought and the method returns, so one release buys at most one
        // level.
        if (!isPressLatched(m_rows[row].button)) continue;
        buy(propertyOf(row), counters[row], m_rows[row].level);
        return;
    }
    if (isPressLatched(m_ptrGrenadeButton)) buyGrenade();
}

void HeroLayer::buyLargerCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    // The event is handed on unchanged, so the larger area buys under the same conditions as the
    // button itself.
    buyButtonCallBack(m_ptrBuyButton, event);
    if (m_ptrBuyButton && m_ptrBuyLarger) m_ptrBuyButton->setHighlighted(m_ptrBuyLarger->isHighlighted());
}

void HeroLayer::buy(HeroProperty& property, engine::TextAtlas* counterLabel, engine::TextAtlas* levelLabel) {
    // The buy button is hidden in these states, but the larger area and a dialog's re-enabling of
    // the menu could still let a release through: never take currency for a level that cannot come.
    if (property.getLevel() >= property.getMaxLv()) return;
    MainMenu* m = menu();
    // Without a menu there is no stage to compare, and this test is skipped.
    if (m && m->getEntryStage() < property.getUnlockGameStage()) return;
    Player* player = Player::getInstance();
    const bool crystals = paidInCrystals(property);
    // Taken before the upgrade and used for both the check and the charge, so the player pays the
    // amount that was compared.
    const int cost = priceOf(property);
    const int held = crystals ? player->Crystal() : player->Coin();
    if (held < cost) {
        // Passes on the shortfall: a cost of 500 with 420 held asks for 80. The first argument is
        // true when coins are missing.
        if (m) m->redirectToShop(!crystals, cost - held);
        return;
    }
    Achievement::CheckAchievement(achievementOf(property.getType()), 1);
    if (crystals)
        player->upgradeCrystal(-cost, true);
    else
        player->upgradeCoin(-cost, true);
    setNumber(counterLabel, crystals ? player->Crystal() : player->Coin());
    // At level 0 setNumberView had hidden the digits, so the first purchase has to bring them
    // back.
    if (levelLabel) levelLabel->setVisible(true);
    property.upgrade();
    if (levelLabel) {
        levelLabel->setCharOffset(LEVEL_CHAR_OFFSET);
        setNumber(levelLabel, property.getLevel());
    }
    // Needs the upgraded level: the property may now be at its maximum or wait for a later stage,
    // and its price and values are read again.
    refreshCurrentProperties();
    const Row& row = m_rows[rowOfButton(m_ptrPressedButton)];
    // Chooses the background and digit position anew, which matters when the level goes from 9 to
    // 10.
    setPropertyView(property, row.level, row.small, row.large);
    playSound(SOUND_UPGRADE);
}

void HeroLayer::buyGrenade() {
    Player* player = Player::getInstance();
    if (player->m_vSkills.size() <= GRENADE_SKILL) return;
    const int price = player->m_vSkills[GRENADE_SKILL]->getPrice();
    MainMenu* m = menu();
    if (player->Crystal() < price) {
        // Opens the shop as if its tab had been touched and released; nothing has been charged at
        // this point.
        if (m) m->shopTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        return;
    }
    // The grenade is written first and the price's saving write flushes both in one commit.
    player->updateGrenade(1, false);
    player->upgradeCrystal(-price, true);
    if (m) setNumber(m->getDiamondLabel(), player->Crystal());
    // The first grenade turns a hidden number into a visible 1 with its background.
    setGrenadeView();
    playSound(SOUND_UPGRADE);
}

// ---- entering -----------------------------------------------------------------------------------

void HeroLayer::layoutForScreen(bool current) {
    layOut();
    // The panel is shared with the other tabs, so its size is left alone unless this tab is the
    // open one.
    if (current) fitDragPanel();
}

void HeroLayer::fitDragPanel() {
    MainMenu* m = menu();
    if (!m) return;
    if (engine::ScrollPanel* panel = m->getDragPanel()) {
        panel->setSize(m->getDefaultPanelSize());
        // The inner container is as large as the panel itself, leaving no scroll distance behind
        // from another tab.
        panel->setInnerContainerSize(m->getDefaultPanelSize());
    }
}

void HeroLayer::enterHeroTab() {
    MainMenu* m = menu();
    if (!m) return;
    // Sends the preview panel to the back and, below, takes touches off its buttons; the gun tab
    // reverses both when it is entered.
    if (engine::Widget* preview = m->getPreviewPanel()) preview->setLocalZOrder(-1);
    for (engine::Widget* button : {static_cast<engine::Widget*>(m->getPreviewButton()), m->getPreviewInvisibleButton()})
        if (button) button->setTouchEnabled(false);
    fitDragPanel();
    placeAtWorld(m->getGridBackdrop(), worldAnchor(m_ptrHeroBack));
    HeroArmatureUtil::showHeroPreview(m_ptrHeroBack);
    setShownAndTouchable(m->getFreeCoinButton(), false);
    if (engine::ScrollPanel* panel = m->getDragPanel()) panel->setTouchEnabled(false);
    // The stage or the player's levels may have changed since the tab was last open, so the state
    // is worked out again.
    refreshCurrentProperties();
}

void HeroLayer::setTabButtonsTouchable(bool touchable) {
    for (Row& row : m_rows)
        if (row.button) row.button->setTouchEnabled(touchable);
    if (m_ptrGrenadeButton) m_ptrGrenadeButton->setTouchEnabled(touchable);
    // Closing is unconditional; opening again depends on what is selected.
    if (!touchable) {
        if (m_ptrBuyButton) m_ptrBuyButton->setTouchEnabled(false);
        if (m_ptrBuyLarger) m_ptrBuyLarger->setTouchEnabled(false);
        return;
    }
    // Buying comes back as the selected item allows: a maxed or locked property stays closed.
    if (m_ptrPressedButton == m_ptrGrenadeButton && m_ptrGrenadeButton) {
        // The grenade has no locked or maximum state, so both buy areas simply become touchable
        // again.
        if (m_ptrBuyButton) m_ptrBuyButton->setTouchEnabled(true);
        if (m_ptrBuyLarger) m_ptrBuyLarger->setTouchEnabled(true);
    } else {
        refreshCurrentProperties();
    }
}
