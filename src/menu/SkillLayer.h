// SkillLayer: the menu's skill tab: the twelve skills with levels and locks, and the hero's three skill groups of three slots.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>

#include "menu/TabLayer.h"

class Skill;

namespace engine {
class Button;
class ImageView;
class TextAtlas;
class TextBMFont;
} // namespace engine

// Skills are addressed by Skill::SkillType (0..11), their place in the profile's list and in the
// grid. Opening a group shows its popup with three slots; the highlighted slot takes the next
// learned skill touched in the grid. The hero's equipment changes at once; gaps left by emptied
// slots are closed when the tab is left.
class SkillLayer : public TabLayer {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/SkillTab/SkillTab_1.ExportJson";
    static constexpr int SKILL_COUNT = 12;
    static constexpr int GROUPS = 3;
    static constexpr int SLOTS = 3;
    static constexpr int PREVIEW_PANEL_Z = 19881202;
    // The grid backdrop stands under this skill's button while the tab is open.
    static constexpr int BACKDROP_SKILL = 6;
    static constexpr float LEVEL_CHAR_OFFSET = -2.f;
    static constexpr float COST_CHAR_OFFSET = -4.f;
    static constexpr float GROUP_PICTURE_SCALE = 1.3f;
    static constexpr float SLOT_ICON_SCALE = 0.9f;
    static constexpr float SLOT_STEP = 88.f;
    static constexpr float ARROW_BOB = 13.f;
    static constexpr float ARROW_BOB_SECONDS = 0.4f;
    // The stage-2 tutorial fills the first slot itself up to this step.
    static constexpr int TUTORIAL_STAGE = 2;
    static constexpr int TUTORIAL_LAST_STEP = 19;

    // The text-table keys of the skills' names, by type.
    static constexpr const char* NAME_KEY[SKILL_COUNT] = {
        "label_str_buff", "label_life_buff", "label_mana_buff", "label_gatling",  "label_ice",   "label_atom",
        "label_flame",    "label_bbq",       "label_blackhole", "label_anti_tank", "label_lazer", "label_cannon"};
    // The small icon of each skill, by type.
    static const std::map<int, std::string> s_skillType2ImageMap;

    static SkillLayer* create(engine::Node* widgetLayer);

    void enterSkillTab();
    void enterTab() override { enterSkillTab(); }
    void layoutForScreen(bool current) override {
        if (current) fitPanelBesidePreview();
    }
    engine::Node* getHeroAnchor() override;
    engine::Node* getBackdropAnchor() override;
    void onTabLeft() override;
    void onTabReselected() override;
    void onOtherTabChosen() override;
    void setTabButtonsTouchable(bool touchable) override;
    Skill* selectedSkill() override;
    void onSkillUpgraded(Skill* skill) override;
    void onEquipmentChanged() override { setSkillLv(nullptr); }
    // The twelve names under the grid's buttons.
    void fillTexts() override;

    void selectSkillCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void skillPanelClickCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void skillSmallButtonOnPanelTouchCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    void updateClickedSkill(int type, bool scroll);
    void updateSkillInfo(int type);
    // Levels (the bought level plus the equipped gun's bonus), level backgrounds, locks and
    // tints of all twelve skills. The widget layer is only passed while the tab is built.
    void setSkillLv(engine::Node* widgetLayer);

    void closeAllSkillPanel();
    void showSkillsOnPanel(int group);
    void setSmallButtonTouchable(int group);
    void disableAllSmallPanelButtons();
    int getShownSkillGroup() const;
    void setAllSkillPanelPlus();
    std::pair<int, int> getSelectedSmallButtonIndex(const engine::Ref* sender) const;
    int getClickedSkill(int group, int slot) const;
    int getNextSkill(int group, int slot) const;
    void moveSkillArrow2Postion(int group, int slot);
    void moveToNextSkill(int slot, int group);
    void showSelectedSkillOnPanel(int type);
    void createSkillPanelImageView(int group, const std::string& frame);
    void createSkillSmallIconImageView(int group, int slot, const std::string& frame);
    void setSmallSkillIconPosition(int slot, engine::Node* icon) const;
    void clearAllPanelSkill(int group);
    void checkIfNeedReArrangeSkill(int group);
    void reArrangeSkillPanel();
    void move2SkillPostionInSkillTab(int type);
    void resetAllSkillButtonsRender();

    int getSelectedSkill() const { return m_nSelectedSkill; }
    int getRearrangeMask() const { return m_nRearrangeMask; }
    // The highlighted slot (the next assignment's target): group and slot, -1 when none.
    std::pair<int, int> getHighlightedSlot() const { return {m_nHighlightGroup, m_nHighlightSlot}; }
    engine::Button* getSkillButton(int type) const { return valid(type) ? m_grid[type].button : nullptr; }
    engine::Button* getGroupButton(int group) const { return validGroup(group) ? m_groups[group].button : nullptr; }
    engine::Button* getSlotButton(int group, int slot) const;
    engine::Widget* getGroupPopup(int group) const { return validGroup(group) ? m_groups[group].popup : nullptr; }
    engine::ImageView* getGroupPicture(int group) const { return validGroup(group) ? m_groups[group].picture : nullptr; }
    engine::ImageView* getSlotIcon(int group, int slot) const;

protected:
    SkillLayer() = default;
    using engine::Node::init;
    bool init(engine::Node* widgetLayer);
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    struct GridEntry {
        engine::Button* button = nullptr;
        engine::TextAtlas* level = nullptr;
        engine::Widget* icon = nullptr;
        engine::Widget* lock = nullptr;
        engine::Widget* select = nullptr;
        engine::Widget* newMark = nullptr;
        engine::TextBMFont* name = nullptr;
        engine::Widget* oneDigit = nullptr;
        engine::Widget* twoDigits = nullptr;
    };
    struct Group {
        engine::Button* button = nullptr;
        engine::Widget* popup = nullptr;
        engine::Widget* plus = nullptr;
        engine::Widget* arrow = nullptr;
        std::array<engine::Button*, SLOTS> slots{};
        engine::ImageView* picture = nullptr;
        std::array<engine::ImageView*, SLOTS> icons{};
    };

    static bool valid(int type) { return type >= 0 && type < SKILL_COUNT; }
    static bool validGroup(int group) { return group >= 0 && group < GROUPS; }
    static Skill* skillAt(int type);
    int typeOfButton(const engine::Ref* button) const;
    void bindWidgets();
    void initSelectedSkill();
    void applyLockAndTint(int type);
    int previewState(Skill* skill) const;
    void highlightSlot(int group, int slot);
    void removeSlotIcon(int group, int slot);
    void removeGroupPicture(int group);
    // The group picture shows the first filled slot's skill, or nothing.
    void refreshGroupPicture(int group);
    bool isEquipped(int type) const;

    std::array<GridEntry, SKILL_COUNT> m_grid{};
    std::array<Group, GROUPS> m_groups{};
    int m_nSelectedSkill = 0;
    FittedText m_introFit;
    int m_nHighlightGroup = -1;
    int m_nHighlightSlot = -1;
    int m_nRearrangeMask = 0;
};
