/*
 * Shows the player's guns as a grid of buttons and keeps the menu's preview panel in step with the
 * selected one. init ties the layout's widgets to parallel arrays, so that one index, counted ten
 * to a kind, addresses a button, its marks and the gun in the player's m_vWeapons. A released
 * touch goes through selectGunCallBack, which hands the gun to the hero and then fills in the
 * texts, price and button caption. enterGunTab starts again from the equipped gun, and it has to
 * scroll to a new gun before it clears the player's record of it.
 */
#include "menu/GunLayer.h"

#include "battle/Hero.h"
#include "battle/HeroArmatureUtil.h"
#include "catalogue/Jewel.h"
#include "catalogue/Weapon.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "menu/MainMenu.h"

#include <algorithm>

// Constructed during static initialisation. s_nGunSelectIndex has a constant initialiser, so it
// already holds 0 by then although it is defined further down.
static const GameStatics::Registration s_statics("GunLayer", &GunLayer::resetStatics);

// Being static, the index outlives the layer: init keeps the old value when the hero's weapon
// cannot be placed in the list.
int GunLayer::s_nGunSelectIndex = 0;

void GunLayer::resetStatics() { s_nGunSelectIndex = 0; }

namespace {
// Indexed by list position divided by GUNS_PER_KIND, so the order must match the weapon type
// numbers that indexOf multiplies by ten. With "_intro" appended, the same key names the kind's
// description.
const char* const KIND_KEY[] = {"label_handgun", "label_shotgun", "label_rocket"};
constexpr const char* LAST_GUN_INTRO = "label_lastgun_intro";
// Three labels are all the preview has, which is why setGunPreviewInfo stops after three bonus
// entries.
constexpr const char* PLUS_LABELS[3] = {"Label_GunPlus1", "Label_GunPlus2", "Label_GunPlus3"};
// Before the tab is first opened the damage line reads this, with the equipped gun's power.
constexpr const char* FIRST_DAMAGE_CAPTION = "Damage: ";
// In English the third bonus line moves for the long names.
constexpr float BLACKHOLE_LINE_SHIFT = -28.f;
// A name keeps this much of its button's width free.
constexpr float NAME_MARGIN = 8.f;

// Colours of the bonus lines by skill type.
constexpr engine::Color3B BONUS_COLOR[12] = {
    TabLayer::GREEN,  TabLayer::RED,    TabLayer::ACCENT, TabLayer::ORANGE, TabLayer::ACCENT, TabLayer::ORANGE,
    TabLayer::ORANGE, TabLayer::ORANGE, {128, 128, 255},  TabLayer::ORANGE, TabLayer::ACCENT, TabLayer::ACCENT};

// The jewel line of the preview by jewel type.
struct JewelLine {
    // The text under this key is passed through Util::formatNumber together with the jewel's
    // effect.
    const char* key;
    engine::Color3B color;
};
// Indexed by the jewel's type number, so the rows follow that order. A type added to Jewel without
// a row here would compile and leave a null key.
constexpr JewelLine JEWEL_LINE[Jewel::TYPE_COUNT] = {
    {"label_jewel_life_intro", TabLayer::WHITE},        {"label_jewel_mana_intro", TabLayer::ACCENT},
    {"label_jewel_strength_gunintro", TabLayer::YELLOW}, {"label_jewel_critical_gunintro", TabLayer::ORANGE},
    {"label_jewel_hitback_gunintro", TabLayer::GREEN},   {"label_jewel_skull_gunintro", TabLayer::WHITE},
};

// How far the jewel picture is nudged inside its holder, by grade.
engine::Vec2 jewelNudge(Jewel::JewelLevel grade) {
    switch (grade) {
    case Jewel::Jewel_Level_1: return {0.f, 1.f};
    case Jewel::Jewel_Level_4: return {0.f, 0.f};
    default: return {-1.f, 1.f};
    }
}

// True for positions 9, 19 and 29: 19 % 10 is 9, the tenth gun of the second kind.
bool isLastOfKind(int index) { return index % GunLayer::GUNS_PER_KIND == GunLayer::GUNS_PER_KIND - 1; }

// Gives null when the name is absent or belongs to another kind of widget. The menu pointer is
// dereferenced unchecked, so callers must have tested menu() first.
engine::Text* previewText(const char* name) { return dynamic_cast<engine::Text*>(MainMenu::s_ptrMainMenu->widget(name)); }
} // namespace

GunLayer* GunLayer::create(engine::Node* widgetLayer) { return engine::createAutoreleased<GunLayer>(widgetLayer); }

bool GunLayer::init(engine::Node* widgetLayer) {
    if (!engine::Node::init()) return false;
    // A layout that does not load still counts as success: the layer exists with its widget arrays
    // null, and enterGunTab returns early without a root.
    if (!loadRoot(LAYOUT_FILE, widgetLayer)) return true;
    using namespace std::placeholders;
    for (int i = 0; i < GUN_COUNT; ++i) {
        // Widget names count from 1 while the arrays count from 0: "ButtonGun1" belongs to index
        // 0.
        const std::string n = std::to_string(i + 1);
        m_buttons[i] = bind<engine::Button>("ButtonGun" + n);
        m_images[i] = find("ImageGun" + n);
        m_locks[i] = find("lock" + n);
        m_selects[i] = find("selectgun" + n);
        m_names[i] = bind<engine::TextBMFont>("LabelGun" + n);
        m_news[i] = find("new_gun" + n);
        if (m_news[i]) m_news[i]->setVisible(false);
        m_jewels[i] = find("jewel_gun" + n);
        if (m_jewels[i]) m_jewels[i]->setVisible(false);
        if (m_buttons[i]) m_buttons[i]->addTouchEventListener(std::bind(&GunLayer::selectGunCallBack, this, _1, _2));
        // Needs m_jewels[i] to be set already, because it reaches the holder through
        // getJewelHolder. It shows the holder again if the gun carries a jewel.
        refreshGunJewelInfor(i);
    }
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (hero && valid(indexOf(hero->m_ptrWeapon))) s_nGunSelectIndex = indexOf(hero->m_ptrWeapon);
    if (engine::Text* damage = menu() ? previewText("Label_GunDamage") : nullptr)
        if (hero && hero->m_ptrWeapon)
            damage->setText(FIRST_DAMAGE_CAPTION + std::to_string(hero->m_ptrWeapon->getBaseAttackPower()));
    detachRoot();
    // Reads m_locks and m_images, so it has to follow the loop that fills them.
    initGunLockView();
    return true;
}

Weapon* GunLayer::gunAt(int index) {
    const auto& guns = Player::getInstance()->m_vWeapons;
    // Null covers a negative index and a profile with fewer guns than the grid has buttons;
    // callers test for it.
    return index >= 0 && index < static_cast<int>(guns.size()) ? guns[static_cast<size_t>(index)] : nullptr;
}

int GunLayer::indexOf(const Weapon* gun) {
    if (!gun) return -1;
    const auto& guns = Player::getInstance()->m_vWeapons;
    const auto found = std::find(guns.begin(), guns.end(), gun);
    if (found != guns.end()) return static_cast<int>(found - guns.begin());
    // A gun of the hero's own (a clone) stands for the profile's gun of the same kind and number.
    const int index = static_cast<int>(gun->getWeaponType()) * GUNS_PER_KIND + gun->getIndex() - 1;
    return valid(index) ? index : -1;
}

int GunLayer::indexOfButton(const engine::Ref* button) const {
    // Compares addresses and skips unbound buttons, so a null sender matches nothing and yields
    // -1.
    for (int i = 0; i < GUN_COUNT; ++i)
        if (m_buttons[i] && m_buttons[i] == button) return i;
    return -1;
}

// ---- the grid ---------------------------------------------------------------------------------

void GunLayer::initGunLockView() {
    // Without a menu the player's own stage decides what is on offer.
    const int entryStage = menu() ? menu()->getEntryStage() : Player::getInstance()->Stage();
    for (int i = 0; i < GUN_COUNT; ++i) {
        Weapon* gun = gunAt(i);
        if (!gun) continue;
        const bool owned = gun->isUnlocked();
        // Three looks follow from this: not offered is dark with a lock, offered but not owned is
        // dimmed, owned is white. An owned gun counts as offered whatever the stage. A gun with
        // unlock stage 10 is offered from entry stage 10 on.
        const bool offered = owned || entryStage >= gun->getPaidUnlockGameStage();
        if (m_locks[i]) m_locks[i]->setVisible(!offered);
        // The lock has been updated by now, so a missing picture does not leave a stale lock
        // behind.
        if (!m_images[i]) continue;
        if (!offered)
            m_images[i]->setColor(DARK);
        else if (!owned)
            m_images[i]->setColor(isLastOfKind(i) ? LAST_GUN_DIMMED : DIMMED);
        else
            m_images[i]->setColor(WHITE);
    }
}

void GunLayer::refreshGunLockIcon(int index) {
    if (engine::Widget* lock = getLockIcon(index)) lock->setVisible(false);
}

void GunLayer::hideAllGunSelects() {
    for (engine::Widget* mark : m_selects)
        if (mark) mark->setVisible(false);
}

void GunLayer::hideAllNewSymbols() {
    for (engine::Widget* mark : m_news)
        if (mark) mark->setVisible(false);
}

void GunLayer::resetAllButtonsRenderer() {
    // Runs before a newly chosen button gets the pressed look, so that the previous choice does
    // not keep it.
    for (engine::Button* button : m_buttons) Util::setPressButtonRender(button, Util::RESET);
}

void GunLayer::refreshGunJewelInfor(int index) {
    engine::Widget* holder = getJewelHolder(index);
    Weapon* gun = gunAt(index);
    // Without a holder or a gun nothing changes; a gun without a jewel, by contrast, hides its
    // holder below.
    if (!holder || !gun) return;
    Jewel* jewel = gun->getJewel();
    if (!jewel) {
        holder->setVisible(false);
        return;
    }
    engine::Sprite* sprite = jewel->createJewelSprite();
    // Without its picture the jewel leaves the holder as it was.
    if (!sprite) return;
    // Several guns can hold the same kind of jewel: each holder shows only its own picture.
    holder->removeAllChildrenWithCleanup(true);
    sprite->setScale(JEWEL_SCALE);
    const engine::Size size = holder->getContentSize();
    // The picture goes to the middle of the holder plus the nudge for its grade. In a 40 by 40
    // holder a level 4 jewel sits at (20, 20), a level 1 jewel at (20, 21), and the grades in the
    // default case at (19, 21).
    sprite->setPosition(engine::Vec2{size.width * 0.5f, size.height * 0.5f} + jewelNudge(jewel->getJewelLevel()));
    holder->addChild(sprite);
    holder->setVisible(true);
}

// ---- the preview texts -------------------------------------------------------------------------

void GunLayer::updateGunInfoTexts(int index) {
    Weapon* gun = gunAt(index);
    if (!gun || !menu()) return;
    // Position 13 splits into kind 1 and level 4, so the name is the shotgun text, a dot and
    // roman(4).
    const int kind = index / GUNS_PER_KIND;
    const int level = index % GUNS_PER_KIND + 1;
    if (engine::Text* name = previewText("Label_GunDescrip1")) {
        name->setText(MainMenu::getString(KIND_KEY[kind]) + "." + roman(level));
        name->setColor(levelColor(level));
    }
    if (engine::Text* intro = previewText("Label_GunDescrip2")) {
        // The tenth gun of a kind replaces its kind's description with one text shared by all
        // three kinds, drawn in yellow.
        const bool last = isLastOfKind(index);
        setTextInArea(intro, MainMenu::getString(last ? std::string(LAST_GUN_INTRO) : std::string(KIND_KEY[kind]) + "_intro"),
                      m_introFit);
        intro->setColor(last ? YELLOW : WHITE);
    }
    if (engine::Text* damage = previewText("Label_GunDamage"))
        damage->setText(MainMenu::getString("label_attack_power") + std::to_string(gun->getBaseAttackPower()));
}

void GunLayer::placeBonusLine(int line, int skillType) {
    // Lines count from 0, so 2 is the third. In Chinese that label is never moved here.
    if (line != 2 || Cover::isChinese()) return;
    engine::Text* label = previewText(PLUS_LABELS[2]);
    if (!label) return;
    // The shift is measured from the menu's stored place and not from where the label stands now.
    // Selecting black hole guns repeatedly therefore does not push the line further left.
    const engine::Vec2 home = menu()->getGunPlus3Position();
    if (skillType == 5 || skillType == 11)
        label->setPosition(home);
    else if (skillType == 8)
        label->setPosition(home + engine::Vec2{BLACKHOLE_LINE_SHIFT, 0.f});
}

void GunLayer::setGunPreviewInfo(int index) {
    auto* gun = dynamic_cast<WeaponInterface*>(gunAt(index));
    if (!gun || !menu()) return;
    int line = 0;
    for (const auto& [skillType, extra] : gun->additionSkill()) {
        // An entry uses up its line even when it is hidden: extras of 5, 0 and 3 show the first
        // and third lines and hide the second.
        if (line >= 3) break;
        engine::Text* label = previewText(PLUS_LABELS[line]);
        // The range test protects BONUS_SKILL_NAME and BONUS_COLOR, which have twelve entries
        // each. An amount of 0 is treated as no bonus.
        if (label && extra != 0 && skillType >= 0 && skillType < 12) {
            const std::string name = Cover::isChinese() ? MainMenu::getString(BONUS_SKILL_NAME[skillType])
                                                        : std::string(BONUS_SKILL_NAME[skillType]);
            label->setText(name + "+" + std::to_string(extra));
            label->setColor(BONUS_COLOR[skillType]);
            label->setVisible(true);
            placeBonusLine(line, skillType);
        } else if (label) {
            label->setVisible(false);
        }
        ++line;
    }
    engine::Text* jewelLine = previewText("Label_Gun_InlayJewel");
    if (!jewelLine) return;
    Jewel* jewel = gunAt(index)->getJewel();
    // -1 stands for no jewel and takes the same path as a type outside JEWEL_LINE: the line is
    // hidden.
    const int type = jewel ? static_cast<int>(jewel->getJewelType()) : -1;
    if (type < 0 || type >= Jewel::TYPE_COUNT) {
        jewelLine->setVisible(false);
        return;
    }
    jewelLine->setText(MainMenu::getString("label_gun_jewel_inlay") +
                       Util::formatNumber(MainMenu::getString(JEWEL_LINE[type].key), jewel->getJewelEffect()));
    jewelLine->setColor(JEWEL_LINE[type].color);
    jewelLine->setVisible(true);
}

// ---- selecting ----------------------------------------------------------------------------------

void GunLayer::selectGunCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    const int index = indexOfButton(sender);
    if (index < 0) return;
    // A cancelled touch selects nothing, but the gun that was already selected gets its pressed
    // look back.
    if (event == engine::Widget::TOUCH_CANCELLED && index == s_nGunSelectIndex)
        Util::setPressButtonRender(m_buttons[index], Util::SET);
    if (event != engine::Widget::TOUCH_ENDED) return;
    MainMenu* m = menu();
    Weapon* gun = gunAt(index);
    if (!m || !gun) return;
    // From here on the order matters: all buttons are reset first, then the chosen one is pressed,
    // otherwise the reset would wipe the new selection too.
    resetAllButtonsRenderer();
    if (m_news[index]) m_news[index]->setVisible(false);
    s_nGunSelectIndex = index;
    // This shows the gun on the hero; the check mark stays where it is until markEquipped moves
    // it.
    if (Hero* hero = Player::getInstance()->m_ptrHero) hero->change2Weapon(gun);
    Util::setPressButtonRender(m_buttons[index], Util::SET);
    updateGunInfoTexts(index);
    setGunPreviewInfo(index);
    auto* kind = dynamic_cast<WeaponInterface*>(gun);
    // The same condition as "offered" in initGunLockView, so the preview agrees with the lock in
    // the grid. Keep the two in step.
    if (m->getEntryStage() >= gun->getPaidUnlockGameStage() || gun->isUnlocked()) {
        m->setPreViewBuyOrDisable(MainMenu::BUYABLE, kind, gun);
        if (!gun->isUnlocked()) {
            m->setPreViewButtonLabel(MainMenu::BUY);
        } else {
            for (engine::Widget* price : {static_cast<engine::Widget*>(m->getSkillCostLabel()), m->getPreviewGoldIcon(),
                                          m->getPreviewDiamondIcon()})
                if (price) price->setVisible(false);
            // Whether the gun is equipped is read from its check mark, since the gun just given to
            // change2Weapon may only be on show.
            const bool equipped = m_selects[index] && m_selects[index]->isVisible();
            m->setPreViewButtonLabel(equipped ? MainMenu::EQUIPED : MainMenu::EQUIP);
        }
        playSound(SOUND_SELECTED);
    } else {
        m->setPreViewBuyOrDisable(MainMenu::LOCKED, kind, gun);
        playSound(SOUND_DISABLED);
    }
}

Weapon* GunLayer::selectedGun() {
    // Takes the first latched button in list order; null means that no gun is selected.
    for (int i = 0; i < GUN_COUNT; ++i)
        if (isPressLatched(m_buttons[i])) return gunAt(i);
    return nullptr;
}

void GunLayer::markEquipped(int index) {
    // Clearing all marks first leaves at most one visible. An index out of range ends with none,
    // as getSelectMark returns null.
    hideAllGunSelects();
    if (engine::Widget* mark = getSelectMark(index)) mark->setVisible(true);
}

void GunLayer::onGunBought(Weapon* gun) {
    const int index = indexOf(gun);
    if (!valid(index)) return;
    // White is the owned look of initGunLockView, applied here to one gun without redrawing the
    // grid.
    if (m_images[index]) m_images[index]->setColor(WHITE);
    markEquipped(index);
    refreshGunLockIcon(index);
}

void GunLayer::onGunEquipped(Weapon* gun) {
    const int index = indexOf(gun);
    if (valid(index)) markEquipped(index);
}

void GunLayer::fillTexts() {
    MainMenu* m = menu();
    if (!m) return;
    for (int i = 0; i < GUN_COUNT; ++i) {
        m->updateLevelNameLabel(m_names[i], KIND_KEY[i / GUNS_PER_KIND], i % GUNS_PER_KIND + 1);
        // The margin is taken off the whole width: a button 120 wide leaves 112 for the name.
        if (m_buttons[i]) fitNameLabel(m_names[i], m_buttons[i]->getContentSize().width - NAME_MARGIN);
    }
}

void GunLayer::setTabButtonsTouchable(bool touchable) {
    for (engine::Button* button : m_buttons)
        if (button) button->setTouchEnabled(touchable);
}

// ---- entering and scrolling ---------------------------------------------------------------------

void GunLayer::enterGunTab() {
    MainMenu* m = menu();
    if (!m || !m_ptrRoot) return;
    engine::Widget* gunNew = m->widget("GunNew");
    // Remembered now because the mark is needed twice: to keep the "new" symbols here and to clear
    // the record near the end.
    const bool newGun = gunNew && gunNew->isVisible();
    if (!newGun) hideAllNewSymbols();
    if (engine::Widget* maxLv = m->widget("ImageMaxLv")) maxLv->setVisible(false);
    fitPanelBesidePreview();
    m->restartScanLine();
    placeAtWorld(m->getGridBackdrop(), worldAnchor(m_buttons[BACKDROP_GUN]));
    // Redraws the locks once, on the first entry after the player has paid; afterwards the cleared
    // flag skips it.
    if (!Player::getInstance()->HasNotPaidYet() && m_bLockRefreshPending) {
        initGunLockView();
        m_bLockRefreshPending = false;
    }
    Hero* hero = Player::getInstance()->m_ptrHero;
    Weapon* equipped = hero ? hero->m_ptrWeapon : nullptr;
    if (hero && equipped) hero->change2Weapon(equipped);
    for (const char* name : {"UnlockNextNumLabel", "NeedUnlockNextLabel"})
        if (engine::Widget* hint = m->widget(name)) hint->setVisible(false);
    m->showPreviewLabelGroup(false);
    hideAllGunSelects();
    resetAllButtonsRenderer();
    // indexOf gives -1 when the hero is missing or holds no gun that can be placed; the first gun
    // is then shown as equipped.
    const int e = std::max(0, indexOf(equipped));
    s_nGunSelectIndex = e;
    markEquipped(e);
    Util::setPressButtonRender(m_buttons[e], Util::SET);
    updateGunInfoTexts(e);
    HeroArmatureUtil::showHeroWeaponFire(e, m->getPreviewPanel(), m->widget("Label_GunDescrip1"));
    setGunPreviewInfo(e);
    m->setPreViewButtonLabel(MainMenu::EQUIPED);
    if (engine::Widget* button = m->getPreviewButton()) button->setVisible(true);
    for (engine::Widget* price :
         {static_cast<engine::Widget*>(m->getSkillCostLabel()), m->getPreviewGoldIcon(), m->getPreviewDiamondIcon()})
        if (price) price->setVisible(false);
    if (engine::Widget* preview = m->getPreviewPanel()) preview->setLocalZOrder(PREVIEW_PANEL_Z);
    m->hideAllUnlockViews();
    // Must come before the block below: it reads the visibility of "GunNew" and WeaponNewID, and
    // both are about to be cleared.
    slide2RightPosition(e);
    if (newGun) {
        m->showNewView(gunNew, false);
        Player::getInstance()->updateWeaponNew(false);
        Player::getInstance()->updateWeaponNewID(Player::NO_NEW_ID);
    }
    setShownAndTouchable(m->getFreeCoinButton(), false);
    for (engine::Widget* touchable : {static_cast<engine::Widget*>(m->getDragPanel()), m->getPreviewInvisibleButton(),
                                      static_cast<engine::Widget*>(m->getPreviewButton())})
        if (touchable) touchable->setTouchEnabled(true);
}

engine::Node* GunLayer::getHeroAnchor() {
    MainMenu* m = menu();
    return m ? m->getPreviewPanel() : nullptr;
}

engine::Node* GunLayer::getBackdropAnchor() { return m_buttons[BACKDROP_GUN]; }

void GunLayer::slide2RightPosition(int index) {
    MainMenu* m = menu();
    engine::ScrollPanel* panel = m ? m->getDragPanel() : nullptr;
    if (!panel) return;
    engine::Widget* gunNew = m->widget("GunNew");
    const int newId = Player::getInstance()->WeaponNewID();
    // While a new gun is announced, the panel scrolls to that gun instead of the requested one and
    // shows its mark.
    if (gunNew && gunNew->isVisible() && valid(newId)) {
        if (m_news[newId]) m_news[newId]->setVisible(true);
        index = newId;
    }
    engine::Button* button = getGunButton(index);
    if (!button) return;
    const float panelWidth = panel->getContentSize().width;
    // The content size is unscaled, so the root's scale is applied to get the width as seen in the
    // panel.
    const float buttonWidth = button->getContentSize().width * m_ptrRoot->getScaleX();
    const int max = static_cast<int>(panel->getInnerContainerSize().width - panelWidth);
    const int left = static_cast<int>(positionInPanel(button).x - buttonWidth * 0.5f);
    // Puts the button just left of the middle, or scrolls to the end for the last ones. With a
    // panel 600 wide, content 1500 wide and a button 100 wide, max is 900: a left edge at 700
    // scrolls to 700 - (300 - 100) = 500, one at 950 scrolls to 900.
    const int scroll = max > left ? left - static_cast<int>(panelWidth * 0.5f - buttonWidth) : max;
    scrollPanelTo(scroll);
}
