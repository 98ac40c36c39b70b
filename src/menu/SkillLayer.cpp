/*
 * Runs the skill tab: a grid of skills to inspect, and groups of slots into which learned skills
 * are equipped for the hero. The skill type is the common index of the grid, the name tables and
 * the player's skill list. The hero's m_equipedSkills holds the real equipment; slot icons, group
 * pictures and select marks mirror it and must be changed together with it. Tapping a grid button
 * fills the highlighted slot of the open group popup, and tapping a filled slot empties it. Gaps
 * left between slots are closed when the tab is left.
 */
#include "menu/SkillLayer.h"

#include "battle/Hero.h"
#include "battle/HeroArmatureUtil.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "menu/MainMenu.h"

#include <sstream>

// Looked up with at(), which throws for a missing key, so each skill type that can be equipped
// needs an entry here.
const std::map<int, std::string> SkillLayer::s_skillType2ImageMap = {
    {0, "ll.png"},        {1, "sm.png"},    {2, "fl.png"},  {3, "machingun.png"}, {4, "freeze.png"},
    {5, "atom.png"},      {6, "flame.png"}, {7, "BBQ.png"}, {8, "blackhole.png"}, {9, "missile.png"},
    {10, "lazer.png"},    {11, "pt.png"},
};

namespace {
struct GridNames {
    const char* button;
    const char* level;
    const char* icon;
};
// Row t belongs to skill type t. The rows must keep the order of the player's skill list, because
// typeOfButton returns the row and skillAt uses it as the list index.
constexpr GridNames GRID_NAMES[SkillLayer::SKILL_COUNT] = {
    {"Button_SkillStrength", "Label_StrengthLev", "ImageLL"}, {"Button_SkillLife", "Label_LifeLev", "ImageSM"},
    {"Button_SkillMana", "Label_ManaLev", "ImageFL"},         {"Button_SkillGL", "Label_GLLev", "ImageGL"},
    {"Button_SkillBD", "Label_BDLev", "ImageBD"},             {"Button_SkillYZD", "Label_YZDLev", "ImageYZD"},
    {"Button_SkillPH", "Label_PHLev", "ImagePH"},             {"Button_SkillBBQ", "Label_BBQLev", "ImageBBQ"},
    {"Button_SkillHD", "Label_HDLev", "ImageHD"},             {"Button_SkillFT", "Label_FTLev", "ImageFT"},
    {"Button_SkillJG", "Label_JGLev", "ImageJG"},             {"Button_SkillPT", "Label_PTLev", "ImagePT"},
};
// The buffs last their battle; their button cools for a moment only.
constexpr const char* BUFF_COOL_DOWN = "0.5s";
// Types 0 to 2 are the buffs: updateSkillInfo gives them the fixed cool-down text and
// setTabButtonsTouchable switches their grid buttons.
constexpr int LAST_BUFF = 2;
// Effects of five digits push the next-level line a little right.
constexpr int WIDE_EFFECT = 10000;
constexpr float WIDE_EFFECT_SHIFT = 8.f;
// Scrolling to a skill: how far left of its button the view starts, and from where on the
// panel's end is used instead.
constexpr float SCROLL_MARGIN = 29.f;
constexpr int SCROLL_TO_END_FROM = 299;
// A name keeps this much of its button's width free.
constexpr float NAME_MARGIN = 10.f;

// The one-digit back repeats the number, so skill 1 already owns "LevelView11". Skill 11 therefore
// takes "LevelView111" for its two-digit back, while skill 12 follows the plain pattern with
// "LevelView12".
std::string twoDigitBackName(int n) { return n == 11 ? "LevelView111" : "LevelView" + std::to_string(n); }

Hero* hero() { return Player::getInstance()->m_ptrHero; }

engine::Text* previewText(const char* name) {
    return MainMenu::s_ptrMainMenu ? dynamic_cast<engine::Text*>(MainMenu::s_ptrMainMenu->widget(name)) : nullptr;
}

// Stream formatting drops trailing zeros: 1.5 becomes "1.5s" and 20 becomes "20s", where
// std::to_string would print six decimals.
std::string coolDownText(float seconds) {
    std::ostringstream out;
    out << seconds << "s";
    return out.str();
}
} // namespace

SkillLayer* SkillLayer::create(engine::Node* widgetLayer) { return engine::createAutoreleased<SkillLayer>(widgetLayer); }

// A missing layout still counts as success and leaves the widgets unbound. Otherwise bindWidgets
// must come first, because the level, lock and equipment steps write to the widgets it finds.
bool SkillLayer::init(engine::Node* widgetLayer) {
    if (!engine::Node::init()) return false;
    if (!loadRoot(LAYOUT_FILE, widgetLayer)) return true;
    bindWidgets();
    Util::setPressButtonRender(m_grid[0].button, Util::SET);
    setSkillLv(widgetLayer);
    initSelectedSkill();
    detachRoot();

    MainMenu* m = menu();
    // Skill 0 is the one drawn as pressed above, so the preview starts with its state and price.
    if (Skill* first = skillAt(0); first && m) {
        m->setPreViewBuyOrDisable(static_cast<MainMenu::PreViewBuyOrDisable>(previewState(first)), first);
        if (engine::TextAtlas* cost = m->getSkillCostLabel()) {
            cost->setCharOffset(COST_CHAR_OFFSET);
            cost->setStringValue(std::to_string(first->getPrice()));
        }
    }
    if (engine::Widget* descrip1 = m ? m->widget("Label_SkillDescrip1") : nullptr) descrip1->setVisible(false);
    for (const char* name : {"Label_SkillDamage", "Label_SkillNextDamage"})
        if (engine::Text* label = previewText(name)) label->setColor(YELLOW);
    for (const char* name : {"Label_SkillManaCost", "Label_SkillCD"})
        if (engine::Text* label = previewText(name)) label->setColor(ACCENT);

    // Up and back down by the same distance, so the arrow does not drift. The moves have no x
    // part, which leaves x to moveSkillArrow2Postion.
    for (Group& group : m_groups) {
        if (!group.arrow) continue;
        group.arrow->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(ARROW_BOB_SECONDS, {0.f, ARROW_BOB}),
                                     engine::MoveBy::create(ARROW_BOB_SECONDS, {0.f, -ARROW_BOB}))));
    }
    return true;
}

void SkillLayer::bindWidgets() {
    using namespace std::placeholders;
    for (int t = 0; t < SKILL_COUNT; ++t) {
        const std::string n = std::to_string(t + 1);
        GridEntry& entry = m_grid[t];
        entry.button = bind<engine::Button>(GRID_NAMES[t].button);
        entry.level = bind<engine::TextAtlas>(GRID_NAMES[t].level);
        entry.icon = find(GRID_NAMES[t].icon);
        entry.lock = find("lock" + n);
        entry.select = find("select" + n);
        entry.newMark = find("new_skill" + n);
        entry.name = bind<engine::TextBMFont>("Label" + n);
        entry.oneDigit = find("LevelView" + n + n);
        entry.twoDigits = find(twoDigitBackName(t + 1));
        if (entry.button) entry.button->addTouchEventListener(std::bind(&SkillLayer::selectSkillCallBack, this, _1, _2));
    }
    // Group and slot names also count from 1: group 0, slot 2 is the button "Skill1_3".
    for (int g = 0; g < GROUPS; ++g) {
        const std::string n = std::to_string(g + 1);
        Group& group = m_groups[g];
        group.button = bind<engine::Button>("skill" + n);
        group.popup = find("SkillGroup" + n);
        group.plus = find("skillplus" + n);
        group.arrow = find("Skill" + n + "Arrow");
        if (group.button)
            group.button->addTouchEventListener(std::bind(&SkillLayer::skillPanelClickCallBack, this, _1, _2));
        for (int s = 0; s < SLOTS; ++s) {
            group.slots[s] = bind<engine::Button>("Skill" + n + "_" + std::to_string(s + 1));
            if (!group.slots[s]) continue;
            setSmallSkillIconPosition(s, group.slots[s]);
            // Slots start hidden and untouchable. Later a slot's visibility marks the highlight,
            // while its touch state is switched apart from that by setSmallButtonTouchable.
            group.slots[s]->setVisible(false);
            group.slots[s]->setTouchEnabled(false);
            group.slots[s]->addTouchEventListener(
                std::bind(&SkillLayer::skillSmallButtonOnPanelTouchCallBack, this, _1, _2));
        }
    }
}

// Returns null for a type outside the player's list, so an index of -1 can be passed in.
Skill* SkillLayer::skillAt(int type) {
    const auto& skills = Player::getInstance()->m_vSkills;
    return type >= 0 && type < static_cast<int>(skills.size()) ? skills[static_cast<size_t>(type)] : nullptr;
}

int SkillLayer::typeOfButton(const engine::Ref* button) const {
    for (int t = 0; t < SKILL_COUNT; ++t)
        if (m_grid[t].button && m_grid[t].button == button) return t;
    return -1;
}

// Null for indices out of range, which lets highlightSlot ask for the previous slot even when
// there is none.
engine::Button* SkillLayer::getSlotButton(int group, int slot) const {
    return validGroup(group) && slot >= 0 && slot < SLOTS ? m_groups[group].slots[slot] : nullptr;
}

engine::ImageView* SkillLayer::getSlotIcon(int group, int slot) const {
    return validGroup(group) && slot >= 0 && slot < SLOTS ? m_groups[group].icons[slot] : nullptr;
}

// The maximum level is tested before the stage, so a fully upgraded skill reports MAX_LEVEL even
// where its next unlock stage is not reached. Without a menu the stage test is skipped. This uses
// getUnlockGameStage, whereas the lock picture in applyLockAndTint goes by getBaseUnlockGameStage.
int SkillLayer::previewState(Skill* skill) const {
    if (!skill) return MainMenu::LOCKED;
    if (skill->getLevel() >= skill->getMaxLv()) return MainMenu::MAX_LEVEL;
    if (menu() && menu()->getEntryStage() < skill->getUnlockGameStage()) return MainMenu::LOCKED;
    return MainMenu::BUYABLE;
}

// ---- equipment ---------------------------------------------------------------------------------

int SkillLayer::getClickedSkill(int group, int slot) const {
    Hero* h = hero();
    if (!h || !validGroup(group) || slot < 0 || slot >= SLOTS) return -1;
    if (group >= static_cast<int>(h->m_equipedSkills.size())) return -1;
    const auto& slots = h->m_equipedSkills[static_cast<size_t>(group)];
    if (slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)]) return -1;
    return slots[static_cast<size_t>(slot)]->getSkillType();
}

// Finds the first filled slot other than `slot`. With slots holding nothing, 4 and 6, slot 1
// yields 6, while -1 excludes no slot and yields 4. Callers use -1 to ask for the group's first
// skill or whether the group is empty.
int SkillLayer::getNextSkill(int group, int slot) const {
    for (int s = 0; s < SLOTS; ++s)
        if (s != slot && getClickedSkill(group, s) != -1) return getClickedSkill(group, s);
    return -1;
}

// Goes by the select mark, not the hero, so each equip and unequip has to update that mark too.
bool SkillLayer::isEquipped(int type) const { return valid(type) && m_grid[type].select && m_grid[type].select->isVisible(); }

void SkillLayer::initSelectedSkill() {
    Player* player = Player::getInstance();
    Hero* h = hero();
    if (!h) return;
    // Emptied before the loop below, so that during these tutorial steps the first slot is drawn
    // without a skill.
    if (player->Stage() == TUTORIAL_STAGE && player->TutorialStep() <= TUTORIAL_LAST_STEP) h->unEquipSkill(0, 0);
    for (int g = 0; g < GROUPS; ++g)
        for (int s = 0; s < SLOTS; ++s) {
            const int type = getClickedSkill(g, s);
            if (!valid(type)) continue;
            createSkillSmallIconImageView(g, s, s_skillType2ImageMap.at(type));
            if (s == 0) createSkillPanelImageView(g, s_skillType2ImageMap.at(type));
            if (m_grid[type].select) m_grid[type].select->setVisible(true);
        }
    setAllSkillPanelPlus();
}

// Replaces the picture on the group's button. The old one is removed first, so a frame that cannot
// be created leaves the button without a picture instead of with an outdated one.
void SkillLayer::createSkillPanelImageView(int group, const std::string& frame) {
    if (!validGroup(group) || !m_groups[group].button) return;
    removeGroupPicture(group);
    engine::ImageView* picture = engine::ImageView::create(frame, engine::Widget::ImageSource::Frame);
    if (!picture) return;
    const engine::Size size = m_groups[group].button->getContentSize();
    picture->setPosition(size.width * 0.5f, size.height * 0.5f);
    picture->setScale(GROUP_PICTURE_SCALE);
    m_groups[group].button->addChild(picture, 1);
    m_groups[group].picture = picture;
}

void SkillLayer::createSkillSmallIconImageView(int group, int slot, const std::string& frame) {
    if (!validGroup(group) || slot < 0 || slot >= SLOTS || !m_groups[group].popup) return;
    removeSlotIcon(group, slot);
    engine::ImageView* icon = engine::ImageView::create(frame, engine::Widget::ImageSource::Frame);
    if (!icon) return;
    icon->setScale(SLOT_ICON_SCALE);
    m_groups[group].popup->addChild(icon, 1);
    // Must follow addChild: the position is computed from the parent's size.
    setSmallSkillIconPosition(slot, icon);
    m_groups[group].icons[slot] = icon;
}

// Slot 1 sits in the popup's centre, slot 0 one SLOT_STEP to the left and slot 2 one to the right.
// A node without a parent gets just the x offset from zero.
void SkillLayer::setSmallSkillIconPosition(int slot, engine::Node* icon) const {
    if (!icon || !icon->getParent()) {
        if (icon) icon->setPositionX((slot - 1) * SLOT_STEP);
        return;
    }
    const engine::Size popup = icon->getParent()->getContentSize();
    icon->setPosition(popup.width * 0.5f + (slot - 1) * SLOT_STEP, popup.height * 0.5f);
}

// The reference to the array entry makes the final assignment clear the entry itself, so no
// pointer to the removed icon remains. Indices are not checked here; callers have to do that.
void SkillLayer::removeSlotIcon(int group, int slot) {
    engine::ImageView*& icon = m_groups[group].icons[slot];
    if (icon) icon->removeFromParentAndCleanup(true);
    icon = nullptr;
}

void SkillLayer::removeGroupPicture(int group) {
    engine::ImageView*& picture = m_groups[group].picture;
    if (picture) picture->removeFromParentAndCleanup(true);
    picture = nullptr;
}

// Shows the skill of the first filled slot, or no picture for an empty group. It reads the hero's
// slots, so call it after equipping or unequipping.
void SkillLayer::refreshGroupPicture(int group) {
    removeGroupPicture(group);
    const int first = getNextSkill(group, -1);
    if (valid(first)) createSkillPanelImageView(group, s_skillType2ImageMap.at(first));
}

void SkillLayer::clearAllPanelSkill(int group) {
    if (!validGroup(group)) return;
    for (int s = 0; s < SLOTS; ++s) removeSlotIcon(group, s);
}

// Sets or clears the group's bit in the mask. A gap is an empty slot with a filled one behind it:
// (none, 4, none) and (4, none, 6) have one, (4, 6, none) does not. Filling the gap by hand clears
// the bit again.
void SkillLayer::checkIfNeedReArrangeSkill(int group) {
    if (!validGroup(group)) return;
    const bool s0 = getClickedSkill(group, 0) != -1;
    const bool s1 = getClickedSkill(group, 1) != -1;
    const bool s2 = getClickedSkill(group, 2) != -1;
    const bool gap = (!s0 && (s1 || s2)) || (!s1 && s2);
    if (gap)
        m_nRearrangeMask |= 1 << group;
    else
        m_nRearrangeMask &= ~(1 << group);
}

// Moves the skills of marked groups to the front in their old order, so (none, 4, 6) becomes (4,
// 6, none). Select marks need no update because the same skills stay equipped.
void SkillLayer::reArrangeSkillPanel() {
    Hero* h = hero();
    for (int g = 0; g < GROUPS && h; ++g) {
        if (!(m_nRearrangeMask & (1 << g))) continue;
        clearAllPanelSkill(g);
        std::vector<Skill*> skills;
        // The skills must be collected before the slots are emptied; afterwards getClickedSkill
        // would return -1 for them.
        for (int s = 0; s < SLOTS; ++s)
            if (valid(getClickedSkill(g, s))) skills.push_back(skillAt(getClickedSkill(g, s)));
        for (int s = 0; s < SLOTS; ++s) h->unEquipSkill(g, s);
        for (size_t s = 0; s < skills.size(); ++s) {
            h->equipSkill(g, static_cast<int>(s), skills[s]);
            createSkillSmallIconImageView(g, static_cast<int>(s), s_skillType2ImageMap.at(skills[s]->getSkillType()));
        }
        refreshGroupPicture(g);
    }
    m_nRearrangeMask = 0;
}

// ---- the group popups --------------------------------------------------------------------------

void SkillLayer::closeAllSkillPanel() {
    for (Group& group : m_groups)
        if (group.popup) group.popup->setVisible(false);
}

// Opens one popup after closing the rest, which keeps at most one open. Its slots start without a
// highlight; the caller follows with highlightSlot and setSmallButtonTouchable.
void SkillLayer::showSkillsOnPanel(int group) {
    closeAllSkillPanel();
    if (!validGroup(group)) return;
    if (m_groups[group].popup) m_groups[group].popup->setVisible(true);
    for (engine::Button* slot : m_groups[group].slots)
        if (slot) slot->setVisible(false);
}

void SkillLayer::setSmallButtonTouchable(int group) {
    for (int g = 0; g < GROUPS; ++g)
        for (engine::Button* slot : m_groups[g].slots)
            if (slot) slot->setTouchEnabled(g == group);
}

// No group has index -1, so the comparison turns touches off for every slot.
void SkillLayer::disableAllSmallPanelButtons() { setSmallButtonTouchable(-1); }

// The popup's visibility is the record of which group is open; there is no separate variable for
// it.
int SkillLayer::getShownSkillGroup() const {
    for (int g = 0; g < GROUPS; ++g)
        if (m_groups[g].popup && m_groups[g].popup->isVisible()) return g;
    return -1;
}

// A plus marks a group in which nothing is equipped.
void SkillLayer::setAllSkillPanelPlus() {
    for (int g = 0; g < GROUPS; ++g)
        if (m_groups[g].plus) m_groups[g].plus->setVisible(getNextSkill(g, -1) == -1);
}

std::pair<int, int> SkillLayer::getSelectedSmallButtonIndex(const engine::Ref* sender) const {
    for (int g = 0; g < GROUPS; ++g)
        for (int s = 0; s < SLOTS; ++s)
            if (m_groups[g].slots[s] && m_groups[g].slots[s] == sender) return {g, s};
    return {-1, -1};
}

void SkillLayer::moveSkillArrow2Postion(int group, int slot) {
    if (!validGroup(group) || !m_groups[group].arrow || !m_groups[group].popup) return;
    const float width = m_groups[group].popup->getContentSize().width;
    // The same formula as for the slot icons, so the arrow lines up with the chosen slot.
    m_groups[group].arrow->setPositionX(width * 0.5f + (slot - 1) * SLOT_STEP);
}

// The old slot is hidden before the indices are overwritten, which also works when it belongs to
// another group. The stored pair is where selectSkillCallBack equips next.
void SkillLayer::highlightSlot(int group, int slot) {
    if (engine::Button* old = getSlotButton(m_nHighlightGroup, m_nHighlightSlot)) old->setVisible(false);
    m_nHighlightGroup = group;
    m_nHighlightSlot = slot;
    if (engine::Button* shown = getSlotButton(group, slot)) shown->setVisible(true);
    moveSkillArrow2Postion(group, slot);
}

void SkillLayer::moveToNextSkill(int slot, int group) {
    if (engine::Button* old = getSlotButton(m_nHighlightGroup, m_nHighlightSlot)) old->setVisible(false);
    // With three slots, 0 leads to 1 and 1 to 2, while 2 wraps to 0 and is set back to 2 below.
    int next = (slot + 1) % SLOTS;
    // Filling the last slot keeps the highlight there: the next skill replaces it.
    if (next == 0) next = SLOTS - 1;
    highlightSlot(group, next);
}

// Opens the group that holds the skill and highlights its slot. If the skill is in no slot, the
// popups stay as they are.
void SkillLayer::showSelectedSkillOnPanel(int type) {
    for (int g = 0; g < GROUPS; ++g)
        for (int s = 0; s < SLOTS; ++s) {
            if (getClickedSkill(g, s) != type) continue;
            closeAllSkillPanel();
            if (m_groups[g].popup) m_groups[g].popup->setVisible(true);
            for (Group& group : m_groups)
                for (engine::Button* button : group.slots)
                    if (button) button->setVisible(false);
            setSmallButtonTouchable(g);
            highlightSlot(g, s);
            return;
        }
}

// ---- levels, locks and texts --------------------------------------------------------------------

void SkillLayer::applyLockAndTint(int type) {
    Skill* skill = skillAt(type);
    GridEntry& entry = m_grid[type];
    if (!skill || !entry.icon) return;
    const int entryStage = menu() ? menu()->getEntryStage() : Player::getInstance()->Stage();
    if (entryStage < skill->getBaseUnlockGameStage()) {
        entry.icon->setColor(DARK);
        if (entry.lock) {
            entry.lock->setVisible(true);
            entry.lock->setOpacity(255);
        }
        return;
    }
    if (entry.lock) entry.lock->setVisible(false);
    entry.icon->setColor(skill->getLevel() == 0 ? DIMMED : WHITE);
}

// Shows the level including the weapon's bonus, in green when there is one. Level 8 with a bonus
// of 2 reads 10 and takes the two-digit back. A level 0 skill with a bonus shows its number too,
// though applyLockAndTint still dims the icon by the plain level.
void SkillLayer::setSkillLv(engine::Node*) {
    Hero* h = hero();
    auto* gun = h ? dynamic_cast<WeaponInterface*>(h->m_ptrWeapon) : nullptr;
    for (int t = 0; t < SKILL_COUNT; ++t) {
        Skill* skill = skillAt(t);
        GridEntry& entry = m_grid[t];
        if (!skill) continue;
        const int bonus = gun ? skill->applyWeaponAdditionalSkill(gun) : 0;
        const int level = skill->getLevel() + bonus;
        const bool shown = level > 0;
        if (entry.level) {
            entry.level->setVisible(shown);
            entry.level->setCharOffset(LEVEL_CHAR_OFFSET);
            entry.level->setStringValue(std::to_string(level));
            entry.level->setColor(bonus < 1 ? WHITE : GREEN);
        }
        if (entry.oneDigit) entry.oneDigit->setVisible(shown && level < 10);
        if (entry.twoDigits) entry.twoDigits->setVisible(shown && level >= 10);
        applyLockAndTint(t);
    }
}

void SkillLayer::updateSkillInfo(int type) {
    Skill* skill = skillAt(type);
    if (!skill || !menu()) return;
    if (engine::Text* intro = previewText("Label_SkillDescrip2"))
        setTextInArea(intro, MainMenu::getString("label_skill_intro_" + std::to_string(type)), m_introFit);
    if (engine::Text* damage = previewText("Label_SkillDamage"))
        damage->setText(MainMenu::getString("label_skill_current") + std::to_string(skill->getCurrentEffect()));
    if (engine::Text* next = previewText("Label_SkillNextDamage")) {
        const int effect = skill->getNextEffect();
        next->setText(MainMenu::getString("label_skill_next") + std::to_string(effect));
        // Starts from the stored home position each time, so the shift does not add up and
        // disappears again for smaller effects: 12000 is shifted by 8, 9500 is not.
        const engine::Vec2 home = menu()->getSkillNextDamagePosition();
        next->setPosition(effect >= WIDE_EFFECT ? home + engine::Vec2{WIDE_EFFECT_SHIFT, 0.f} : home);
    }
    if (engine::Text* mana = previewText("Label_SkillManaCost"))
        mana->setText(MainMenu::getString("label_skill_manacost") + std::to_string(skill->getCost()));
    if (engine::Text* coolDown = previewText("Label_SkillCD"))
        coolDown->setText(MainMenu::getString("label_skill_cd") +
                          (type > LAST_BUFF ? coolDownText(skill->getCoolDown()) : std::string(BUFF_COOL_DOWN)));
}

void SkillLayer::resetAllSkillButtonsRender() {
    for (GridEntry& entry : m_grid) Util::setPressButtonRender(entry.button, Util::RESET);
}

// Makes a skill the selected one and brings the button, the preview state, the price, the texts
// and the hero's demonstration in line with it. An invalid type changes nothing.
void SkillLayer::updateClickedSkill(int type, bool scroll) {
    Skill* skill = skillAt(type);
    if (!valid(type) || !skill) return;
    m_nSelectedSkill = type;
    // Resetting every button before setting one keeps a single button pressed, which selectedSkill
    // relies on.
    resetAllSkillButtonsRender();
    Util::setPressButtonRender(m_grid[type].button, Util::SET);
    if (MainMenu* m = menu()) {
        m->setPreViewBuyOrDisable(static_cast<MainMenu::PreViewBuyOrDisable>(previewState(skill)), skill);
        if (engine::TextAtlas* cost = m->getSkillCostLabel()) {
            cost->setCharOffset(COST_CHAR_OFFSET);
            cost->setStringValue(std::to_string(skill->getPrice()));
        }
        updateSkillInfo(type);
        HeroArmatureUtil::showHeroSkill(type, m->getPreviewPanel(), m->widget("Label_SkillDescrip2"));
    }
    if (scroll) move2SkillPostionInSkillTab(type);
}

// Goes by the pressed look of the grid buttons, not by m_nSelectedSkill; null when none is
// pressed.
Skill* SkillLayer::selectedSkill() {
    for (int t = 0; t < SKILL_COUNT; ++t)
        if (isPressLatched(m_grid[t].button)) return skillAt(t);
    return nullptr;
}

void SkillLayer::onSkillUpgraded(Skill* skill) {
    if (!skill || !valid(skill->getSkillType())) return;
    const int type = skill->getSkillType();
    GridEntry& entry = m_grid[type];
    const int level = skill->getLevel();
    if (entry.level) {
        entry.level->setVisible(true);
        entry.level->setStringValue(std::to_string(level));
    }
    if (level == 1 && entry.icon) entry.icon->setColor(WHITE);
    if (entry.oneDigit) entry.oneDigit->setVisible(level <= 9);
    if (entry.twoDigits) entry.twoDigits->setVisible(level > 9);
    // Has to follow the lines above, which use the plain level: this pass adds the weapon's bonus
    // and picks the number back again. Level 9 with a bonus of 1 ends as 10 on the two-digit back.
    setSkillLv(nullptr);
    updateSkillInfo(type);
}

// ---- touches ------------------------------------------------------------------------------------

void SkillLayer::selectSkillCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    const int type = typeOfButton(sender);
    if (!valid(type)) return;
    // The selected skill must keep its pressed look when a touch on its button is cancelled.
    if (event == engine::Widget::TOUCH_CANCELLED && type == m_nSelectedSkill)
        Util::setPressButtonRender(m_grid[type].button, Util::SET);
    if (event != engine::Widget::TOUCH_ENDED) return;
    MainMenu* m = menu();
    if (m) m->m_bSkillTouched = true;
    // No scrolling here, since the tapped button is already in view.
    updateClickedSkill(type, false);
    if (m_grid[type].newMark) m_grid[type].newMark->setVisible(false);
    Skill* skill = skillAt(type);
    const int entryStage = m ? m->getEntryStage() : Player::getInstance()->Stage();
    if (entryStage < skill->getBaseUnlockGameStage()) {
        playSound(SOUND_DISABLED);
        return;
    }
    if (getShownSkillGroup() == -1) {
        playSound(SOUND_SELECTED);
        return;
    }
    // An equipped skill is not put into a second slot; the tap leads to the slot that holds it.
    if (isEquipped(type)) {
        showSelectedSkillOnPanel(type);
        playSound(SOUND_SELECTED);
        return;
    }
    if (engine::Button* slot = getSlotButton(m_nHighlightGroup, m_nHighlightSlot)) slot->setVisible(true);
    Hero* h = hero();
    const int g = m_nHighlightGroup;
    const int s = m_nHighlightSlot;
    if (skill->getLevel() == 0 || !h || !validGroup(g) || s < 0 || s >= SLOTS) {
        playSound(SOUND_SELECTED);
        return;
    }
    // Read before the hero's slot changes, because the replaced skill's type is needed to take
    // away its select mark.
    const int old = getClickedSkill(g, s);
    removeSlotIcon(g, s);
    createSkillSmallIconImageView(g, s, s_skillType2ImageMap.at(type));
    if (old != -1) {
        h->unEquipSkill(g, s);
        if (m_grid[old].select) m_grid[old].select->setVisible(false);
    }
    h->equipSkill(g, s, skill);
    // The highlight moves on, so several skills can be equipped by tapping one after another.
    moveToNextSkill(s, g);
    if (m_grid[type].select) m_grid[type].select->setVisible(true);
    // Slot 0 supplies the group's picture directly. For a later slot the picture is worked out
    // again, as slot 0 may be empty and this skill the group's first.
    if (s == 0)
        createSkillPanelImageView(g, s_skillType2ImageMap.at(type));
    else
        refreshGroupPicture(g);
    checkIfNeedReArrangeSkill(g);
    playSound(SOUND_SKILL_SELECTED);
}

// Toggles the popup of the tapped group. Opening it highlights slot 0 and selects the group's
// first skill; an empty group leaves the selection alone.
void SkillLayer::skillPanelClickCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    MainMenu* m = menu();
    if (event != engine::Widget::TOUCH_ENDED) {
        if (m) m->m_bSkillGroupTouched = false;
        return;
    }
    // Set before skillTabCallBack is called below. While it is true, enterSkillTab does not scroll
    // to a new skill or clear its notice.
    if (m) m->m_bSkillGroupTouched = true;
    // Recomputed before the opened group's own plus is hidden, so a group left empty gets its plus
    // back when its popup closes.
    setAllSkillPanelPlus();
    int g = -1;
    for (int i = 0; i < GROUPS; ++i)
        if (m_groups[i].button && m_groups[i].button == sender) g = i;
    if (g < 0) return;
    if (getShownSkillGroup() == g) {
        if (m_groups[g].popup) m_groups[g].popup->setVisible(false);
        for (engine::Button* slot : m_groups[g].slots)
            if (slot) slot->setTouchEnabled(false);
    } else {
        if (m_groups[g].plus) m_groups[g].plus->setVisible(false);
        showSkillsOnPanel(g);
        highlightSlot(g, 0);
        setSmallButtonTouchable(g);
        const int first = getClickedSkill(g, 0) != -1 ? getClickedSkill(g, 0) : getNextSkill(g, 0);
        if (valid(first)) m_nSelectedSkill = first;
        if (m) m->skillTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
    }
    playSound(SOUND_BUTTON);
}

// Highlights the tapped slot and, if it holds a skill, unequips it. The slot stays empty and
// highlighted, so the next skill tapped goes there; closing the gap waits until the tab is left.
void SkillLayer::skillSmallButtonOnPanelTouchCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    const auto [g, s] = getSelectedSmallButtonIndex(sender);
    if (g < 0) return;
    highlightSlot(g, s);
    const int held = getClickedSkill(g, s);
    if (held != -1) {
        if (m_grid[held].select) m_grid[held].select->setVisible(false);
        removeSlotIcon(g, s);
        if (Hero* h = hero()) h->unEquipSkill(g, s);
        // After the unequip, since the new picture is chosen from what the hero still holds.
        refreshGroupPicture(g);
        checkIfNeedReArrangeSkill(g);
    }
    playSound(SOUND_BUTTON);
}

// ---- entering, leaving, scrolling ----------------------------------------------------------------

void SkillLayer::enterSkillTab() {
    MainMenu* m = menu();
    if (!m || !m_ptrRoot) return;
    m->hideJewelConfirmLayer();
    if (engine::Widget* crystal = m->getPreviewDiamondIcon()) crystal->setVisible(false);
    fitPanelBesidePreview();
    for (GridEntry& entry : m_grid)
        if (entry.newMark) entry.newMark->setVisible(false);
    engine::Widget* skillNew = m->widget("SkillNew");
    // Read before showNewView hides the notice further down; both the grid mark and the scroll
    // depend on it.
    const bool newSkill = skillNew && skillNew->isVisible();
    const int newId = Player::getInstance()->SkillNewID();
    if (newSkill && valid(newId) && m_grid[newId].newMark) m_grid[newId].newMark->setVisible(true);
    placeAtWorld(m->getGridBackdrop(), worldAnchor(m_grid[BACKDROP_SKILL].button));
    m->restartScanLine();
    updateClickedSkill(m_nSelectedSkill, true);
    if (engine::Widget* preview = m->getPreviewPanel()) preview->setLocalZOrder(PREVIEW_PANEL_Z);
    m->showPreviewLabelGroup(true);
    // Runs after updateClickedSkill has scrolled to the selected skill, so the new skill's
    // position wins. The notice and the stored id are then cleared, which makes this happen once
    // per new skill.
    if (newSkill && !m->m_bSkillGroupTouched) {
        if (valid(newId)) move2SkillPostionInSkillTab(newId);
        m->showNewView(skillNew, false);
        Player::getInstance()->updateSkillNew(false);
        Player::getInstance()->updateSkillNewID(Player::NO_NEW_ID);
    }
    setShownAndTouchable(m->getFreeCoinButton(), false);
    if (engine::ScrollPanel* panel = m->getDragPanel()) panel->setTouchEnabled(true);
    if (!Player::getInstance()->HasNotPaidYet())
        for (int t = 0; t < SKILL_COUNT; ++t) applyLockAndTint(t);
}

engine::Node* SkillLayer::getHeroAnchor() {
    MainMenu* m = menu();
    return m ? m->getPreviewPanel() : nullptr;
}

engine::Node* SkillLayer::getBackdropAnchor() { return m_grid[BACKDROP_SKILL].button; }

// Scrolls so that the button's left edge stands SCROLL_MARGIN inside the view. If x is 200 and the
// panel can move 500, it scrolls to 200; if x is 320 and it can move just 250, it goes to the end
// at 250.
void SkillLayer::move2SkillPostionInSkillTab(int type) {
    MainMenu* m = menu();
    engine::ScrollPanel* panel = m ? m->getDragPanel() : nullptr;
    engine::Button* button = getSkillButton(type);
    if (!panel || !button || !m_ptrRoot) return;
    const int max = static_cast<int>(panel->getInnerContainerSize().width - panel->getContentSize().width);
    const float buttonWidth = button->getContentSize().width * m_ptrRoot->getScaleX();
    const int x = static_cast<int>(positionInPanel(button).x - buttonWidth * 0.5f - SCROLL_MARGIN);
    int scroll = 0;
    if (max > x)
        scroll = x;
    else if (x > SCROLL_TO_END_FROM)
        scroll = max;
    scrollPanelTo(scroll);
}

// Checks the groups afresh and closes their gaps, so the hero leaves this tab with the filled
// slots in front.
void SkillLayer::onTabLeft() {
    for (int g = 0; g < GROUPS; ++g) checkIfNeedReArrangeSkill(g);
    reArrangeSkillPanel();
}

void SkillLayer::onTabReselected() {
    if (valid(m_nSelectedSkill)) updateClickedSkill(m_nSelectedSkill, true);
}

// Puts the group row back to its resting state: no popup, a plus on empty groups and no touchable
// slots.
void SkillLayer::onOtherTabChosen() {
    closeAllSkillPanel();
    setAllSkillPanelPlus();
    disableAllSmallPanelButtons();
}

void SkillLayer::fillTexts() {
    MainMenu* m = menu();
    if (!m) return;
    for (int t = 0; t < SKILL_COUNT; ++t) {
        m->updateLevelNameLabel(m_grid[t].name, NAME_KEY[t], 0);
        // Follows the label update because the fit depends on the new text's width.
        if (m_grid[t].button) fitNameLabel(m_grid[t].name, m_grid[t].button->getContentSize().width - NAME_MARGIN);
    }
}

void SkillLayer::setTabButtonsTouchable(bool touchable) {
    for (Group& group : m_groups)
        if (group.button) group.button->setTouchEnabled(touchable);
    // The first three skills (the buffs) are the ones the stage-2 tutorial keeps closed.
    for (int t = 0; t <= LAST_BUFF; ++t)
        if (m_grid[t].button) m_grid[t].button->setTouchEnabled(touchable);
}
