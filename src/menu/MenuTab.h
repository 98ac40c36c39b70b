// MenuTab: what the main menu asks of each of its six tabs, and the factories of the four tabs built beside the shell.
#pragma once

#include <string>

class Skill;
class Weapon;

namespace engine {
class Node;
class Widget;
} // namespace engine

// Every tab of the menu (hero, skill, gun, shop, jewel, achievement) is one of these. The menu
// keeps the tab, shows its root widget in DragPanel when the tab becomes current and calls back
// into it at the moments below. All calls come on the main thread, from the menu's own
// callbacks; none of them may remove the tab from the menu.
class MenuTab {
public:
    virtual ~MenuTab() = default;

    // The widget the menu puts into DragPanel; retained by the tab for the menu's lifetime.
    virtual engine::Widget* getTabRoot() = 0;
    // The tab became current: its root is already in DragPanel.
    virtual void enterTab() = 0;
    // Another tab became current after this one, or the menu is leaving (Fight, Back). The skill
    // tab compacts its groups here.
    virtual void onTabLeft() {}
    // The skill-group panel asked for the current skill tab again: bring its selection back.
    virtual void onTabReselected() {}
    // A tab other than this one was chosen (whichever was current): the skill tab closes its
    // group panels and refreshes their plus marks.
    virtual void onOtherTabChosen() {}
    // The text table is loaded (the menu is entering the stage): fill the tab's fixed texts.
    virtual void fillTexts() {}
    // The menu's buttons are enabled or disabled as a whole (a dialog opened or closed).
    virtual void setTabButtonsTouchable(bool) {}
    // The menu is laid out for the screen (built, or the screen changed shape): the tab lays its
    // root out again for DragPanel's default size, from the places its layout file gives;
    // `current` when its root is in DragPanel, which it sizes again as its entry does. What the
    // tab shows, its selection and its scroll stay.
    virtual void layoutForScreen(bool /*current*/) {}
    // The pictures the hero's preview and the grid backdrop stand on while the tab is current
    // (they follow them when the screen is laid out again); null: the tab places them itself.
    virtual engine::Node* getHeroAnchor() { return nullptr; }
    virtual engine::Node* getBackdropAnchor() { return nullptr; }
    // The screen changed shape: a dialog of the tab that is up goes to its place again.
    virtual void placeDialogs() {}

    // Loads a tab's layout, retains its root (the caller releases it) and lays it on the menu's
    // widget layer so that its widgets can be bound; null, with one error line naming `owner`,
    // when the layout cannot be read: the tab then stays empty and the menu works on.
    static engine::Widget* loadTabRoot(const char* layoutFile, engine::Node* widgetLayer, const char* owner);

    // --- the shared preview panel (skill and gun tabs) ----------------------------------------
    // The skill whose grid button carries the pressed look; null when none is selected.
    virtual Skill* selectedSkill() { return nullptr; }
    // The preview button upgraded `skill` (already paid and stored): refresh its grid entry, the
    // equipment levels and the preview texts.
    virtual void onSkillUpgraded(Skill*) {}
    // The gun whose button carries the pressed look; null when none is selected.
    virtual Weapon* selectedGun() { return nullptr; }
    // `gun` was bought (unlocked and equipped): white picture, lock hidden, selected mark moved.
    virtual void onGunBought(Weapon*) {}
    // `gun` became the equipped one: the selected marks follow it.
    virtual void onGunEquipped(Weapon*) {}
    // The equipped gun changed (its bonuses change the skills' effective levels).
    virtual void onEquipmentChanged() {}
    // The tutorial presses one of the tab's buttons by name, as if released there.
    virtual void selectButtonByName(const std::string& /*name*/) {}
    // The hero tab's buy-touched latch: its buy button was released since its last touch-down.
    // The tutorial's purchase lesson waits for it.
    virtual bool isBuyTouched() const { return false; }
    // The stock of list jewel `index` changed outside the tab (the tutorial's gift): the jewel
    // tab redraws that cell.
    virtual void onJewelStockChanged(int /*index*/) {}
};

// The hero, skill, gun and jewel tabs are created through these (MenuTabFactories.cpp), each
// from the menu's widget layer. A factory that returns null leaves that tab empty: its button
// still switches, DragPanel stays empty. The jewel confirmation is kept by the menu, not shown.
struct MenuTabFactories {
    static MenuTab* createHeroTab(engine::Node* widgetLayer);
    static MenuTab* createSkillTab(engine::Node* widgetLayer);
    static MenuTab* createGunTab(engine::Node* widgetLayer);
    static MenuTab* createJewelTab(engine::Node* widgetLayer);
    // The jewel inlay confirmation dialog (a node the menu adds at z 9999 when asked).
    static engine::Node* createJewelConfirmLayer(engine::Node* widgetLayer);
};
