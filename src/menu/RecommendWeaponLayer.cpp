/*
 * Fills and runs one dialog that offers either a gun or a grenade pack for real money. Init binds
 * the layout's widgets once, and each showing then sets the offer flags and the gun index before
 * the text and picture updates read them. Buy only turns the current offer into a product number
 * and passes it to the menu; delivery happens later in processBuy, which works the product out
 * again from the same members. Widgets missing from the layout are kept as null and skipped.
 */
#include "menu/RecommendWeaponLayer.h"

#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "core/Cover.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/MainMenu.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* SOUND_BUTTON = "Audio/ui/button.ogg";

struct OfferProduct {
    int weaponIndex;
    int product;
};
// A gun without a row here gets -1 from productOfGun, and Buy then does nothing, so offering
// another gun needs a row as well as a store product.
constexpr OfferProduct GUN_PRODUCTS[] = {{10, 12}, {20, 13}, {11, 14}};

// Must equal the three picture prefixes times GUNS_PER_KIND, because gunPictureFrame uses it as
// the only bound before indexing the prefixes.
constexpr int GUN_COUNT = 30;
constexpr float PRICE_CHAR_OFFSET = -4.f;
constexpr float TIP_FONT_SIZE = 16.f;

const engine::Color3B WHITE{255, 255, 255};
const engine::Color3B GREEN{0, 255, 0};
const engine::Color3B YELLOW{255, 255, 0};
const engine::Color3B ORANGE{255, 127, 0};
const engine::Color3B MAGENTA{255, 0, 255};
const engine::Color3B MONEY_TIP{204, 255, 0};
const engine::Color3B LILAC{128, 128, 255};

constexpr const char* KIND_KEYS[3] = {"label_handgun", "label_shotgun", "label_rocket"};
constexpr const char* ROMAN[10] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
// The bonus skills by skill type, and their colours; the buffs never appear as a gun's bonus.
constexpr const char* BONUS_NAMES[12] = {"", "", "", "GATLING", "ICEBOMB", "A-BOMB", "FLAMER", "BBQ", "BLACKHOLE", "MISSILE", "LAZER", "CANNON"};
// Runs parallel to BONUS_NAMES: the skill type indexes both, and setGunPreviewInfo checks it
// against the literal 12, so the two tables and that check have to grow together.
const engine::Color3B BONUS_COLOURS[12] = {GREEN,  {255, 0, 0}, RecommendWeaponLayer::ACCENT_COLOR, ORANGE,
                                           RecommendWeaponLayer::ACCENT_COLOR, ORANGE, ORANGE, ORANGE, LILAC, ORANGE,
                                           RecommendWeaponLayer::ACCENT_COLOR, RecommendWeaponLayer::ACCENT_COLOR};

// Takes the level counted from 1 within a kind: 1 to 3 are green, 4 to 6 the accent colour, 7 to 9
// magenta, and 10 falls through to orange.
engine::Color3B levelColour(int level) {
    if (level <= 3) return GREEN;
    if (level <= 6) return RecommendWeaponLayer::ACCENT_COLOR;
    if (level <= 9) return MAGENTA;
    return ORANGE;
}

// Returns null for an index outside the player's gun list, including the initial -1. The negative
// test comes before the cast to size_t, which would turn -1 into a huge number. The player keeps
// the gun; callers only borrow it.
Weapon* gunAt(int index) {
    const Player* player = Player::getInstance();
    if (index < 0 || index >= static_cast<int>(player->m_vWeapons.size())) return nullptr;
    return player->m_vWeapons[static_cast<size_t>(index)];
}

// Leaves visibility alone, so a hidden label stays hidden until the caller shows it.
void setLabel(engine::Text* label, const std::string& text, const engine::Color3B& colour) {
    if (!label) return;
    label->setText(text);
    label->setColor(colour);
}

} // namespace

int RecommendWeaponLayer::productOfGun(int weaponIndex) {
    for (const OfferProduct& offer : GUN_PRODUCTS)
        if (offer.weaponIndex == weaponIndex) return offer.product;
    return -1;
}

// The division result is cut towards zero, not rounded. A gun of 50000 coins gives 160000 / 2000 =
// 80, one of 100 crystals gives 320 / 20 = 16, and one of 1000 coins gives 1.6, shown as 1.
int RecommendWeaponLayer::offerPrice(int currency, int amount, int previous) {
    // Four times the game price at a fifth off, in the store's money: 2000 coins or 20
    // crystals make one unit.
    const float discounted = static_cast<float>(amount) * 4.f * 0.8f;
    if (currency == static_cast<int>(Currency::Coin)) return static_cast<int>(discounted / 2000.f);
    if (currency == static_cast<int>(Currency::Crystal)) return static_cast<int>(discounted / 20.f);
    return previous;
}

std::string RecommendWeaponLayer::gunPictureFrame(int weaponIndex) {
    if (weaponIndex < 0 || weaponIndex >= GUN_COUNT) return {};
    static constexpr const char* PREFIX[3] = {"sq", "sd", "sp"};
    char name[16];
    // The quotient picks the prefix and the remainder, counted from 1, the number: index 12 gives
    // kind 1 and remainder 2, so "sd-03.png". The longest name has nine characters and fits the
    // buffer with its terminator.
    std::snprintf(name, sizeof name, "%s-%02d.png", PREFIX[weaponIndex / Weapon::GUNS_PER_KIND],
                  weaponIndex % Weapon::GUNS_PER_KIND + 1);
    return name;
}

RecommendWeaponLayer* RecommendWeaponLayer::create() {
    return engine::createAutoreleased<RecommendWeaponLayer>();
}

// Gives back the reference taken in init; the root is null when the layout could not be read.
RecommendWeaponLayer::~RecommendWeaponLayer() {
    if (m_ptrRoot) m_ptrRoot->release();
}

bool RecommendWeaponLayer::init() {
    if (!Layer::init()) return false;
    m_ptrRoot = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!m_ptrRoot) {
        // Nothing could be bought or closed without the layout: the menu keeps no offer.
        engine::logError(std::string("RecommendWeaponLayer: layout ") + LAYOUT_FILE + " could not be loaded");
        return false;
    }
    // This reference keeps the widget tree alive on its own account. The pointers that
    // initWidigets stores are plain and unretained, so they depend on the root staying alive.
    m_ptrRoot->retain();
    const engine::Size size = m_ptrRoot->getContentSize();
    setContentSize(size);
    // The pop-in scales about the dialog's centre.
    setAnchorPoint({0.5f, 0.5f});
    m_ptrWidgetLayer = engine::Layer::create();
    m_ptrWidgetLayer->setContentSize(size);
    addChild(m_ptrWidgetLayer);
    m_ptrWidgetLayer->addChild(m_ptrRoot);
    // Has to follow the loading of the root, since every lookup starts from it.
    initWidigets();
    return true;
}

// Runs once per dialog. Colours and sizes that are the same for each offer are set here, while
// texts wait for the showRecommend methods, which may run many times.
void RecommendWeaponLayer::initWidigets() {
    auto find = [this](const char* name) { return engine::findWidget(m_ptrRoot, name); };
    auto text = [this](const char* name) { return engine::findWidgetAs<engine::Text>(m_ptrRoot, name); };
    m_ptrGunPanel = find("Panel_recommend_gun");
    m_ptrGrenadePanel = find("Panel_recommend_grenade");
    // Neither panel shows until showRecommendGun or showRecommendGrenade picks one.
    for (engine::Widget* panel : {m_ptrGunPanel, m_ptrGrenadePanel})
        if (panel) panel->setVisible(false);
    m_ptrGunPicture = engine::findWidgetAs<engine::ImageView>(m_ptrRoot, "ImageView_gun_pic");
    m_ptrGunName = text("Label_GunDescrip1");
    m_ptrGunIntro = text("Label_GunDescrip2");
    if (m_ptrGunIntro) m_ptrGunIntro->setVisible(false);
    m_bonusLines = {text("Label_GunPlus1"), text("Label_GunPlus2"), text("Label_GunPlus3")};
    m_ptrGunDamage = text("Label_GunDamage");
    m_ptrPrice = engine::findWidgetAs<engine::TextAtlas>(m_ptrRoot, "LabelAtlas_price");
    if (m_ptrPrice) m_ptrPrice->setCharOffset(PRICE_CHAR_OFFSET);
    m_ptrOnSale = find("ImageView_onsale");
    m_ptrTip = text("Label_tip");
    if (m_ptrTip) {
        m_ptrTip->setColor(GREEN);
        m_ptrTip->setFontSize(TIP_FONT_SIZE);
    }
    m_ptrRecommendTip = text("Label_recommed_tip");
    if (m_ptrRecommendTip) m_ptrRecommendTip->setColor(GREEN);
    m_ptrGrenadeTip = text("Label_grenade");
    if (m_ptrGrenadeTip) m_ptrGrenadeTip->setColor(GREEN);
    m_ptrGrenadeTip2 = text("Label_grenade_1");
    if (m_ptrGrenadeTip2) m_ptrGrenadeTip2->setColor(ORANGE);
    m_ptrGrenadeMoneyTip = text("Label_grenade_money_tip");
    if (m_ptrGrenadeMoneyTip) m_ptrGrenadeMoneyTip->setColor(MONEY_TIP);
    m_ptrBuyButton = engine::findWidgetAs<engine::Button>(m_ptrRoot, "Button_buy");
    // The listener captures this, so the button must not deliver touches after the layer is
    // destroyed. The same holds for Cancel below.
    if (m_ptrBuyButton)
        m_ptrBuyButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::Widget::TouchEventType event) { buttonBuyCallBack(sender, event); });
    m_ptrCancelButton = engine::findWidgetAs<engine::Button>(m_ptrRoot, "Button_cancel");
    if (m_ptrCancelButton)
        m_ptrCancelButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::Widget::TouchEventType event) { buttonCancelCallBack(sender, event); });
}

// The index is not checked here. For one outside the gun list the picture is kept if no frame name
// exists, the name, damage and price keep their former values, and the bonus lines are hidden.
void RecommendWeaponLayer::showRecommendGun(int weaponIndex) {
    if (m_ptrGunPanel) m_ptrGunPanel->setVisible(true);
    if (m_ptrGrenadePanel) m_ptrGrenadePanel->setVisible(false);
    m_bGunOffer = true;
    m_bGrenadeOffer = false;
    // Stored before the updates below, which take no argument and read the gun from this member.
    m_nGunIndex = weaponIndex;
    updateGunPicture();
    updateGunInfoTexts();
    setGunPreviewInfo();
    setTipLabelText();
}

// The gun index and price keep their values from an earlier gun offer; getOfferProduct tests the
// grenade flag first, so the old index does not affect what is bought.
void RecommendWeaponLayer::showRecommendGrenade() {
    if (m_ptrGunPanel) m_ptrGunPanel->setVisible(false);
    if (m_ptrGrenadePanel) m_ptrGrenadePanel->setVisible(true);
    m_bGunOffer = false;
    m_bGrenadeOffer = true;
    updateGrenadeInfoTexts();
    setTipLabelText();
}

void RecommendWeaponLayer::showActions() {
    // Starting from zero lets the reused dialog pop in anew at each showing: it grows to full
    // size, dips to 0.95 and settles at 1.0, in 0.37 seconds altogether.
    setScale(0.f);
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.0f), engine::ScaleTo::create(0.12f, 0.95f),
                                       engine::ScaleTo::create(0.1f, 1.0f)));
}

void RecommendWeaponLayer::updateGunPicture() {
    const std::string frame = gunPictureFrame(m_nGunIndex);
    if (m_ptrGunPicture && !frame.empty()) m_ptrGunPicture->loadTexture(frame, engine::Widget::ImageSource::Frame);
}

void RecommendWeaponLayer::updateGunInfoTexts() {
    Weapon* gun = gunAt(m_nGunIndex);
    if (!gun) return;
    // Index 13 gives kind 1 and level 4, so the name is the shotgun text followed by ".IV" in the
    // accent colour. KIND_KEYS has three entries, which means the gun list must not run past three
    // kinds.
    const int kind = m_nGunIndex / Weapon::GUNS_PER_KIND;
    const int level = m_nGunIndex % Weapon::GUNS_PER_KIND + 1;
    setLabel(m_ptrGunName, MainMenu::getString(KIND_KEYS[kind]) + "." + ROMAN[level - 1], levelColour(level));
    // The last gun of each kind shares one intro text; the others use the text of their kind.
    if (level == Weapon::GUNS_PER_KIND)
        setLabel(m_ptrGunIntro, MainMenu::getString("label_lastgun_intro"), YELLOW);
    else
        setLabel(m_ptrGunIntro, MainMenu::getString(std::string(KIND_KEYS[kind]) + "_intro"), WHITE);
    if (m_ptrGunDamage) m_ptrGunDamage->setText(MainMenu::getString("label_attack_power") + Util::TtoS(gun->getBaseAttackPower()));
    // The old price is passed in as the fallback, so a gun that has no cost interface, or a cost
    // in another currency, leaves m_nPrice as it was.
    if (auto* priced = dynamic_cast<WeaponInterface*>(gun)) {
        const WeaponCost cost = priced->getCost();
        m_nPrice = offerPrice(static_cast<int>(cost.currency), cost.amount, m_nPrice);
    }
    if (m_ptrPrice) m_ptrPrice->setStringValue(Util::TtoS(m_nPrice));
}

// All lines are hidden first because the dialog is reused: a gun with one bonus would otherwise
// still show the second and third lines of the gun before it.
void RecommendWeaponLayer::setGunPreviewInfo() {
    for (engine::Text* line : m_bonusLines)
        if (line) line->setVisible(false);
    // A dynamic_cast of null yields null, so this one test covers both a bad index and a gun
    // without the interface.
    auto* gun = dynamic_cast<WeaponInterface*>(gunAt(m_nGunIndex));
    if (!gun) return;
    size_t line = 0;
    // The map is ordered by skill type: the lines follow it.
    for (const auto& [type, extra] : gun->additionSkill()) {
        if (line >= m_bonusLines.size()) break;
        // The line is used up before the entry is judged, so a bonus of zero or an unknown type
        // leaves its line hidden and the next bonus goes one line lower.
        engine::Text* label = m_bonusLines[line++];
        if (!label || extra == 0 || type < 0 || type >= 12) continue;
        // In Chinese the name serves as a key into the text table; otherwise the key itself is
        // displayed, as in "MISSILE+2".
        const std::string name = Cover::isChinese() ? MainMenu::getString(BONUS_NAMES[type]) : BONUS_NAMES[type];
        setLabel(label, name + "+" + Util::TtoS(extra), BONUS_COLOURS[type]);
        label->setVisible(true);
    }
}

void RecommendWeaponLayer::updateGrenadeInfoTexts() {
    if (m_ptrGrenadeTip) m_ptrGrenadeTip->setText(MainMenu::getString("grenade_tip1"));
    if (m_ptrGrenadeTip2) m_ptrGrenadeTip2->setText(MainMenu::getString("grenade_tip2"));
    if (m_ptrGrenadeMoneyTip) m_ptrGrenadeMoneyTip->setText(MainMenu::getString("grenade_money_tip"));
}

void RecommendWeaponLayer::setTipLabelText() {
    if (m_ptrTip) m_ptrTip->setText(MainMenu::getString("recommend_money_tip"));
    if (m_ptrRecommendTip) m_ptrRecommendTip->setText(MainMenu::getString("recommend_tip"));
}

// Acts on release only, so pressing and sliding off buys nothing. A gun without a product stops
// here, before the menu is asked.
void RecommendWeaponLayer::buttonBuyCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    const int product = getOfferProduct();
    if (product == -1) return;
    // The dialog stays as it is until the store answers; a second Buy meanwhile asks nothing.
    if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->startOfferPurchase(product);
}

void RecommendWeaponLayer::buttonCancelCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    Util::playSound(SOUND_BUTTON, false);
    // The dialog does not hide itself; closing the offer is left to the menu.
    if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->cancelOfferPurchase();
}

int RecommendWeaponLayer::getOfferProduct() const {
    return m_bGrenadeOffer ? GRENADE_PRODUCT : productOfGun(m_nGunIndex);
}

// The product is worked out at delivery, not remembered from the Buy press, so the offer must not
// be switched while the store's answer is awaited. Delivery comes before hiding, while the offer's
// state is still in place.
void RecommendWeaponLayer::processBuy() {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    if (!menu) return;
    menu->deliverOffer(getOfferProduct());
    menu->hideRecommendWeaponLayer();
}
