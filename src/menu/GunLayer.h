// GunLayer: the menu's gun tab: thirty guns in three rows, locked, buyable, owned or equipped, previewed on the hero.
#pragma once

#include <array>

#include "menu/TabLayer.h"

class Weapon;

namespace engine {
class Button;
class TextBMFont;
} // namespace engine

// The pressed look marks the selected gun, the check mark the equipped one. Buying and equipping
// go through the menu's preview button, which asks selectedGun() and reports back through
// onGunBought / onGunEquipped.
class GunLayer : public TabLayer {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/GunTab/GunTab_1.ExportJson";
    static constexpr int GUN_COUNT = 30;
    static constexpr int GUNS_PER_KIND = 10;
    // The grid backdrop stands under this gun's button while the tab is open.
    static constexpr int BACKDROP_GUN = 11;
    static constexpr int PREVIEW_PANEL_Z = 19881202;
    static constexpr float JEWEL_SCALE = 0.7f;
    // The tenth gun of a kind is drawn lighter while it is buyable but not owned.
    static constexpr engine::Color3B LAST_GUN_DIMMED{180, 180, 180};
    // Names of the bonus skills by Skill::SkillType (the Chinese names come from the text table
    // under the same keys).
    static constexpr const char* BONUS_SKILL_NAME[12] = {"",       "",        "",       "GATLING",
                                                         "ICEBOMB", "A-BOMB",  "FLAMER", "BBQ",
                                                         "BLACKHOLE", "MISSILE", "LAZER", "CANNON"};

    // The gun last selected in the tab; the menu sets it to the equipped gun.
    static int s_nGunSelectIndex;
    static void resetStatics();

    static GunLayer* create(engine::Node* widgetLayer);

    void enterGunTab();
    void enterTab() override { enterGunTab(); }
    void layoutForScreen(bool current) override {
        if (current) fitPanelBesidePreview();
    }
    engine::Node* getHeroAnchor() override;
    engine::Node* getBackdropAnchor() override;
    void setTabButtonsTouchable(bool touchable) override;
    Weapon* selectedGun() override;
    void onGunBought(Weapon* gun) override;
    void onGunEquipped(Weapon* gun) override;
    // The thirty names with their roman levels.
    void fillTexts() override;

    void selectGunCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    void initGunLockView();
    void refreshGunLockIcon(int index);
    void hideAllGunSelects();
    void hideAllNewSymbols();
    void resetAllButtonsRenderer();
    void updateGunInfoTexts(int index);
    void setGunPreviewInfo(int index);
    void refreshGunJewelInfor(int index);
    void slide2RightPosition(int index);

    // The list position of a gun of the profile (-1 when it is none of them).
    static int indexOf(const Weapon* gun);
    engine::Button* getGunButton(int index) const { return valid(index) ? m_buttons[index] : nullptr; }
    engine::Widget* getGunImage(int index) const { return valid(index) ? m_images[index] : nullptr; }
    engine::Widget* getSelectMark(int index) const { return valid(index) ? m_selects[index] : nullptr; }
    engine::Widget* getLockIcon(int index) const { return valid(index) ? m_locks[index] : nullptr; }
    engine::Widget* getNewMark(int index) const { return valid(index) ? m_news[index] : nullptr; }
    engine::Widget* getJewelHolder(int index) const { return valid(index) ? m_jewels[index] : nullptr; }
    engine::TextBMFont* getNameLabel(int index) const { return valid(index) ? m_names[index] : nullptr; }

protected:
    GunLayer() = default;
    using engine::Node::init;
    bool init(engine::Node* widgetLayer);
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    static bool valid(int index) { return index >= 0 && index < GUN_COUNT; }
    static Weapon* gunAt(int index);
    int indexOfButton(const engine::Ref* button) const;
    void markEquipped(int index);
    void placeBonusLine(int line, int skillType);

    std::array<engine::Button*, GUN_COUNT> m_buttons{};
    std::array<engine::Widget*, GUN_COUNT> m_images{};
    std::array<engine::Widget*, GUN_COUNT> m_locks{};
    std::array<engine::Widget*, GUN_COUNT> m_selects{};
    std::array<engine::TextBMFont*, GUN_COUNT> m_names{};
    std::array<engine::Widget*, GUN_COUNT> m_news{};
    std::array<engine::Widget*, GUN_COUNT> m_jewels{};
    // Set until the lock view has been redrawn for a player who has paid in the store.
    bool m_bLockRefreshPending = true;
    FittedText m_introFit;
};
