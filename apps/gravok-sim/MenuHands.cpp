/*
 * Carries out one wish on the main menu by touching its widgets, one frame at a time. Starting a
 * wish notes the level and crystals beforehand and turns the wish into a list of steps; each frame
 * then either waits, skips a step, drags a panel or taps. When the steps run out, the hands
 * compare the player's state with what was noted, and plan the same steps again if the menu went
 * to the shop and the balance rose. Calls must come once per frame, since all waiting is counted
 * in calls.
 */
#include "MenuHands.h"

#include "WholeGameRun.h"
#include "backends/headless/HeadlessPlatform.h"
#include "battle/Hero.h"
#include "catalogue/HeroProperty.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Widget.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <cmath>

namespace gravok::sim {

namespace {

// The same finger id has to be used for touch down, move and up, so that they form one drag.
constexpr int HANDS_FINGER = 9;
// A drag: the finger goes down, travels for MOVE frames, rests for REST frames (so the panel
// keeps no speed to glide on) and comes up.
constexpr int DRAG_MOVE_FRAMES = 8;
constexpr int DRAG_REST_FRAMES = 3;
constexpr int MAX_DRAGS = 8;
// After the last tap: how long the hands look for the result, and wait for a pack's answer.
constexpr int RESULT_FRAMES = 30;
constexpr int PACK_FRAMES = 60 * 4;
constexpr int MAX_RETRIES = 2;

// The grid buttons of the skill tab, by Skill::SkillType.
constexpr const char* SKILL_BUTTONS[Skill::LEVELLED_COUNT] = {
    "Button_SkillStrength", "Button_SkillLife", "Button_SkillMana", "Button_SkillGL",
    "Button_SkillBD",       "Button_SkillYZD",  "Button_SkillPH",   "Button_SkillBBQ",
    "Button_SkillHD",       "Button_SkillFT",   "Button_SkillJG",   "Button_SkillPT"};
// The hero tab's buttons, by HeroProperty::HeroPropertyType.
constexpr const char* PROPERTY_BUTTONS[HeroProperty::TYPE_COUNT] = {"Button_Strength", "Button_Agility",
                                                                   "Button_Life", "Button_Intel"};
constexpr const char* PREVIEW_BUTTON = "Button_BuyOrEquip";

MainMenu* menu() {
    return MainMenu::s_ptrMainMenu;
}

engine::Widget* sceneWidget(const std::string& name) {
    return engine::findWidget(engine::Director::getInstance().getRunningScene(), name);
}

// A widget counts as shown only if it and all its ancestors are visible, because hiding a parent
// leaves the child's own flag set. A name that is not found gives false.
bool shown(const std::string& name) {
    engine::Widget* widget = sceneWidget(name);
    for (engine::Node* node = widget; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return widget != nullptr;
}

bool onTab(MainMenu::Tab tab) {
    return menu() && menu()->getCurrentTab() == tab;
}

// Reads the caption of the preview button, which tells whether a press would buy, upgrade or
// equip. False while the button is hidden, so that a stale caption is not acted on.
bool captionIs(std::initializer_list<MainMenu::ButtonLabel> captions) {
    if (!menu() || !shown(PREVIEW_BUTTON)) return false;
    const int caption = menu()->getPreViewButtonLabel();
    return std::any_of(captions.begin(), captions.end(), [&](MainMenu::ButtonLabel c) { return c == caption; });
}

// The middle is taken in the node's own coordinates and then converted, so the parents' positions
// and scales are included.
engine::Vec2 middle(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2.f, size.height / 2.f});
}

bool inside(const engine::Node* node, const engine::Node* ancestor) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

// An index outside the player's list gives null, which callers have to check.
Skill* skillOf(int type) {
    const auto& skills = Player::getInstance()->m_vSkills;
    return type >= 0 && type < static_cast<int>(skills.size()) ? skills[static_cast<size_t>(type)] : nullptr;
}

Weapon* gunOf(int index) {
    const auto& guns = Player::getInstance()->m_vWeapons;
    return index >= 0 && index < static_cast<int>(guns.size()) ? guns[static_cast<size_t>(index)] : nullptr;
}

int levelOf(const Wish& wish) {
    Player* player = Player::getInstance();
    if (wish.kind == Wish::Kind::Property) {
        // Must stay in the same order as PROPERTY_BUTTONS: the same wish item picks the button to
        // tap here and the level to watch, so item 1 taps Button_Agility and watches m_critical.
        const HeroProperty* properties[HeroProperty::TYPE_COUNT] = {&player->m_strength, &player->m_critical,
                                                                   &player->m_hp, &player->m_mp};
        return wish.item >= 0 && wish.item < HeroProperty::TYPE_COUNT ? properties[wish.item]->getLevel() : 0;
    }
    const Skill* skill = skillOf(wish.item);
    return skill ? skill->getLevel() : 0;
}

} // namespace

// The count since the last tap is not reset, so a wish that follows another at once still keeps
// the pause between taps.
void MenuHands::start(const Wish& wish) {
    m_wish = wish;
    m_state = State::Busy;
    m_frames = 0;
    m_retries = 0;
    m_askedForPack = false;
    m_failure.clear();
    m_levelBefore = levelOf(wish);
    m_crystalsAtStart = Player::getInstance()->Crystal();
    plan();
}

// Builds the steps for the current wish, also when they are played again after a pack. The item
// indexes the button tables directly, so it must be within them. The conditions are called frames
// later, when their step comes up, so they capture by value whatever local they use.
void MenuHands::plan() {
    m_steps.clear();
    m_next = 0;
    m_afterLastTap = -1;
    m_drags = 0;
    const auto always = [] { return true; };
    const auto tab = [&](const char* button, MainMenu::Tab which) {
        m_steps.push_back({button, [which] { return !onTab(which); }, always});
    };
    // Widget names count from 1 and wish items from 0: item 2 is ButtonGun3.
    const std::string gunButton = "ButtonGun" + std::to_string(m_wish.item + 1);
    switch (m_wish.kind) {
    case Wish::Kind::Property:
        tab("HeroButton", MainMenu::TAB_HERO);
        m_steps.push_back({PROPERTY_BUTTONS[m_wish.item], always, always});
        m_steps.push_back({"BuyButton", always, [] { return shown("BuyButton"); }});
        break;
    case Wish::Kind::Skill:
        tab("SkillButton", MainMenu::TAB_SKILL);
        m_steps.push_back({SKILL_BUTTONS[m_wish.item], always, always});
        m_steps.push_back(
            {PREVIEW_BUTTON, always, [] { return captionIs({MainMenu::BUY, MainMenu::UPGRADE}); }});
        break;
    case Wish::Kind::Gun:
    case Wish::Kind::EquipGun: {
        const bool buy = m_wish.kind == Wish::Kind::Gun;
        tab("GunButton", MainMenu::TAB_GUN);
        m_steps.push_back({gunButton, always, always});
        // Waiting for the exact caption keeps a wish to equip from pressing the button while it
        // would buy, and the other way round.
        m_steps.push_back({PREVIEW_BUTTON, always, [buy] { return captionIs({buy ? MainMenu::BUY : MainMenu::EQUIP}); }});
        break;
    }
    case Wish::Kind::EquipSkill:
        tab("SkillButton", MainMenu::TAB_SKILL);
        // Every group closed first, so that opening the wished one puts the mark on its first slot.
        for (int g = 1; g <= Hero::SKILL_GROUPS; ++g) {
            const std::string popup = "SkillGroup" + std::to_string(g);
            m_steps.push_back({"skill" + std::to_string(g), [popup] { return shown(popup); }, always});
        }
        // Group 1 with slot 2 taps "skill2", then "Skill2_3", then the skill's button.
        m_steps.push_back({"skill" + std::to_string(m_wish.group + 1), always, always});
        // The group opens with its first slot marked; an empty slot touched takes the mark.
        if (m_wish.slot > 0)
            m_steps.push_back({"Skill" + std::to_string(m_wish.group + 1) + "_" + std::to_string(m_wish.slot + 1),
                               always, always});
        m_steps.push_back({SKILL_BUTTONS[m_wish.item], always, always});
        break;
    case Wish::Kind::ClaimAchievement:
        // The tab selects the last claimable row when it is entered: leave it and come back.
        m_steps.push_back({"HeroButton", [] { return onTab(MainMenu::TAB_ACHIEVEMENT); }, always});
        m_steps.push_back({"AchieveButton", always, always});
        m_steps.push_back({"AchievementButton", always, [] { return shown("AchievementButton"); }});
        break;
    }
}

// Judges by the player's data, not by what the menu shows. Levels and crystals are compared with
// the values noted at the start, guns and slots with the wished item itself.
bool MenuHands::achieved() const {
    Player* player = Player::getInstance();
    const Hero* hero = player->m_ptrHero;
    switch (m_wish.kind) {
    case Wish::Kind::Property:
    case Wish::Kind::Skill:
        return levelOf(m_wish) > m_levelBefore;
    case Wish::Kind::Gun: {
        const Weapon* gun = gunOf(m_wish.item);
        return gun && gun->isUnlocked();
    }
    case Wish::Kind::EquipGun:
        return hero && hero->m_ptrWeapon == gunOf(m_wish.item);
    case Wish::Kind::ClaimAchievement:
        return player->Crystal() > m_crystalsAtStart;
    case Wish::Kind::EquipSkill: {
        const size_t g = static_cast<size_t>(m_wish.group), slot = static_cast<size_t>(m_wish.slot);
        return hero && g < hero->m_equipedSkills.size() && slot < hero->m_equipedSkills[g].size() &&
               hero->m_equipedSkills[g][slot] == skillOf(m_wish.item);
    }
    }
    return false;
}

// The object goes back to Idle while the caller gets Done or Failed, which is how the result is
// reported just once.
MenuHands::State MenuHands::finish(State state, const std::string& failure) {
    m_state = State::Idle;
    m_failure = failure;
    return state;
}

bool MenuHands::bringIntoView(app::WholeGameRun& run, engine::Widget* widget) {
    engine::HeadlessPlatform& platform = run.platform();
    if (m_dragging) {
        // The finger went down in an earlier frame. Frames 1 to 8 move it in equal parts (frame 4
        // is halfway), 9 to 11 hold it at the end point, and frame 12 lifts it.
        ++m_dragFrame;
        const float t = std::min(1.f, static_cast<float>(m_dragFrame) / DRAG_MOVE_FRAMES);
        const engine::Vec2 at = m_dragFrom + (m_dragTo - m_dragFrom) * t;
        if (m_dragFrame <= DRAG_MOVE_FRAMES + DRAG_REST_FRAMES) {
            platform.touchMove(at, HANDS_FINGER);
        } else {
            platform.touchUp(at, HANDS_FINGER);
            m_dragging = false;
        }
        return true;
    }
    engine::ScrollPanel* panel = menu() ? menu()->getDragPanel() : nullptr;
    if (!panel || !inside(widget, panel)) return false;
    // While the panel glides the widget's position keeps changing, so nothing is measured until it
    // stops.
    if (panel->isScrolling()) return true;
    const engine::Vec2 target = middle(widget);
    if (panel->hitTest(target)) return false;
    if (++m_drags > MAX_DRAGS) return false; // the tap then tells the story of what is in the way
    const engine::Vec2 centre = middle(panel);
    const engine::Size size = panel->getContentSize();
    engine::Vec2 delta = centre - target;
    if (panel->getDirection() == engine::ScrollPanel::Direction::Horizontal) delta.y = 0.f;
    if (panel->getDirection() == engine::ScrollPanel::Direction::Vertical) delta.x = 0.f;
    // At most most of the panel in one stroke, so the finger stays on it.
    const float reachX = size.width * panel->getScaleX() * 0.4f, reachY = size.height * panel->getScaleY() * 0.4f;
    delta.x = std::clamp(delta.x, -reachX, reachX);
    delta.y = std::clamp(delta.y, -reachY, reachY);
    // The stroke is centred on the panel and twice delta long. With a panel 500 wide at scale 1
    // and the widget 400 right of the centre, delta.x is -400, clamped to -200: the finger goes
    // from 200 right of the centre to 200 left of it. If that is not enough, a later frame starts
    // another drag.
    m_dragFrom = centre - delta;
    m_dragTo = centre + delta;
    m_dragFrame = 0;
    m_dragging = true;
    platform.touchDown(m_dragFrom, HANDS_FINGER);
    return true;
}

// Does at most one thing per call. Every condition that is not met yet returns Busy and is tried
// again in the next frame, so a step moves on only when it is skipped or its tap succeeds.
MenuHands::State MenuHands::frame(app::WholeGameRun& run) {
    if (m_state != State::Busy) return m_state;
    ++m_frames;
    ++m_sinceTap;
    // Counted before anything else, so a missing menu, an open dialog or a repeated plan also uses
    // up the patience. A finger still down is lifted first, so that no touch outlives the wish.
    if (m_frames > PATIENCE_FRAMES) {
        if (m_dragging) run.platform().touchUp(m_dragTo, HANDS_FINGER);
        m_dragging = false;
        return finish(State::Failed, "no result after " + std::to_string(PATIENCE_FRAMES / 60) + " s");
    }
    MainMenu* m = menu();
    if (!m) return State::Busy;
    if (m_next >= m_steps.size()) {
        // Every tap is done: look whether it happened, or whether the menu went for a pack.
        ++m_afterLastTap;
        if (achieved()) return finish(State::Done);
        const Player* player = Player::getInstance();
        // The balance is compared with the one noted just before the last tap, so a rise means
        // that something was credited after it.
        const bool paid = player->Coin() > m_coinsAtTap || player->Crystal() > m_crystalsAtTap;
        if (m->getCurrentTab() == MainMenu::TAB_SHOP && m_wish.isPurchase()) {
            m_askedForPack = true;
            if (paid && m_retries < MAX_RETRIES) {
                ++m_retries;
                // The shop tab is open now, so the new plan's first step finds its tab closed and
                // opens it again before selecting the item and pressing buy.
                plan();
                return State::Busy;
            }
            if (m_afterLastTap < PACK_FRAMES) return State::Busy;
            return finish(State::Failed, "the shop's pack was not paid");
        }
        if (m_afterLastTap < RESULT_FRAMES) return State::Busy;
        return finish(State::Failed, "the menu did not do it");
    }
    // A dialog over the menu (the visitor answers it) or a moment's look between two taps.
    if (m->isDialogOpen() || !m->areButtonsEnabled()) return State::Busy;
    Step& step = m_steps[m_next];
    // Asked when the step's turn comes, because earlier taps may have changed the answer. A
    // skipped step costs one frame and no pause.
    if (!step.needed()) {
        ++m_next;
        return State::Busy;
    }
    if (m_sinceTap < THINK_FRAMES) return State::Busy;
    engine::Widget* widget = sceneWidget(step.widget);
    if (!widget || !step.ready()) return State::Busy;
    // Comes after the ready check and before the tap: true means the panel is still being moved
    // and the widget is not yet in place.
    if (bringIntoView(run, widget)) return State::Busy;
    const Player* player = Player::getInstance();
    // Noted before every tap, so after the final one they hold the balance from just before the
    // buy button was pressed.
    m_coinsAtTap = player->Coin();
    m_crystalsAtTap = player->Crystal();
    if (!run.tap(widget, step.widget)) return State::Busy;
    m_sinceTap = 0;
    // The limit on drags applies to each tap anew.
    m_drags = 0;
    ++m_next;
    return State::Busy;
}

} // namespace gravok::sim
