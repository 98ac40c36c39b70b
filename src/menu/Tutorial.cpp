/*
 * Runs the guided lesson that is laid over a battle or the main menu: a girl with a speech box, a
 * bobbing arrow, and four veil panels that leave a hole over the control to touch. At creation the
 * tables for places, texts and waits are filled by step number. nextStep draws the step stored in
 * Player and then stores the next number, so the stored step runs one ahead of what is on screen.
 * From then on, update watches the stored step every frame and moves on when a timer runs out or
 * the player has done what was asked. A tap on a veil panel also moves on, unless the stored step
 * is flagged as waiting. Each show method does nothing while its piece is already up, so the old
 * piece must be hidden first.
 */
#include "menu/Tutorial.h"

#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Hero.h"
#include "battle/SneakyJoystickSkinnedBase.h"
#include "battle/TouchableSprite.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/event/TouchListener.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Label.h"
#include "engine/node/NineSlice.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/Dictionary.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Widget.h"
#include "menu/MainMenu.h"
#include "menu/MenuTab.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// Static initialisation hands resetStatics to GameStatics, so nothing here has to call it.
static const GameStatics::Registration s_statics("Tutorial", &Tutorial::resetStatics);

// Stays false until the battle lesson reaches stored step 7, just after the player has first used
// the joystick.
bool Tutorial::s_bJoystickCanMoveByTouch = false;

namespace {

// One half of the bob: the arrow moves 20 units in 0.4 seconds and the same way back, so a full
// bob takes 0.8 seconds.
constexpr float ARROW_BOB = 20.f;
constexpr float ARROW_BOB_SECONDS = 0.4f;
constexpr float SPEECH_WIDTH = 700.f;
// girlPlace measures with this size and showGirlSprite draws with it. The label's height of 55 in
// showGirlSprite is half of 110 written as a plain number, so the two have to change together.
constexpr float SPEECH_HEIGHT = 110.f;
constexpr float SPEECH_TEXT_SIZE_CN = 28.f;
constexpr float SPEECH_TEXT_SIZE_EN = 26.f;
constexpr engine::Color3B SPEECH_TEXT_COLOUR{34, 40, 64};
// Out of 255, so a dark veil covers the screen at about 59 percent. An undark veil gets 0 and
// still catches touches.
constexpr uint8_t VEIL_OPACITY = 150;

// The last of the battle's steps that show something; the menu's follow.
constexpr int STEP_LAST_BATTLE = 19;

engine::Director& director() {
    return engine::Director::getInstance();
}

engine::Size visible() {
    return director().getVisibleSize();
}

// Chooses between two sets of small offsets for holes and frames, in the menu tables and in
// restrictTouchArea.
bool tallScreen() {
    return visible().height >= Tutorial::TALL_SCREEN;
}

// The speech box's middle in the girl's own space: to her left when she stands on the right.
engine::Vec2 speechBoxPosition(bool rightSide) {
    // Measured from the girl's lower left corner, not her middle. With a box 110 high and its
    // middle at -49, it spans -104 to 6, so it hangs almost wholly below her. That is why
    // girlPlace often has to lift her.
    return rightSide ? engine::Vec2{-200.f, -49.f} : engine::Vec2{330.f, -49.f};
}

// The girl's picture when the sheet has none to measure; a speech box keeps this far from the
// screen's edges and from the hole.
constexpr float GIRL_WIDTH = 180.f;
constexpr float GIRL_HEIGHT = 250.f;
constexpr float SPEECH_MARGIN = 8.f;

} // namespace

// Puts back every static this file sets, including the two factories that belong to other classes,
// so that nothing from one run carries into the next.
void Tutorial::resetStatics() {
    s_bJoystickCanMoveByTouch = false;
    // The launch installs the overlays again; a run that did not launch the game gets none.
    MainMenu::s_tutorialFactory = nullptr;
    BattleField::s_tutorialFactory = nullptr;
}

// Both factories are plain functions returning an overlay or null. The menu's one checks the
// lesson's widgets before it creates anything, so a null result means that no overlay was built
// for that segment.
void MainMenu::installTutorial() {
    s_tutorialFactory = [](int segment) -> engine::Node* {
        if (!Tutorial::canTeachMenuSegment(segment)) return nullptr;
        Tutorial* overlay = Tutorial::create();
        // The first segment shows its step unless it already waits; the later ones show theirs.
        if (overlay) overlay->nextStep(segment != 1);
        return overlay;
    };
    // The battle's overlay is handed over without a first nextStep, unlike the menu's.
    BattleField::s_tutorialFactory = []() -> engine::Node* { return Tutorial::create(); };
}

// Checks that every widget the segment's steps point at or wait for can be found. The first
// missing name is logged and ends the check.
bool Tutorial::canTeachMenuSegment(int segment) {
    static const std::vector<const char*> FIRST{"FightButton"};
    static const std::vector<const char*> SECOND{"FightButton", "BuyButton", "SkillButton", "Button_SkillMana",
                                                 "Button_SkillPH", "Button_BuyOrEquip", "skill1", "skill2",
                                                 "Button_SkillLife", "Button_SkillGL", "Button_SkillStrength",
                                                 "select4", "select7"};
    static const std::vector<const char*> THIRD{"JewelButton", "JewelButton5", "JewelButton6", "JewelEvolveButton",
                                                "JewelEncrustButton", "JewelConfirmOKButton", "HeroButton",
                                                "Label_Current", "GunButton"};
    // Any segment number other than 1 or 2 is checked against the third list.
    const std::vector<const char*>& needed = segment == 1 ? FIRST : segment == 2 ? SECOND : THIRD;
    for (const char* name : needed) {
        if (menuWidget(name)) continue;
        // A lesson that points at nothing could never end, and the menu would stay locked.
        engine::logWarning(std::string("Tutorial: the menu has no \"") + name + "\"; menu lesson " +
                           std::to_string(segment) + " is skipped");
        return false;
    }
    return true;
}

// The battle is asked first, so its overlay wins if both screens exist. The battle's is found by
// its tag among the children, the menu's through its own getter.
Tutorial* Tutorial::running() {
    if (BattleField* field = BattleField::s_ptrBattleField)
        if (auto* overlay = dynamic_cast<Tutorial*>(field->getChildByTag(TAG))) return overlay;
    if (MainMenu* menu = MainMenu::s_ptrMainMenu)
        if (auto* overlay = dynamic_cast<Tutorial*>(menu->getTutorialOverlay())) return overlay;
    return nullptr;
}

Tutorial* Tutorial::create() {
    return engine::createAutoreleased<Tutorial>();
}

// onExit normally releases the texts and clears the pointer. This covers an overlay that was
// created but never entered the stage, and the null check keeps the two from releasing twice.
Tutorial::~Tutorial() {
    if (m_ptrTutorialStrings) m_ptrTutorialStrings->release();
}

// The tables are measured from live controls, so the battle field or the menu should already exist
// when the overlay is created. Only a failing base layer makes this return false; missing texts or
// pictures do not.
bool Tutorial::init() {
    if (!Layer::init()) return false;
    setLanguageForTutorialStrings();
    scheduleUpdate();
    initConfigMaps();
    // Without its pictures the overlay still guides: the veil and the text are drawn anyway.
    if (!engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(SHEET))
        engine::logWarning(std::string("Tutorial: sheet ") + SHEET + " could not be loaded");
    return true;
}

void Tutorial::onExit() {
    // The texts go with the overlay's stage; a later one loads its own.
    if (m_ptrTutorialStrings) m_ptrTutorialStrings->release();
    m_ptrTutorialStrings = nullptr;
    Layer::onExit();
}

// The language is read once here, so a switch made while the overlay is up does not change its
// table. If the file cannot be read, a table loaded earlier stays in use.
void Tutorial::setLanguageForTutorialStrings() {
    const char* file = Cover::isChinese() ? STRINGS_FILE_CN : STRINGS_FILE_EN;
    engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(file);
    if (!table) {
        engine::logWarning(std::string("Tutorial: text table ") + file + " could not be loaded; the girl says nothing");
        return;
    }
    // The new table is held before the old one is released, so it survives even if both are the
    // same object.
    table->retain();
    if (m_ptrTutorialStrings) m_ptrTutorialStrings->release();
    m_ptrTutorialStrings = table;
}

// ----------------------------------------------------------------- the script's tables ----

void Tutorial::setHole(int step, const engine::Vec2& centre, const engine::Size& size, bool dark) {
    // The three hole tables are written together, and showStepHole tests just the first before
    // reading all of them. A size of zero by zero stands for no hole: one panel then covers the
    // whole screen.
    m_holePositions[step] = centre;
    m_holeSizes[step] = size;
    m_holeDark[step] = dark;
}

// The text is kept as a key and looked up when the girl is shown. The side decides which way she
// is flipped and on which side of her the box hangs.
void Tutorial::setGirl(int step, const char* key, const engine::Vec2& position, bool rightSide) {
    m_girlTextKeys[step] = key;
    m_girlPositions[step] = position;
    m_girlRightSide[step] = rightSide;
}

// Picks one set of tables for the overlay's whole life, since battle and menu steps share one run
// of numbers. With a hero who belongs to neither screen and no menu, both sets stay empty and just
// the wait flags are filled.
void Tutorial::initConfigMaps() {
    const Hero* hero = Player::getInstance()->m_ptrHero;
    // Without a hero, the existence of the battle field decides instead.
    m_bBattle = hero ? hero->isBattleFieldChild() : BattleField::s_ptrBattleField != nullptr;
    if (m_bBattle)
        initBattleMaps();
    else if (!hero || hero->isMainMenuChild() || MainMenu::s_ptrMainMenu)
        initMenuMaps();
    initWaitFlags();
}

// A true flag stops a veil tap from moving on at that stored step. Stored 21 means step 20 is on
// screen, pointing at the buy button: a tap beside the hole is swallowed and nothing happens until
// the purchase is seen. Stored 35 is false, so a tap on step 34's veil brings up step 35.
void Tutorial::initWaitFlags() {
    for (int step = -1; step <= 46; ++step) {
        bool wait = step == 0 || step == 4 || step == 6 || step == 8 || (step >= 10 && step <= 13) || step == 15 ||
                    step == 16 || step == 18 || (step >= 21 && step <= 33 && step % 2 == 1) || (step >= 36 && step <= 43);
        m_waitFlags[step] = wait;
    }
}

// Also called again by layoutScreen, so every place here has to come from the current screen width
// or from a control's current position.
void Tutorial::initBattleMaps() {
    const float W = visible().width;
    const engine::Vec2 GR{W / 2.f + 215.f, 320.f};
    const engine::Vec2 GL{355.f, 320.f};
    BattleField* field = BattleField::s_ptrBattleField;
    for (auto [step, key, right] : {std::tuple{1, "welcome1", true}, {2, "welcome1", true}, {3, "welcome2", true},
                                    {4, "welcome2", true}, {5, "move1", true}, {7, "attack1", false},
                                    {9, "attack2", false}, {10, "attack3", false}, {11, "skill1", false},
                                    {12, "skill2", false}, {14, "manaplus1", false}, {15, "manaplus2", false},
                                    {17, "hpplus1", true}, {18, "hpplus2", false}})
        setGirl(step, key, right ? GR : GL, right);
    // The whole screen, under an invisible veil: a tap anywhere moves on.
    setHole(2, {10.f, 10.f}, {}, false);
    setHole(4, {10.f, 10.f}, {}, false);
    // Without a field there is nothing to measure: the texts and the two full-screen veils are
    // still set, but no arrow and no control's hole.
    if (!field) return;
    if (SneakyJoystickSkinnedBase* skin = field->m_ptrJoystick) {
        const engine::Size size = skin->getContentSize();
        // This place is taken at creation. updateBattle and layoutScreen later overwrite it with
        // the skin's own position, since the joystick may have moved by then.
        setHole(5, field->m_joystickPosition, size);
        m_arrowPositions[5] = {skin->getPositionX(), skin->getPositionY() + size.height / 2.f};
    }
    engine::Vec2 shootHole;
    if (ControlButtonPanel* panel = field->m_ptrControlPanel) {
        if (TouchableSprite* shoot = panel->getShootButton()) {
            const engine::Size size = shoot->getContentSize();
            // From the button's own space through world space into the field's, so the scale and
            // place of the panel between them are accounted for.
            shootHole = field->convertToNodeSpace(shoot->convertToWorldSpace({size.width / 2.f, size.height / 2.f}));
            // The hole is a little smaller than the picture while the arrow uses the full height.
            // For a 100 by 100 button the hole is 85 by 85 and the arrow sits 50 + 10 = 60 above
            // the middle.
            setHole(7, shootHole, {size.width * 0.85f, size.height * 0.85f});
            m_arrowPositions[7] = {shootHole.x, shootHole.y + size.height / 2.f + 10.f};
        }
        if (TouchableSprite* skill = panel->getSkillButton(0)) {
            const engine::Size size = skill->getContentSize();
            // Under the first skill button, wherever the panel put it.
            const engine::Vec2 centre = field->convertToNodeSpace(skill->convertToWorldSpace({size.width / 2.f, size.height / 2.f}));
            setHole(12, centre, size);
            m_arrowPositions[12] = {centre.x, centre.y + size.height / 2.f + 50.f};
        }
    }
    // The mana and life potions, where the dashboard put their buttons (by default where the
    // dashboard's own layout has them).
    engine::Vec2 mana{W / 2.f + 198.f, 82.f};
    // Fallback places for a dashboard without these buttons. On a view 1000 wide, mana is at 698
    // and life at 300.
    engine::Vec2 life{mana.x - 398.f, mana.y};
    if (BattleDashBoard* board = field->m_ptrDashBoard) {
        auto centre = [field](const engine::Node* node) {
            const engine::Size size = node->getContentSize();
            return field->convertToNodeSpace(node->convertToWorldSpace({size.width / 2.f, size.height / 2.f}));
        };
        if (board->m_ptrMPButton) mana = centre(board->m_ptrMPButton);
        if (board->m_ptrHPButton) life = centre(board->m_ptrHPButton);
    }
    setHole(15, mana, {105.f, 145.f});
    m_arrowPositions[15] = {mana.x, mana.y + 120.f};
    // Takes its height from step 15's arrow, so that entry has to be written first. Step 17 gets
    // an arrow but no hole, so no veil goes up and the screen stays free to touch.
    m_arrowPositions[17] = {life.x, m_arrowPositions[15].y};
}

// Looks through the menu's own layout, then each tab's root in tab order, then the jewel dialog.
// The first match wins, so a name used in two layouts gives the earlier one. Tabs that are not
// current are searched too, so a found widget need not be on screen.
engine::Widget* Tutorial::menuWidget(const std::string& name) {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    if (!menu) return nullptr;
    if (engine::Widget* found = engine::findWidget(menu->getMenuRoot(), name)) return found;
    for (int tab = 0; tab < MainMenu::TAB_COUNT; ++tab)
        if (MenuTab* content = menu->getTab(static_cast<MainMenu::Tab>(tab)))
            if (engine::Widget* root = content->getTabRoot())
                if (engine::Widget* found = engine::findWidget(root, name)) return found;
    if (engine::Node* dialog = menu->getJewelConfirmLayer())
        if (engine::Widget* found = engine::findWidget(dialog, name)) return found;
    return nullptr;
}

// Gives the place of the widget's anchor point, which is its middle only when the anchor is. A
// null widget gives the origin.
engine::Vec2 Tutorial::worldOf(const engine::Widget* widget) {
    if (!widget) return {};
    // In the menu's own space, where the overlay draws: the screen may still be sliding in.
    const engine::Vec2 world = widget->convertToWorldSpaceAR({});
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    return menu ? menu->convertToNodeSpace(world) : world;
}

// Scrolls the menu's panel until the named widget is in view. It does nothing when the widget is
// already wholly visible sideways or does not hang in the panel at present, as with a tab that is
// not current.
void Tutorial::bringIntoPanel(const std::string& name) {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    engine::ScrollPanel* panel = menu ? menu->getDragPanel() : nullptr;
    engine::Widget* widget = menuWidget(name);
    if (!panel || !widget) return;
    engine::Node* inner = panel->getInnerContainer();
    const engine::Node* up = widget->getParent();
    while (up && up != inner) up = up->getParent();
    if (!up) return;
    const float panelWidth = panel->getContentSize().width;
    auto middleInPanel = [&] {
        return panel->convertToNodeSpace(widget->convertToWorldSpace(
                   {widget->getContentSize().width / 2.f, widget->getContentSize().height / 2.f}))
            .x;
    };
    // Half the drawn width, with the widget's own scale counted but not that of its parents.
    const float half = widget->getContentSize().width * widget->getScaleX() / 2.f;
    if (middleInPanel() - half >= 0.f && middleInPanel() + half <= panelWidth) return;
    // The tab's own scrolling back (a lesson may have pinned the panel), then the skill into the
    // middle of the panel.
    if (MenuTab* tab = menu->getTab(static_cast<MainMenu::Tab>(menu->getCurrentTab()))) tab->layoutForScreen(true);
    // middleInPanel measures afresh on each call, which matters because the layout above may have
    // moved everything. With a panel 800 wide, an offset of 0 and the middle at 1000, the new
    // offset is 0 + 400 - 1000 = -600, which brings the middle to 400.
    const engine::Vec2 offset = panel->getScrollOffset();
    panel->setScrollOffset({offset.x + panelWidth / 2.f - middleInPanel(), offset.y});
}

// Only x moves to the edge; y stays at the anchor. A button 200 wide with its anchor in the middle
// at x 300 gives 200.
engine::Vec2 Tutorial::leftEdgeOf(const engine::Widget* widget) {
    // The script counts half a tab button's width from its left edge, wherever the layout puts
    // the button's anchor: from its middle the hole would miss the button's touch area.
    if (!widget) return {};
    const engine::Vec2 at = worldOf(widget);
    return {at.x - widget->getContentSize().width * widget->getAnchorPoint().x, at.y};
}

engine::Size Tutorial::sizeOf(const engine::Widget* widget) {
    return widget ? widget->getContentSize() : engine::Size{};
}

// A name that is not found is passed over silently, so steps can unlock widgets without checking
// for them.
void Tutorial::setTouchable(const std::string& name, bool touchable) {
    if (engine::Widget* widget = menuWidget(name)) widget->setTouchEnabled(touchable);
}

bool Tutorial::isShownWidget(const std::string& name) {
    const engine::Widget* widget = menuWidget(name);
    return widget && widget->isVisible();
}

// Fills the texts for all menu steps, but the holes just for controls that have their final place
// from the start. Controls inside the skill and jewel tabs are measured by refreshShownPositions
// once their step comes up. layoutScreen runs this again after the screen changes shape.
void Tutorial::initMenuMaps() {
    const float W = visible().width;
    const bool tall = tallScreen();
    const engine::Vec2 G1{210.f, 247.f}, G2{W - 280.f, 247.f}, G3{210.f, 120.f}, G4{W - 280.f, 120.f};
    struct Girl {
        int step;
        const char* key;
        engine::Vec2 at;
        bool right;
    };
    for (const Girl& g : {Girl{-1, "start", G1, false}, {19, "menu1", G2, true}, {20, "tab1", G3, false},
                          {22, "tab2", G2, true}, {24, "tab3", G2, true}, {26, "tab4", G3, false},
                          {28, "tab5", G2, true}, {30, "tab6", G2, true}, {32, "tab7", G2, true},
                          {34, "tab8", G2, true}, {35, "complete1", G1, false}, {36, "jewel1", G2, true},
                          {37, "jewel2", G2, true}, {38, "jewel3", G4, true}, {39, "jewel4", G2, true},
                          {40, "jewel5", G3, false}, {41, "jewel6", G2, true}, {42, "jewel7", G2, true},
                          {43, "jewel8", G4, true}, {44, "complete2", G2, true}})
        setGirl(g.step, g.key, g.at, g.right);
    // Zero size, so the whole screen is veiled and a tap anywhere moves on. The position plays no
    // part in that case.
    for (int step : {19, 34, 44}) setHole(step, {10.f, 10.f}, {});
    setHole(43, {10.f, 10.f}, {}, false);

    // The arrow stands above the hole's middle by `arrowLift`, straight over it.
    auto holeAt = [this](int step, const engine::Widget* widget, engine::Vec2 centre, engine::Size size, float arrowLift) {
        setHole(step, centre, size);
        m_arrowPositions[step] = {centre.x, centre.y + arrowLift};
        (void)widget;
    };
    if (engine::Widget* fight = menuWidget("FightButton")) {
        const engine::Size s = sizeOf(fight);
        holeAt(-1, fight, worldOf(fight), {s.width - 10.f, s.height}, s.height);
        holeAt(35, fight, worldOf(fight), s, s.height);
    }
    if (engine::Widget* buy = menuWidget("BuyButton")) {
        const engine::Size s = sizeOf(buy);
        holeAt(20, buy, worldOf(buy), {s.width - 30.f, s.height}, s.height + 10.f);
    }
    if (engine::Widget* skillTab = menuWidget("SkillButton")) {
        const engine::Size s = sizeOf(skillTab);
        engine::Vec2 at = leftEdgeOf(skillTab);
        // Back from the left edge to the middle, with a nudge on tall screens. With the left edge
        // at 200 and a width of 200, the hole's middle is at 300, or 310 when tall.
        at.x += s.width / 2.f + (tall ? 10.f : 0.f);
        holeAt(22, skillTab, at, {s.width - 40.f, s.height}, s.height + 10.f);
    }
    if (engine::Widget* preview = menuWidget("Button_BuyOrEquip")) {
        const engine::Size s = sizeOf(preview);
        // The button's middle, whatever its anchor.
        const engine::Vec2 corner = worldOf(preview) - engine::Vec2{s.width * preview->getAnchorPoint().x, s.height * preview->getAnchorPoint().y};
        // With the corner found first, an anchor at the corner and one in the middle both end at
        // the same point.
        engine::Vec2 at = corner + engine::Vec2{s.width / 2.f, s.height / 2.f};
        if (tall) at += engine::Vec2{18.f, 2.f};
        holeAt(26, preview, at, {s.width - 10.f, s.height - 8.f}, s.height + 10.f);
    }
    if (engine::Widget* jewels = menuWidget("JewelButton")) {
        const engine::Size s = sizeOf(jewels);
        holeAt(36, jewels, worldOf(jewels), {s.width + 10.f, s.height + 10.f}, s.height);
    }
    if (engine::Widget* hero = menuWidget("HeroButton")) {
        const engine::Size s = sizeOf(hero);
        engine::Vec2 at = leftEdgeOf(hero);
        at.x += s.width / 2.f;
        if (tall) at += engine::Vec2{14.f, 2.f};
        holeAt(42, hero, at, {s.width - 40.f, s.height}, s.height);
    }
}

// Measures controls that belong to a tab or dialog which may not have been laid out when the
// tables were first filled. nextStep calls it with the stored step just before drawing, and
// layoutScreen calls it again for steps already shown. Steps without a case keep what initMenuMaps
// gave them.
void Tutorial::refreshShownPositions(int step) {
    // A missing widget leaves the earlier entry, or none, in place; a step without an entry simply
    // shows no hole or arrow.
    auto place = [this](int at, const char* name, engine::Size size, float arrowLift) {
        const engine::Widget* widget = menuWidget(name);
        if (!widget) return;
        const engine::Vec2 centre = worldOf(widget);
        setHole(at, centre, size);
        m_arrowPositions[at] = {centre.x, centre.y + arrowLift};
    };
    switch (step) {
    case 24: {
        // The skill tab is on screen now: its buttons have their places.
        const engine::Size mana = sizeOf(menuWidget("Button_SkillMana"));
        const engine::Size strength = sizeOf(menuWidget("Button_SkillStrength"));
        place(24, "Button_SkillPH", {mana.width - 10.f, mana.height - 14.f}, mana.height);
        place(30, "Button_SkillGL", {strength.width - 10.f, strength.height - 14.f}, strength.height);
        // The hole takes its size from another skill button, while its place comes from the named
        // one.
        place(32, "Button_SkillPH", {mana.width - 10.f, mana.height - 14.f}, strength.height);
        break;
    }
    case 30:
    case 32: {
        // Taken again when shown: step 25 scrolls the panel back to its start, and on a narrow
        // panel the places step 24 took would no longer lie over the skills, or the skill
        // would lie beyond the panel's edge, where no finger can reach it.
        bringIntoPanel(step == 30 ? "Button_SkillGL" : "Button_SkillPH");
        // Measured after bringIntoPanel, because that call may scroll the widget to a new place.
        const engine::Size mana = sizeOf(menuWidget("Button_SkillMana"));
        const engine::Size strength = sizeOf(menuWidget("Button_SkillStrength"));
        if (step == 30) place(30, "Button_SkillGL", {strength.width - 10.f, strength.height - 14.f}, strength.height);
        else place(32, "Button_SkillPH", {mana.width - 10.f, mana.height - 14.f}, strength.height);
        break;
    }
    case 28:
        // The group buttons belong to the skill tab, on screen only since step 24.
        if (engine::Widget* group = menuWidget("skill1")) {
            const engine::Widget* second = menuWidget("skill2");
            const engine::Size s2 = sizeOf(second ? second : group);
            const engine::Vec2 at = worldOf(group);
            const engine::Size hole{s2.width - 30.f, s2.height - 30.f};
            // The arrow goes beside this hole, not above it, since showStepArrow turns it left for
            // this step. If the second group button is 160 by 60, the hole is 130 by 30 and the
            // arrow stands 65 + 40 = 105 to the right and 15 - 35 = -20 in height.
            setHole(28, at, hole);
            m_arrowPositions[28] = {at.x + hole.width / 2.f + 40.f, at.y + s2.height / 4.f - 35.f};
        }
        break;
    case 37: {
        const engine::Size cell5 = sizeOf(menuWidget("JewelButton5"));
        const engine::Size cell6 = sizeOf(menuWidget("JewelButton6"));
        const engine::Size evolve = sizeOf(menuWidget("JewelEvolveButton"));
        const engine::Size inlay = sizeOf(menuWidget("JewelEncrustButton"));
        place(37, "JewelButton5", cell5, cell5.height + 5.f);
        place(38, "JewelEvolveButton", {evolve.width, evolve.height + 15.f}, evolve.height);
        place(39, "JewelButton6", cell6, cell6.height + 6.f);
        place(40, "JewelEncrustButton", {inlay.width, inlay.height + 15.f}, inlay.height);
        break;
    }
    case 41: {
        const engine::Size ok = sizeOf(menuWidget("JewelConfirmOKButton"));
        place(41, "JewelConfirmOKButton", {ok.width - 60.f, ok.height}, ok.height + 10.f);
        break;
    }
    case 43:
        if (const engine::Widget* label = menuWidget("Label_Current"))
            m_arrowPositions[43] = worldOf(label) + engine::Vec2{sizeOf(label).width * 2.f, 0.f};
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------------- the steps ----

void Tutorial::nextStep(bool force) {
    // Draws the stored step and stores the one after it. With `force` the wait flag is ignored:
    // timers and completed actions force, a veil tap does not. So for a waiting step the tap ends
    // here with the screen unchanged.
    Player* player = Player::getInstance();
    const int step = player->TutorialStep();
    m_nCurrentStep = step;
    // Comes before the wait check, so the places are taken anew even when a tap is then turned
    // away.
    if (!m_bBattle) refreshShownPositions(step);
    // A step outside the filled range is added here as false, which means it does not wait.
    if (m_waitFlags[step] && !force) return;
    // Kept apart from the stored step, which is about to move one ahead; layoutScreen needs the
    // one that is on screen.
    m_nShownStep = step;
    // The old veil, girl and arrow have to go before the new ones are shown, because each show
    // method returns at once while its piece still exists. A step with no entry in a table thereby
    // just clears that piece.
    unRestrictTouchArea();
    hideGirlSprite();
    showStepGirl(step);
    hideArrow();
    showStepArrow(step);
    showStepHole(step);
    // Stored last, so from the next frame on, update waits for the end of the step now on screen.
    player->updateTutorialStep(step + 1);
}

void Tutorial::showStepGirl(int step) {
    if (!m_girlTextKeys.count(step) || !m_girlPositions.count(step)) return;
    const bool right = m_girlRightSide[step];
    showGirlSprite(girlPlace(step, m_girlPositions[step], right), {}, m_girlTextKeys[step], right);
}

void Tutorial::showStepArrow(int step) {
    if (!m_arrowPositions.count(step)) return;
    // These two steps have their arrow to the right of the target, so it points left. All others
    // have it above, pointing down.
    const Direction direction = step == 28 || step == 43 ? LEFT : DOWN;
    showArrow(direction, 0.0, step == 43 ? 0.35f : 1.0f, m_arrowPositions[step]);
}

void Tutorial::showStepHole(int step) {
    if (!m_holePositions.count(step)) return;
    const engine::Size size = m_holeSizes[step];
    // The tables hold the bare sizes and the enlargement is applied here. girlPlace applies the
    // same factor, so she keeps clear of the hole as it is drawn.
    restrictTouchArea(m_holePositions[step], {size.width * HOLE_ENLARGE, size.height * HOLE_ENLARGE}, m_holeDark[step]);
}

engine::Vec2 Tutorial::girlPlace(int step, engine::Vec2 wanted, bool rightSide) {
    // The script's places were drawn for a smaller girl: where she or her words would leave the
    // screen or cover the control the lesson points at, she stands higher (over the hole) or
    // lower (under it), whichever keeps her words on the screen.
    engine::Size girl{GIRL_WIDTH, GIRL_HEIGHT};
    if (engine::SpriteFrame* picture = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("girl.png"))
        girl = picture->getOriginalSize();
    // The box's place is given from the girl's lower left corner, while `at` below is her middle,
    // so half her size comes off. For a girl of 180 by 250 on the right this gives -200 - 90 =
    // -290 and -49 - 125 = -174.
    const engine::Vec2 boxFromGirl = speechBoxPosition(rightSide) - engine::Vec2{girl.width / 2.f, girl.height / 2.f};
    auto boxAt = [&](const engine::Vec2& at) {
        const engine::Vec2 centre = at + boxFromGirl;
        return engine::Rect{centre.x - SPEECH_WIDTH / 2.f, centre.y - SPEECH_HEIGHT / 2.f, SPEECH_WIDTH, SPEECH_HEIGHT};
    };
    auto girlAt = [&](const engine::Vec2& at) {
        return engine::Rect{at.x - girl.width / 2.f, at.y - girl.height / 2.f, girl.width, girl.height};
    };
    const float H = visible().height;
    engine::Vec2 base = wanted;
    // Lifts her until the words clear the bottom edge. At height 120 with a 250 high girl, the
    // box's middle is at -54 and its bottom at -109, so she rises by 117 to 237 and the box's
    // bottom lands on 8.
    if (boxAt(base).getMinY() < SPEECH_MARGIN) base.y += SPEECH_MARGIN - boxAt(base).getMinY();
    // A full-screen veil has no control to keep clear of, so the lifted place is final.
    if (!m_holePositions.count(step) || m_holeSizes[step].width <= 0.f || m_holeSizes[step].height <= 0.f) return base;
    const engine::Size size{m_holeSizes[step].width * HOLE_ENLARGE, m_holeSizes[step].height * HOLE_ENLARGE};
    const engine::Vec2 centre = m_holePositions[step];
    // Grown by the margin on each side, so touching this rectangle already counts as too close.
    const engine::Rect hole{centre.x - size.width / 2.f - SPEECH_MARGIN, centre.y - size.height / 2.f - SPEECH_MARGIN,
                            size.width + 2.f * SPEECH_MARGIN, size.height + 2.f * SPEECH_MARGIN};
    auto clear = [&](const engine::Vec2& at) {
        const engine::Rect box = boxAt(at);
        // The half unit of slack keeps rounding from rejecting a box that was lifted to exactly
        // the margin. Just the words are held to the screen's top and bottom; the girl herself is
        // checked against the hole alone.
        return box.getMinY() >= SPEECH_MARGIN - 0.5f && box.getMaxY() <= H - SPEECH_MARGIN + 0.5f &&
               !box.intersectsRect(hole) && !girlAt(at).intersectsRect(hole);
    };
    // Over the hole: the lower of her and her words just clears its top. Under it: her top clears
    // its bottom.
    const float lowest = std::min(boxAt(base).getMinY(), girlAt(base).getMinY()) - base.y;
    // Both are distances from her middle. With a 250 high girl, `lowest` is -229, from the box,
    // and `highest` is 125, from her head. A hole whose top is at 200 then puts her at 200 + 229 +
    // 1 = 430, with the box's bottom at 201.
    const float highest = std::max(boxAt(base).getMaxY(), girlAt(base).getMaxY()) - base.y;
    // Tried in order, so she stays at the scripted place if that is clear, then goes above the
    // hole, then below it. If none is clear she stays where she was, covering something rather
    // than not being shown.
    for (const engine::Vec2& at : {base, engine::Vec2{base.x, hole.getMaxY() - lowest + 1.f},
                                   engine::Vec2{base.x, hole.getMinY() - highest - 1.f}})
        if (clear(at)) return at;
    return base;
}

void Tutorial::layoutScreen() {
    // What is up stays up, at the places the new shape gives: the tables are taken again from
    // the controls where they stand now, with the places that were taken as their steps were
    // shown taken again too.
    const bool girl = m_ptrGirl != nullptr, arrow = m_ptrArrow != nullptr, veil = m_ptrVeilLeft != nullptr;
    if (m_bBattle) {
        initBattleMaps();
        BattleField* field = BattleField::s_ptrBattleField;
        // initBattleMaps has just put back the field's stored joystick position; from step 5 on,
        // the skin's real place has to replace it again.
        if (field && field->m_ptrJoystick && m_nShownStep >= 5) {
            SneakyJoystickSkinnedBase* skin = field->m_ptrJoystick;
            m_holePositions[5] = skin->getPosition();
            m_arrowPositions[5] = {skin->getPositionX(), skin->getPositionY() + skin->getContentSize().height / 2.f};
        }
    } else {
        initMenuMaps();
        // Later steps' tables must stay untouched, as their controls may not be laid out yet. The
        // order counts as well: step 24 also writes the places for 30 and 32, which those steps
        // then correct.
        for (int shown : {24, 28, 30, 32, 37, 41, 43})
            if (m_nShownStep >= shown) refreshShownPositions(shown);
    }
    // The shown step, not the stored one. Nothing is advanced here, and a piece that was already
    // hidden stays hidden.
    const int step = m_nShownStep;
    if (girl) {
        hideGirlSprite();
        showStepGirl(step);
    }
    if (arrow) {
        hideArrow();
        showStepArrow(step);
    }
    if (veil) {
        unRestrictTouchArea();
        showStepHole(step);
    }
}

void Tutorial::hideAll() {
    hideArrow();
    hideGirlSprite();
    unRestrictTouchArea();
}

// The step is read from Player each frame, so a change made by a veil tap or elsewhere is picked
// up without a message.
void Tutorial::update(float dt) {
    const int step = Player::getInstance()->TutorialStep();
    if (m_bBattle)
        updateBattle(step, dt);
    else
        updateMenu(step, dt);
}

// Each case is for the stored step and decides when the step before it is over. Stored 3 and 5
// have no case: steps 2 and 4 lay an invisible veil over the whole screen, and a tap on it moves
// on.
void Tutorial::updateBattle(int step, float dt) {
    Player* player = Player::getInstance();
    BattleField* field = BattleField::s_ptrBattleField;
    BattleDashBoard* board = field ? field->m_ptrDashBoard : nullptr;
    Hero* hero = player->m_ptrHero;
    // The pause button is locked when the lesson's opening begins and given back three seconds
    // into the last stored step.
    auto pauseTouchable = [board](bool touchable) {
        if (!board) return;
        if (board->m_ptrPauseButton) board->m_ptrPauseButton->setTouchEnabled(touchable);
        if (board->m_ptrPauseEnlarge) board->m_ptrPauseEnlarge->setTouchEnabled(touchable);
    };
    // Each step counts in its own entry, so time spent on one does not run into another.
    auto timer = [this, dt](int s) -> float& {
        float& t = m_stepTimers[s];
        t += dt;
        return t;
    };
    switch (step) {
    case 2:
    case 4:
        if (step == 2) pauseTouchable(false);
        m_fSharedTimer += dt;
        if (m_fSharedTimer >= 3.f) {
            if (step == 4 && field && field->m_ptrJoystick) {
                // The joystick may have moved since the overlay was made.
                SneakyJoystickSkinnedBase* skin = field->m_ptrJoystick;
                m_holePositions[5] = skin->getPosition();
                m_arrowPositions[5] = {skin->getPositionX(), skin->getPositionY() + skin->getContentSize().height / 2.f};
            }
            // Forced, because stored step 4 is flagged as waiting and would otherwise not be
            // drawn.
            nextStep(true);
            m_fSharedTimer = 0.f;
        }
        break;
    case 6:
        // The player has done what was asked: the pieces go and the next number is stored without
        // drawing it. Step 7's own timer then gives two seconds of free play before its words
        // appear.
        if (hero && hero->m_bJoystickActive) {
            hideAll();
            player->updateTutorialStep(7);
        }
        break;
    case 7:
        s_bJoystickCanMoveByTouch = true;
        if (timer(7) >= 2.f) nextStep(true);
        break;
    case 8:
        if (hero && hero->isInShootState()) {
            hideAll();
            player->updateTutorialStep(9);
        }
        break;
    case 9:
        if (timer(9) >= 4.f) nextStep(true);
        break;
    case 10:
    case 11: {
        const float t = timer(step);
        // The old words leave at three seconds and the next come at five, so two seconds stay
        // clear in between. hideAll runs each frame in that time and finds nothing more to do.
        if (t >= 3.f) hideAll();
        if (t >= 5.f) nextStep(true);
        break;
    }
    case 12:
    case 15:
    case 18: {
        // Both timers serve several steps in turn and have to be back at 0 when one ends. The last
        // stored step goes on counting with the end timer from there.
        float& t = step == 18 ? m_fEndTimer : m_fSharedTimer;
        t += dt;
        if (t >= 3.f) hideAll();
        if (t >= 4.f) {
            nextStep(true);
            t = 0.f;
        }
        break;
    }
    case 13:
        if (hero && hero->isUsingSkill()) {
            hideAll();
            player->updateTutorialStep(14);
        }
        break;
    case 14:
    case 17:
        if (timer(step) >= 3.f) nextStep(true);
        break;
    case 16:
        // Full mana ends the step, whatever filled it.
        if (hero && hero->m_nMP == hero->m_nMaxMP) {
            hideAll();
            player->updateTutorialStep(17);
        }
        break;
    case STEP_LAST_BATTLE:
        // No further step follows, so the timer keeps growing and the cleanup repeats each frame
        // without effect.
        m_fEndTimer += dt;
        if (m_fEndTimer >= 3.f) {
            hideAll();
            pauseTouchable(true);
        }
        break;
    default:
        break;
    }
}

// As in battle, the cases are for the stored step. Many of them unlock the one control under the
// hole and then wait for a latch the menu sets. Stored 20, 44 and 45 have no case because a tap on
// the full-screen veil moves them on.
void Tutorial::updateMenu(int step, float dt) {
    (void)dt;
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    if (!menu) return;
    Player* player = Player::getInstance();
    // Hides the finished step and stores the next one without drawing it. The even cases from 22
    // to 34 draw it on the next frame.
    auto moveTo = [this, player](int next) {
        hideAll();
        player->updateTutorialStep(next);
    };
    switch (step) {
    case 0:
    case 36:
        // Stored 36 means step 35 is up, pointing at the fight button, which stored step 35 had
        // locked along with the others.
        if (step == 36) setTouchable("FightButton", true);
        if (menu->isLeavingForBattle()) hideAll();
        break;
    case 21: {
        setTouchable("BuyButton", true);
        setTouchable("ImageBuyLarger", true);
        // The buy button's own latch, not any release in the hole: a drag that ends there buys nothing.
        const MenuTab* heroTab = menu->getTab(MainMenu::TAB_HERO);
        if (heroTab && heroTab->isBuyTouched()) {
            setTouchable("BuyButton", false);
            setTouchable("ImageBuyLarger", false);
            moveTo(22);
        }
        break;
    }
    case 22:
    case 24:
    case 26:
    case 28:
    case 30:
    case 32:
    case 34:
        // These steps have nothing to wait for: they are drawn on the first frame that finds them
        // stored, and the number goes to the odd one after.
        nextStep(true);
        m_fSharedTimer = 0.f;
        break;
    case 23:
        setTouchable("SkillButton", true);
        if (menu->m_bSkillTabTouched) moveTo(24);
        break;
    case 25:
        if (engine::ScrollPanel* panel = menu->getDragPanel()) {
            // The mana buff must stay under the hole: no scrolling here.
            panel->setScrollOffset({0.f, 0.f});
            // With the content no wider than the panel there is nothing left to scroll.
            // bringIntoPanel later asks the tab to lay itself out again, which gives back its
            // width.
            panel->setInnerContainerSize(panel->getContentSize());
        }
        setTouchable("Button_SkillMana", true);
        if (menu->m_bSkillTouched) moveTo(26);
        break;
    case 27:
        if (menu->m_bSkillBought) {
            // Locked again right after the purchase, so a second touch cannot buy once more while
            // the lesson goes on.
            setTouchable("View_PreViewBuyInvisible", false);
            setTouchable("Button_BuyOrEquip", false);
            moveTo(28);
        }
        break;
    case 29:
        setTouchable("Button_SkillLife", true);
        // The group button under the hole was locked with the skill tab's buttons.
        setTouchable("skill1", true);
        if (menu->m_bSkillGroupTouched) {
            setTouchable("Button_SkillLife", false);
            moveTo(30);
        }
        break;
    case 31:
        setTouchable("Button_SkillGL", true);
        // The sign of success here is the selection mark becoming visible, not a latch in the
        // menu.
        if (isShownWidget("select4")) moveTo(32);
        break;
    case 33:
        if (isShownWidget("select7")) moveTo(34);
        break;
    case 35:
        // Repeated each frame while step 34 is up, so that nothing but its veil reacts until the
        // player taps on.
        menu->setAllButtonEable(false);
        setTouchable("Button_BuyOrEquip", false);
        setTouchable("View_PreViewBuyInvisible", false);
        break;
    case 37:
        if (menu->m_bJewelTabTouched) {
            // From here on the next step is drawn in the same frame, without the pause of a frame
            // that moveTo leaves.
            hideAll();
            nextStep(true);
        }
        break;
    case 38:
    case 40:
        if (isShownWidget(step == 38 ? "JewelButton5" : "JewelButton6")) {
            hideAll();
            nextStep(true);
        }
        break;
    case 39:
    case 41:
    case 42: {
        // The menu keeps the jewel actions in one array, and its order is not that of the lesson:
        // step 39 reads entry 2, step 41 entry 0 and step 42 entry 1.
        const bool latch = step == 39 ? menu->m_bJewelLatches[2] : step == 41 ? menu->m_bJewelLatches[0] : menu->m_bJewelLatches[1];
        if (latch) {
            hideAll();
            nextStep(true);
        }
        break;
    }
    case 43:
        if (menu->m_bHeroTabTouched) {
            hideAll();
            if (MenuTab* heroTab = menu->getTab(MainMenu::TAB_HERO)) heroTab->selectButtonByName("Button_Intel");
            // Everything is locked for the closing words and stays so through stored steps 44 and
            // 45. Stored step 46 unlocks it again.
            menu->setAllButtonEable(false);
            setTouchable("BuyButton", false);
            setTouchable("ImageBuyLarger", false);
            nextStep(true);
        }
        break;
    case 46:
        // Done once per overlay. The gun button stands for all of them: if it can be touched
        // already, nothing is changed, and the check is made again next frame.
        if (!m_bMenuButtonsGivenBack) {
            const engine::Widget* guns = menuWidget("GunButton");
            if (!guns || !guns->isTouchEnabled()) {
                menu->setAllButtonEable(true);
                m_bMenuButtonsGivenBack = true;
            }
        }
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------- what is shown ----

void Tutorial::showArrow(Direction direction, double angle, float scale, const engine::Vec2& position) {
    // A second arrow is refused while one is up, so callers hide first to move it. A missing
    // picture leaves the step without an arrow and the rest goes on.
    if (m_ptrArrow) return;
    engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("arrowdown.png");
    if (!arrow) return;
    // `angle` is in degrees and tilts both the picture and the path of the bob. At 0, the sine
    // part is 0 and the cosine part 20, so an arrow pointing down moves straight up by 20 and
    // returns.
    const double radians = angle * std::numbers::pi / 180.0;
    const float s = static_cast<float>(std::sin(radians)) * ARROW_BOB;
    const float c = static_cast<float>(std::cos(radians)) * ARROW_BOB;
    const float degrees = static_cast<float>(angle);
    engine::Vec2 bob;
    switch (direction) {
    case UP_SIDE_DOWN:
        arrow->setRotation(degrees - 180.f);
        bob = {s, c};
        break;
    case DOWN:
        arrow->setRotation(degrees);
        bob = {s, c};
        break;
    case LEFT:
        arrow->setRotation(degrees + 90.f);
        // A quarter turn from the downward picture, so the bob turns as well: at angle 0 it goes
        // 20 to the left and back.
        bob = {-c, s};
        break;
    case RIGHT:
        arrow->setRotation(degrees - 90.f);
        bob = {c, s};
        break;
    }
    arrow->setScale(scale);
    arrow->setAnchorPoint({0.5f, 0.5f});
    arrow->setPosition(position);
    addChild(arrow, TOPLAYER);
    m_ptrArrow = arrow;
    m_ptrShownLayer = this;
    // The two moves are relative and cancel out, so the arrow does not drift however long it
    // repeats.
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(ARROW_BOB_SECONDS, bob), engine::MoveBy::create(ARROW_BOB_SECONDS, -bob))));
}

void Tutorial::hideArrow() {
    // Nothing to do when it is already gone, which lets hideAll run every frame.
    if (!m_ptrShownLayer || !m_ptrArrow) return;
    m_ptrArrow->removeFromParentAndCleanup(true);
    m_ptrArrow = nullptr;
    setParentLayerToNull();
}

void Tutorial::showGirlSprite(const engine::Vec2& position, const engine::Size& size, const std::string& key, bool rightSide) {
    // Girl and box go up and come down as a pair. The picture comes from the sheet loaded in init;
    // without it the box is not shown either, as it hangs on her.
    if (m_ptrGirl || m_ptrSpeechBox) return;
    engine::Sprite* girl = engine::Sprite::createWithSpriteFrameName("girl.png");
    if (!girl) return;
    // The picture is used as drawn on the right side and mirrored on the left, to suit the side
    // her words are on.
    girl->setFlippedX(!rightSide);
    // An empty size keeps the picture's own, which is what showStepGirl passes and what girlPlace
    // reckons with.
    if (size.width > 0.f || size.height > 0.f) girl->setContentSize(size);
    girl->setAnchorPoint({0.5f, 0.5f});
    girl->setPosition(position);
    addChild(girl, TOPLAYER);
    m_ptrGirl = girl;
    // Shown from here on, text or not: a girl without words must go when the step ends.
    m_ptrShownLayer = this;
    engine::NineSlice* box = engine::NineSlice::createWithSpriteFrameName("dialog.png", {20.f, 20.f, 20.f, 20.f});
    if (box) {
        box->setContentSize({SPEECH_WIDTH, SPEECH_HEIGHT});
        box->setAnchorPoint({0.5f, 0.5f});
        box->setPosition(speechBoxPosition(rightSide));
        girl->addChild(box, 1);
        m_ptrSpeechBox = box;
    }
    const std::string* text = m_ptrTutorialStrings ? m_ptrTutorialStrings->objectForKey(key) : nullptr;
    // With no table, no such key or an empty text, the girl and her box stay up without words.
    if (!text || text->empty() || !box) return;
    const bool chinese = Cover::isChinese();
    engine::Label* label = engine::Label::create(*text, chinese ? MainMenu::CN_FONT_NAME : MainMenu::EN_FONT_NAME,
                                                 chinese ? SPEECH_TEXT_SIZE_CN : SPEECH_TEXT_SIZE_EN);
    if (!label) return;
    if (!chinese) label->setHorizontalAlignment(engine::TextHAlignment::Left);
    // Dark on the light box, and wrapped inside it.
    label->setColor(SPEECH_TEXT_COLOUR);
    // Wraps at 700 - 50 = 650 with the height left open. With its left edge at 25, the text keeps
    // 25 units free on both sides.
    label->setDimensions({SPEECH_WIDTH - 50.f, 0.f});
    label->setAnchorPoint({0.f, 0.5f});
    // The anchor is at the left middle, so 55, half the box's height, centres any number of lines.
    label->setPosition(25.f, 55.f);
    box->addChild(label, 1);
    m_ptrShownLayer = this;
}

void Tutorial::hideGirlSprite() {
    // The box is her child and goes with her, so both pointers are cleared together.
    if (!m_ptrShownLayer || !m_ptrGirl) return;
    m_ptrGirl->removeFromParentAndCleanup(true);
    m_ptrGirl = nullptr;
    m_ptrSpeechBox = nullptr;
    setParentLayerToNull();
}

// Makes one veil panel that swallows the touches on it. The caller sets its size and place, and
// the touch test reads the panel's box at the time of the touch, so later resizing is respected.
engine::ColorLayer* Tutorial::createRestrictTouchArea(bool dark) {
    // Made at the screen's size and cut down by the caller: a colour layer made empty and grown
    // later is not drawn by the desktop backend.
    engine::ColorLayer* panel = engine::ColorLayer::create({0, 0, 0, static_cast<uint8_t>(dark ? VEIL_OPACITY : 0)});
    addChild(panel, BOTTOMLAYER);
    engine::TouchListener* touches = engine::TouchListener::create();
    // Without this a touch on the veil would also reach the buttons under it.
    touches->setSwallowTouches(true);
    touches->onTouchDown = [this, panel](const engine::Touch& touch) {
        // The panel's box is given in its parent's space, which is this overlay, so the touch has
        // to be brought there before the two are compared.
        const engine::Vec2 at = convertToNodeSpace(touch.getLocation());
        // A touch outside this panel is not claimed. Each panel answers for its own area, so a
        // touch in the hole is claimed by none of the four and goes on to the control beneath.
        if (!panel->getBoundingBox().containsPoint(at)) return false;
        // The script may take the veil down from here: keep this overlay while it does.
        engine::RefPtr<Tutorial> keep(this);
        // Unforced, so a waiting step stays up. The touch is claimed in either case.
        nextStep(false);
        return true;
    };
    engine::EventDispatcher::getInstance().addListener(touches, panel);
    return panel;
}

void Tutorial::restrictTouchArea(const engine::Vec2& centre, const engine::Size& size, bool dark) {
    // Calls while a veil is up are ignored, so the old one has to be taken down before the hole
    // can move.
    if (m_ptrVeilLeft || m_ptrVeilRight || m_ptrVeilTop || m_ptrVeilBottom) return;
    const float W = visible().width;
    const float H = visible().height;
    const float px = centre.x, py = centre.y, sw = size.width, sh = size.height;
    float mx = 0.f, my = 0.f;
    // A full-screen veil gets no adjustment. Otherwise positive values draw the panels in over the
    // hole's edge and negative ones leave it wider.
    if (sw != 0.f && sh != 0.f) {
        if (tallScreen()) {
            my = 1.f;
            mx = -4.f;
        } else {
            my = 6.f;
            mx = 6.f;
        }
    }
    auto g = getAboveZeroValue;
    m_ptrVeilLeft = createRestrictTouchArea(dark);
    m_ptrVeilRight = createRestrictTouchArea(dark);
    m_ptrVeilTop = createRestrictTouchArea(dark);
    m_ptrVeilBottom = createRestrictTouchArea(dark);
    if (sw == 0.f && sh == 0.f) {
        // No hole: one panel over everything.
        m_ptrVeilLeft->changeWidthAndHeight(W, H);
        m_ptrVeilLeft->setPosition(0.f, 0.f);
        for (engine::ColorLayer* panel : {m_ptrVeilRight, m_ptrVeilTop, m_ptrVeilBottom}) {
            panel->changeWidthAndHeight(0.f, 0.f);
            panel->setPosition(0.f, 0.f);
        }
        m_shownHole = {};
    } else {
        // With a hole of 100 by 80 around (400, 300), both adjustments at 6 and a view of 1136 by
        // 640, the left panel is 354 wide and the right one starts at 446 and is 690 wide,
        // reaching 1136. Between them 92 units stay open.
        m_ptrVeilLeft->changeWidthAndHeight(g(px - sw / 2.f + mx - 2.f), g(H));
        m_ptrVeilLeft->setPosition(0.f, 0.f);
        m_ptrVeilRight->changeWidthAndHeight(g(W - px - sw / 2.f + mx - 2.f), g(H));
        m_ptrVeilRight->setPosition(sw / 2.f + px - mx + 2.f, 0.f);
        // Fills just the strip between the side panels, so dark panels do not overlap and double
        // their shade. In the same example it is 92 wide, starts at 334 and is 306 high, up to
        // 640; the bottom one is 266 high.
        m_ptrVeilTop->changeWidthAndHeight(g(sw) - 2.f * mx + 4.f, g(H - py - sh / 2.f) + my);
        m_ptrVeilTop->setPosition(px - sw / 2.f + mx - 2.f, sh / 2.f + py - my);
        m_ptrVeilBottom->changeWidthAndHeight(g(sw) - 2.f * mx + 4.f, g(py - sh / 2.f) + my);
        m_ptrVeilBottom->setPosition(px - sw / 2.f + mx - 2.f, 0.f);
        // What is left uncovered between the four panels.
        const float left = px - sw / 2.f + mx - 2.f;
        const float bottom = py - sh / 2.f + my;
        // Has to follow the panel arithmetic above. The example gives (354, 266) with a size of 92
        // by 68, which is then moved to world space for getPrompt.
        m_shownHole = {convertToWorldSpace({left, bottom}), {sw - 2.f * mx + 4.f, sh - 2.f * my}};
    }
    if (sw != 0.f && sh != 0.f) {
        engine::NineSlice* frame = engine::NineSlice::createWithSpriteFrameName("kuang.png", {20.f, 20.f, 40.f, 40.f});
        if (frame) {
            // A little larger than the hole, so the frame lies around the opening. It is a picture
            // alone and takes no touches.
            frame->setContentSize(tallScreen() ? engine::Size{sw + 30.f, sh + 15.f} : engine::Size{sw + 10.f, sh + 6.f});
            frame->setAnchorPoint({0.5f, 0.5f});
            frame->setPosition(centre);
            addChild(frame, MIDDLELAYER);
            m_ptrHoleFrame = frame;
        }
    }
    m_ptrShownLayer = this;
}

void Tutorial::unRestrictTouchArea() {
    // Takes all four panels down together, along with the frame if one was made. It does nothing
    // when no veil is up.
    if (!m_ptrShownLayer || !m_ptrVeilLeft || !m_ptrVeilRight || !m_ptrVeilTop || !m_ptrVeilBottom) return;
    for (engine::Node* node : std::initializer_list<engine::Node*>{m_ptrVeilLeft, m_ptrVeilRight, m_ptrVeilTop,
                                                                   m_ptrVeilBottom, m_ptrHoleFrame})
        if (node) node->removeFromParentAndCleanup(true);
    m_ptrVeilLeft = m_ptrVeilRight = m_ptrVeilTop = m_ptrVeilBottom = nullptr;
    m_ptrHoleFrame = nullptr;
    // Otherwise getPrompt would go on reporting a hole that is no longer there.
    m_shownHole = {};
    setParentLayerToNull();
}

// The shown layer is the mark that something is up, and the hide methods refuse to work without
// it. It may therefore be cleared only when the last of veil, arrow and girl is gone, whichever
// goes last.
void Tutorial::setParentLayerToNull() {
    if (!m_ptrVeilLeft && !m_ptrVeilRight && !m_ptrVeilTop && !m_ptrVeilBottom && !m_ptrArrow && !m_ptrGirl)
        m_ptrShownLayer = nullptr;
}

// The sides are numbered 0 left, 1 right, 2 top and 3 bottom. The result is null for other numbers
// and while no veil is up.
engine::ColorLayer* Tutorial::getVeil(int side) const {
    switch (side) {
    case 0:
        return m_ptrVeilLeft;
    case 1:
        return m_ptrVeilRight;
    case 2:
        return m_ptrVeilTop;
    case 3:
        return m_ptrVeilBottom;
    default:
        return nullptr;
    }
}

// Reports what is on screen and how it can be moved on, without changing anything. Hole and veil
// point are in world space.
Tutorial::Prompt Tutorial::getPrompt() const {
    Prompt prompt;
    prompt.storedStep = Player::getInstance()->TutorialStep();
    prompt.veil = m_ptrVeilLeft != nullptr;
    auto wait = m_waitFlags.find(prompt.storedStep);
    // The same test nextStep makes for an unforced call: a step missing from the table does not
    // wait. Being const, this looks the step up without adding an entry.
    prompt.veilTapMovesOn = prompt.veil && (wait == m_waitFlags.end() || !wait->second);
    prompt.hole = m_shownHole;
    prompt.girl = m_ptrGirl != nullptr;
    prompt.arrow = m_ptrArrow != nullptr;
    if (prompt.veil) {
        // The left panel always covers the screen's left edge (or all of it).
        const engine::Rect left = m_ptrVeilLeft->getBoundingBox();
        // One unit in from the left edge at half height, a spot to tap that lies on the veil
        // whether there is a hole or not.
        prompt.veilPoint = convertToWorldSpace({left.getMinX() + 1.f, left.getMidY()});
    }
    return prompt;
}
