/*
 * Runs the main menu screen: builds its layout, six tabs and dialogs, sells skills and guns, and
 * leaves for the battle or the title. init lays out the shell before it makes the tabs, then lays
 * everything out again; onEnter fills the texts and starts the lessons. The tabs share one drag
 * panel, and switchToTab puts the chosen tab's root into it before entering the tab. openDialog
 * and closeDialog keep the set of open dialogs, the grey layer and the disabled buttons in step.
 * Store answers and login awards arrive in static fields that update looks at every frame. The
 * hero, the money and the weapons belong to the Player singleton and outlast the menu.
 */
#include "menu/MainMenu.h"

#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "battle/HeroArmatureUtil.h"
#include "catalogue/Achievement.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/JniUtil.h"
#include "core/Loading.h"
#include "core/Notice.h"
#include "core/Player.h"
#include "core/StorePacks.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/KeyListener.h"
#include "engine/event/LifecycleListener.h"
#include "engine/event/Touch.h"
#include "engine/event/TouchListener.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Label.h"
#include "engine/node/NineSlice.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/Dictionary.h"
#include "engine/resource/Files.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "menu/AchievementLayer.h"
#include "menu/MenuTab.h"
#include "menu/ShopLayer.h"
#include "menu/RecommendWeaponLayer.h"
#include "menu/SignInLayer.h"
#include "menu/TabLayer.h"
#include "menu/Tutorial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

// Constructed during static initialisation, this hands resetStatics to GameStatics. A static field
// added to this class with a value that must not carry over needs its own line in resetStatics.
static const GameStatics::Registration s_statics("MainMenu", &MainMenu::resetStatics);

// -1 means that no award is waiting. Another value is the day to show; showSignInLayer takes it
// and puts -1 back, so each report is handled once.
int MainMenu::s_nLoginAward = -1;
bool MainMenu::s_bIsWeekend = false;
// Together with s_nPay4Money this describes an ordinary pack: true counts the amount towards the
// coin achievement, false towards the crystal one. It is not read for an offer's result.
bool MainMenu::s_bIsPay4Coin = false;
int MainMenu::s_nPay4Money = 0;
// -1 marks the result of an ordinary pack, another value is the product number of an offer.
// applyStoreResult branches on it, so it must be set before s_bNeedUpdateCoinCrystal is seen true.
int MainMenu::s_nAddtionalPayIndex = -1;
bool MainMenu::s_bAddtionalPaySuccess = false;
// The gate for the payment fields above: applyStoreResult reads them only while this is true and
// clears it when it is done.
bool MainMenu::s_bNeedUpdateCoinCrystal = false;
// A request for the title music. onEnterTransitionDidFinish clears it in either case, so a request
// met while the player's music is off is dropped, not kept for later.
bool MainMenu::bChangeBgm = false;
// Holds one reference of its own, taken in setupLanguage4Strings and given back there or in
// resetStatics. Null until a table has loaded; getString then answers with the key.
engine::Dictionary* MainMenu::m_ptrStrings = nullptr;
// The menu initialised last. It is a plain pointer without a reference, and the destructor clears
// it only if it still points to the menu being destroyed, so a newer menu's entry survives.
MainMenu* MainMenu::s_ptrMainMenu = nullptr;

namespace {
// Keys already reported missing: the menu refreshes its labels often and one line is enough.
std::set<std::string>& reportedMissingKeys() {
    // Built on first use, so it exists whatever the order in which the statics of different source
    // files are initialised.
    static std::set<std::string> s_keys;
    return s_keys;
}
// The menu's fixed labels that switch to the English font; the long descriptions of the gun and
// skill previews also shrink to fit their panels.
struct EnglishFontRule {
    const char* label;
    // False changes only the font and leaves the size that the layout gave the label.
    bool smaller;
};
constexpr float EN_SMALL_FONT_SIZE = 17.f;
constexpr EnglishFontRule ENGLISH_FONT_RULES[] = {
    {"HeroNextLvLabel", false},    {"HeroUnlockLabel", false},       {"HeroUnlockStage", false},
    {"Label_GunDescrip1", true},   {"Label_GunDescrip2", true},      {"Label_GunPlus1", true},
    {"Label_GunPlus2", true},      {"Label_GunPlus3", true},         {"Label_Gun_InlayJewel", true},
    {"Label_GunDamage", true},     {"AchievementInforLabel", false}, {"AchievementProgressLabel", false},
    {"Label_SkillDescrip2", true}, {"Label_SkillDamage", true},      {"Label_SkillNextDamage", true},
    {"Label_SkillManaCost", true}, {"Label_SkillCD", true},
};

// --- sounds, pictures and texts the shell names ---
constexpr const char* SOUND_BUTTON = "Audio/ui/button.ogg";
constexpr const char* SOUND_TAB = "Audio/ui/tab.ogg";
constexpr const char* SOUND_UPGRADE = "Audio/ui/upgrade.ogg";
constexpr const char* SOUND_EQUIPED = "Audio/ui/equiped.ogg";
constexpr const char* TITLE_MUSIC = "Audio/title.ogg";
// Bare names: loadOrUnloadEffectSoundInUI puts "Audio/ui/" in front of them. A new interface sound
// needs an entry here to be preloaded.
constexpr const char* UI_SOUNDS[] = {"button.ogg",   "tab.ogg",     "upgrade.ogg",       "disabled.ogg",
                                     "selected.ogg", "equiped.ogg", "skill_selected.ogg"};
constexpr const char* BACKGROUND_FILE = "MainMenu/background.png";
constexpr const char* GRID_FILE = "MainMenu/backwithgird.jpg";
constexpr const char* GRID_RIGHT_FILE = "MainMenu/backwithgrid_r.jpg";
constexpr float GRID_ANCHOR_X = 0.5654f;
constexpr float GRID_ANCHOR_Y = 0.53125f;
constexpr float GRID_RIGHT_X = 936.f;
constexpr float GRID_RIGHT_OVERLAP = 85.f;

// Top bar placement.
constexpr float STAGE_Y_BELOW_TOP = 36.f;
constexpr float COUNTER_Y_BELOW_TOP = 34.f;
constexpr float COUNTER_SHIFT_X = 8.f;
constexpr float STAGE_CAPTION_SPAN = 214.f;
constexpr float STAGE_DIGIT_WIDTH = 10.f;
constexpr float TAB_BUTTON_NARROWING = 40.f;
constexpr float FREE_COIN_ABOVE_STAGE = 3.f;

// Tab view and preview panel.
constexpr float TAB_VIEW_MARGIN = 200.f;
constexpr float TAB_VIEW_WIDTH = 974.f;
constexpr float PREVIEW_RIGHT_MARGIN = 18.f;
constexpr float SCAN_LINE_NARROWING = 28.f;
constexpr float SCAN_LINE_BELOW_TOP = 15.f;
constexpr float SCAN_LINE_SECONDS = 3.f;
constexpr float PANEL_NARROWING = 130.f;
constexpr float NARROW_PANEL = 630.f;
constexpr float NARROW_PREVIEW_SCALE = 0.9f;
constexpr float NARROW_PREVIEW_SHIFT_X = 35.f;
constexpr float NARROW_PREVIEW_SHIFT_Y = 20.f;
constexpr float NARROW_ACHIEVEMENT_PANEL = 830.f;
constexpr float ACHIEVEMENT_BACK_NARROWING = 50.f;
constexpr float ACHIEVEMENT_BACK_WIDTH = 780.f;
constexpr float ACHIEVEMENT_PANEL_GAP = 20.f;
constexpr float ACHIEVEMENT_PANEL_NARROWING = 10.f;
constexpr float UNLOCK_NUMBER_GAP = 4.f;
// Left of the reward caption: its crystal icon and a gap.
constexpr float ACHIEVEMENT_REWARD_ICON_ROOM = 40.f;
constexpr float ACHIEVEMENT_INFOR_HEIGHT = 40.f;
constexpr float UNLOCK_LABEL_Y_EN = 2.f;

// Tags' beats.
constexpr float TAG_BEAT_SECONDS = 0.1f;
constexpr float TAG_REST_SECONDS = 5.f;
constexpr float TAG_SCALE_HIGH = 1.2f;
constexpr float TAG_SCALE_LOW = 1.0f;
constexpr float WEEKEND_SCALE_HIGH = 1.5f;
constexpr float WEEKEND_SCALE_LOW = 1.3f;
constexpr int TAG_BEAT_ACTION = 20130101;

// Stage-2 and stage-3 tutorial segments.
constexpr int TUTORIAL_STEP_BUY_SKILL = 19;
constexpr int TUTORIAL_STEP_JEWEL = 36;
// An index into the profile's jewel list. By the list's order, type index / 5 and grade index % 5,
// it is type 1, grade 0.
constexpr int TUTORIAL_JEWEL_POSITION = 5;
constexpr int TUTORIAL_JEWEL_GIFT = 3;

// Weapon offer.
constexpr int OFFER_GRENADE_PRODUCT = Player::LAST_OFFER_PRODUCT;
constexpr int OFFER_GRENADES = 10;
// The offer appears after battles of these stages, and for grenades at this many or fewer.
constexpr int OFFER_FIRST_STAGE = 4;
constexpr int OFFER_LAST_STAGE = 20;
constexpr int OFFER_GRENADES_LOW = 5;
constexpr float OFFER_BELOW_CENTRE = 20.f;
struct OfferedGun {
    int product;
    int weaponIndex;
};
// The weapon indexes are those getRecommendGunIndexForTarn can return: 10, 20 and 11. Apart from
// the grenade product, a product without a row here makes deliverOffer hand out nothing.
constexpr OfferedGun OFFERED_GUNS[] = {{12, 10}, {13, 20}, {14, 11}};

const engine::Color3B WHITE{255, 255, 255};
const engine::Color3B RED{255, 0, 0};
const engine::Color3B YELLOW{255, 255, 0};
const engine::Color3B DIMMED{150, 150, 150};
const engine::Color3B LEVEL_GREEN{0, 255, 0};
const engine::Color3B LEVEL_MAGENTA{255, 0, 255};
const engine::Color3B LEVEL_ORANGE{255, 127, 0};
constexpr const char* ROMAN[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
constexpr float LEVEL_NAME_FONT_SIZE = 16.f;

// Chinese captions: widget of the menu's layout -> frame.
struct Caption {
    const char* widget;
    const char* frame;
};
constexpr Caption CHINESE_CAPTIONS[] = {
    {"View_Back", "back_cn.png"},
    {"View_Next", "next_cn.png"},
    {"ImageStage", "ui-2_09_cn.png"},
    {"View_Buy", "ui-2_14_cn.png"},
    {"View_BuyGrenade", "ui-2_BUY_cn.png"},
    {"MainMenu_FreeCoinView", "freecoin_cn.png"},
    {"ImageMaxLv", "max_cn.png"},
    {"HeroTab_MaxLV", "max_cn.png"},
    {"Jewel_BuyImage", "jewel_buy_cn.png"},
    {"Jewel_InlayImage", "jewel_inlay_cn.png"},
    {"Jewel_EvolveImage", "jewel_evolve_cn.png"},
    {"JewelConfirmTitle", "jewel_inlay_cn.png"},
    {"JewelConfirmOKImage", "ok_cn.png"},
    {"JewelConfirmCancelImage", "cancel_cn.png"},
    {"AchievementButtonImage", "achievement_clalm_cn.png"},
    {"ImageBuy", "ui-2_BUY_cn.png"},
    {"ImageUpGrade", "ui-2_14_cn.png"},
    {"ImageEquip", "ui-2_EQUIP_cn.png"},
    {"ImageEquiped", "jewel_inlay_cn.png"},
};
constexpr engine::Vec2 CHINESE_BUY_SHIFT{-40.f, 3.f};
constexpr float CHINESE_STAGE_SHIFT = -15.f;

// Where the hero stands until a tab places it.
constexpr engine::Vec2 HERO_PLACE{260.f, 150.f};

// Skills by type the preview resources belong to (the skill table's order).
constexpr int SKILL_ATOM = 5;

engine::Director& director() {
    return engine::Director::getInstance();
}

void playSound(const char* file) {
    Util::playSound(file, false);
}

// Counts by dividing by ten until one digit is left: 305, 30, 3 gives 3, and 0 gives 1. The value
// is widened first because the magnitude of the smallest int does not fit in an int.
int decimalDigits(int value) {
    int digits = 1;
    for (long long v = std::llabs(static_cast<long long>(value)); v >= 10; v /= 10) ++digits;
    return digits;
}

void setShown(engine::Node* node, bool shown) {
    // Null is accepted on purpose: bindWidget returns null for a widget the layout lacks, and the
    // callers pass such members on without a test of their own.
    if (node) node->setVisible(shown);
}

void setTouchable(engine::Widget* widget, bool touchable) {
    if (widget) widget->setTouchEnabled(touchable);
}

// Stops the touch of a widget that a tab or dialog may have hidden along with its tree.
void setShownAndTouchable(engine::Widget* widget, bool on) {
    setShown(widget, on);
    setTouchable(widget, on);
}

bool anyTabOf(std::initializer_list<int> tabs, int tab) {
    return std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
}

} // namespace

// ================================ statics and text =================================

void MainMenu::setupFont4Strings(engine::Node* menuRoot, std::span<engine::Node* const> tabRoots) {
    // Chinese keeps the fonts of the layout. For English the label is sought under the menu's root
    // first and then in the tabs' roots, and the search ends at the first match. Null entries
    // among the tab roots are skipped.
    if (Cover::isChinese() || !menuRoot) return;
    for (const EnglishFontRule& rule : ENGLISH_FONT_RULES) {
        auto* text = engine::findWidgetAs<engine::Text>(menuRoot, rule.label);
        // A tab that is not shown keeps its layout out of the menu's tree.
        for (engine::Node* tabRoot : tabRoots)
            if (!text && tabRoot) text = engine::findWidgetAs<engine::Text>(tabRoot, rule.label);
        if (!text) {
            engine::logWarning(std::string("MainMenu: the menu has no text label ") + rule.label +
                               "; its English font is not set");
            continue;
        }
        text->setFontName(EN_FONT_NAME);
        if (rule.smaller) text->setFontSize(EN_SMALL_FONT_SIZE);
    }
}

// The new table is loaded before the old one is given up, so a file that cannot be read leaves the
// menu with its earlier texts. On the very first load there is nothing to keep, and getString
// shows keys.
void MainMenu::setupLanguage4Strings() {
    const char* file = Cover::isChinese() ? STRINGS_FILE_CN : STRINGS_FILE_EN;
    engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(file);
    if (!table) {
        engine::logWarning(std::string("MainMenu: text table ") + file +
                           " could not be loaded; keeping the previous one");
        return;
    }
    // The new reference is taken before the old one is dropped; even if both pointers named the
    // same table it would not be destroyed in between.
    table->retain();
    if (m_ptrStrings) m_ptrStrings->release();
    m_ptrStrings = table;
    // A fresh table may lack other keys than the last one, so each missing key may be reported
    // once more.
    reportedMissingKeys().clear();
}

// Always returns something to show, falling back to the key itself, so callers need no test for
// missing text.
std::string MainMenu::getString(const std::string& key) {
    const std::string* text = m_ptrStrings ? m_ptrStrings->objectForKey(key) : nullptr;
    if (text) return *text;
    // insert reports true only when the key was not in the set yet, which limits the warning to
    // one line per key and table.
    if (reportedMissingKeys().insert(key).second)
        engine::logWarning("MainMenu: text \"" + key + "\" is missing from the text table; showing the key");
    return key;
}

// The table is released and the pointer nulled together, so a later getString falls back to the
// key instead of reading a destroyed table. The menu pointer is only forgotten, since it owns
// nothing. The two hooks s_tutorialFactory and s_leaveToBattle are left as they are.
void MainMenu::resetStatics() {
    s_nLoginAward = -1;
    s_bIsWeekend = false;
    s_bIsPay4Coin = false;
    s_nPay4Money = 0;
    s_nAddtionalPayIndex = -1;
    s_bAddtionalPaySuccess = false;
    s_bNeedUpdateCoinCrystal = false;
    bChangeBgm = false;
    if (m_ptrStrings) m_ptrStrings->release();
    m_ptrStrings = nullptr;
    s_ptrMainMenu = nullptr;
    reportedMissingKeys().clear();
}

void MainMenu::updateText(engine::Text* label, const std::string& key) {
    if (!label) return;
    if (!Cover::isChinese()) label->setFontName(EN_FONT_NAME);
    label->setText(getString(key));
}

// Shows a name with its level as a Roman numeral: level 4 adds ".IV" and takes ACCENT_COLOR. A
// level outside 1 to 10 adds no numeral and keeps the label's present colour. Two labels stand for
// one name, the bitmap label for English and a plain one beside it for Chinese, and just one of
// them is visible. A label without a parent is ignored, because the plain one has to be added next
// to it.
void MainMenu::updateLevelNameLabel(engine::TextBMFont* label, const std::string& key, int level) {
    if (!label || !label->getParent()) return;
    std::string text = getString(key);
    engine::Color3B color = label->getColor();
    if (level >= 1 && level <= 10) {
        text += std::string(".") + ROMAN[level - 1];
        if (level <= 3)
            color = LEVEL_GREEN;
        else if (level <= 6)
            color = ACCENT_COLOR;
        else if (level <= 9)
            color = LEVEL_MAGENTA;
        else
            color = LEVEL_ORANGE;
    }
    // One plain label per bitmap label: a second call rewrites the first one's text.
    const std::string plainName = std::string(label->getName()) + "_plain";
    auto* plain = engine::findWidgetAs<engine::Text>(label->getParent(), plainName);
    // The search goes down the whole subtree, so a match under another parent is some other
    // label's companion; it is not reused and a new one is made.
    if (!plain || plain->getParent() != label->getParent()) {
        plain = engine::Text::create(text, Cover::isChinese() ? CN_FONT_NAME : EN_FONT_NAME, LEVEL_NAME_FONT_SIZE);
        if (!plain) return;
        plain->setName(plainName);
        label->getParent()->addChild(plain, 1);
    }
    // Place, anchor and colour are copied on each call, so the plain label follows the bitmap
    // label when a caller has moved it in the meantime.
    plain->setPosition(label->getPositionX() - 3.f, label->getPositionY() + 4.f);
    plain->setAnchorPoint(label->getAnchorPoint());
    plain->setText(text);
    plain->setColor(color);
    label->setColor(color);
    const bool chinese = Cover::isChinese();
    plain->setVisible(chinese);
    label->setVisible(!chinese);
    // The bitmap label gets the text only in English. In Chinese it is hidden and keeps whatever
    // it said before.
    if (!chinese) label->setText(text);
}

// ==================================== building =====================================

engine::Scene* MainMenu::createScene() {
    // If the menu itself cannot be made, the scene is still returned, empty; null comes back only
    // when there is no scene.
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (MainMenu* menu = create()) scene->addChild(menu);
    return scene;
}

MainMenu* MainMenu::create() {
    return engine::createAutoreleased<MainMenu>();
}

MainMenu::~MainMenu() {
    if (s_ptrMainMenu == this) s_ptrMainMenu = nullptr;
    // The hero the menu made goes on to the battle, which lets go of it when it ends, and stays
    // with the profile while the title runs (the title's start then comes straight back here).
    // A menu that goes any other way (the end of the process) gives it back.
    Player* player = Player::getInstance();
    // The hero is released only if this menu made it, it is still the profile's hero, and neither
    // the battle nor the title was asked for. The profile's pointer is cleared before the release,
    // so nobody finds a destroyed hero there.
    if (!m_bBattleRequested && !m_bLeftForTitle && player->m_ptrHero && player->m_ptrHero == m_ptrOwnHero) {
        Hero* hero = player->m_ptrHero;
        player->m_ptrHero = nullptr;
        hero->release();
    }
    // These dialogs hold a reference taken when they were made, because a closed dialog has no
    // parent to keep it alive. The sign-in pointer is null after a claim, when its reference has
    // already been handed over.
    for (engine::Node* kept : std::initializer_list<engine::Node*>{m_ptrJewelConfirmLayer, m_ptrSignInLayer,
                                                                  m_ptrRecommendWeaponLayer})
        if (kept) kept->release();
}

// Finds a widget of the layout by name and type and, if given a callback, wires it to a member
// function. A missing widget is logged and returned as null, so each caller has to test before
// use. The listener keeps a plain pointer to the menu; the widgets hang under the menu's own tree.
template <class T> T* MainMenu::bindWidget(const char* name, Callback callback) {
    T* found = m_ptrRoot ? engine::findWidgetAs<T>(m_ptrRoot, name) : nullptr;
    if (!found) {
        engine::logWarning(std::string("MainMenu: the layout has no ") + name);
        return nullptr;
    }
    if (callback)
        found->addTouchEventListener(
            [this, callback](engine::Ref* sender, engine::Widget::TouchEventType event) { (this->*callback)(sender, event); });
    return found;
}

engine::Widget* MainMenu::widget(const std::string& name) const {
    return m_ptrRoot ? engine::findWidget(m_ptrRoot, name) : nullptr;
}

bool MainMenu::init() {
    // The design resolution first: the base layer takes the visible size of the moment.
    director().setDesignResolution({DESIGN_WIDTH, DESIGN_HEIGHT}, engine::ResolutionPolicy::Expand);
    if (!Layer::init()) return false;
    s_ptrMainMenu = this;
    // The tabs fill texts while they are built and entered; the table is loaded again on entry.
    setupLanguage4Strings();
    // The stage is read once here. Locks, lessons and the stage number use this copy, so they stay
    // consistent with each other for as long as the menu lives.
    m_nEntryStage = Player::getInstance()->Stage();
    // The sheets come before the layout and the tabs, whose pictures are looked up by frame name.
    loadMissingSheets();
    Deserialize();

    // The common layer for the menu's layout, and the parent argument that each tab's create
    // function receives. It must therefore exist before the background and the tabs are built.
    m_ptrWidgetLayer = engine::Layer::create();
    addChild(m_ptrWidgetLayer);
    initMainMenuBackGround();
    initTabView();
    // The shell's places first: the tabs are built for the panel's size.
    layoutScreen();

    initHeroTab();
    initSkillTab();
    initGunTab();
    initShopTab();
    initJewelTab();
    initJewelConfirmLayer();
    initAchievementTab();
    initSignInLayer();
    initRecommendWeaponLayer();

    setTouchable(m_ptrPreviewButton, false);
    setTouchable(m_ptrPreviewInvisible, false);
    // The hero tab is current: its button alone is shown.
    showTabButtons(TAB_HERO);
    loadOrUnloadEffectSoundInUI(LOAD);
    initTouchListener();
    // The first layoutScreen ran before any tab existed and could only place the shell. This
    // second pass reaches the finished tabs through layoutForScreen.
    layoutScreen();
    engine::LifecycleListener::onScreenResized(this, [this] { layoutScreen(); });
    return true;
}

void MainMenu::loadMissingSheets() {
    auto& frames = engine::SpriteFrameCache::getInstance();
    const auto& files = engine::Files::getInstance();
    // A sheet already in the cache is not read again, and one whose file does not exist is passed
    // over without an error.
    for (const char* sheet : SHEETS)
        if (!frames.isSpriteFramesWithFileLoaded(sheet) && files.isFileExist(sheet))
            frames.addSpriteFramesWithFile(sheet);
}

void MainMenu::Deserialize() {
    Player* player = Player::getInstance();
    // Despite the name nothing is read from a file here: the method sees to it that the profile
    // has a hero and puts that hero into this menu. A hero that already exists, for instance after
    // the title, is taken over.
    if (!player->m_ptrHero) {
        Hero* hero = Hero::create();
        if (!hero) return;
        hero->retain();
        player->m_ptrHero = hero;
        // Remembered so that the destructor can tell the hero made here from one this menu merely
        // took over.
        m_ptrOwnHero = hero;
    }
    Hero* hero = player->m_ptrHero;
    // A node has one parent at a time, so a hero still attached elsewhere is taken out first. The
    // reference held through the profile keeps it alive between the two steps.
    if (hero->getParent()) hero->removeFromParentAndCleanup(true);
    // Hidden until a tab places and shows it; its previews start its update themselves.
    addChild(hero, 1);
    hero->setPosition(HERO_PLACE);
    hero->setVisible(false);
}

void MainMenu::initMainMenuBackGround() {
    const engine::Size visible = director().getVisibleSize();
    m_ptrRoot = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!m_ptrRoot) {
        // Without its layout the menu is an empty screen that still leaves by the back key.
        engine::logError(std::string("MainMenu: layout ") + LAYOUT_FILE + " could not be loaded");
        Notice::setPendingDamage(LAYOUT_FILE); // the game goes back and says so (Loading::menuOrTitle)
        // Returning here leaves m_ptrRoot null. bindWidget, widget, initTabView and layoutHeader
        // all test it, and the members that would have been bound stay null.
        return;
    }
    m_ptrRoot->setContentSize(visible);
    m_ptrWidgetLayer->addChild(m_ptrRoot);

    // The backdrop: a stretched nine-slice and, behind it, the grid the tabs move about.
    if (engine::NineSlice* background = engine::NineSlice::create(BACKGROUND_FILE, engine::Rect(0, 0, 1024, 512),
                                                                 engine::Rect(130, 245, 10, 10))) {
        background->setPreferredSize({background->getContentSize().width, visible.height});
        background->setPosition(visible.width / 2.f, visible.height / 2.f);
        m_ptrRoot->addChild(background, -1);
    }
    if ((m_ptrGridBackdrop = engine::Sprite::create(GRID_FILE))) {
        // The backdrop's anchor lies off its middle. It is the point put at the centre of the
        // screen, and also the one about which layoutTabView later scales the picture.
        m_ptrGridBackdrop->setAnchorPoint({GRID_ANCHOR_X, GRID_ANCHOR_Y});
        m_ptrGridBackdrop->setPosition(visible.width / 2.f, visible.height / 2.f);
        m_ptrRoot->addChild(m_ptrGridBackdrop, -2);
        // The two strips continue the grid to the right, in the backdrop's own coordinates. With a
        // strip 400 wide the first runs from 936 to 1336 and the second starts at 400 + 936 - 85 =
        // 1251, so they overlap by 85 and show no seam.
        float x = GRID_RIGHT_X;
        for (int i = 0; i < 2; ++i) {
            engine::Sprite* right = engine::Sprite::create(GRID_RIGHT_FILE);
            if (!right) break;
            right->setAnchorPoint({0.f, 0.f});
            right->setPosition(x, 0.f);
            m_ptrGridBackdrop->addChild(right);
            x = right->getContentSize().width + GRID_RIGHT_X - GRID_RIGHT_OVERLAP;
        }
    }

    // Stage caption and number, centred together over their frame.
    m_ptrTopBar = bindWidget("TopBar");
    m_ptrImageStage = bindWidget<engine::ImageView>("ImageStage");
    m_ptrLabelStage = bindWidget<engine::TextAtlas>("LabelStage");
    if (m_ptrLabelStage) {
        m_ptrLabelStage->setCharOffset(-5.f);
        // The number has to be set before its width is measured for the centring below.
        m_ptrLabelStage->setStringValue(Util::TtoS(m_nEntryStage));
    }
    if (m_ptrImageStage && m_ptrLabelStage) {
        const float numberWidth = m_ptrLabelStage->getContentSize().width;
        const float captionWidth = m_ptrImageStage->getContentSize().width;
        // Moves the caption by half the space that caption and number leave free in the span, with
        // a correction per digit. For a caption 100 wide, a number 60 wide and stage 12: (214 - 60
        // - 100 + 2 * 10) * 0.5 = 37.
        const float shift = (STAGE_CAPTION_SPAN - numberWidth - captionWidth +
                             static_cast<float>(decimalDigits(m_nEntryStage)) * STAGE_DIGIT_WIDTH) *
                            0.5f;
        m_ptrImageStage->setPositionX(m_ptrImageStage->getPositionX() + shift);
    }

    m_ptrMoneyLabel = bindWidget<engine::TextAtlas>("MoneyLabel");
    m_ptrDiamondLabel = bindWidget<engine::TextAtlas>("DiamondLabel");
    // The sideways shift is added once, while building. layoutHeader later changes only the height
    // of the counters, so repeated layouts do not push them further.
    for (engine::TextAtlas* counter : {m_ptrMoneyLabel, m_ptrDiamondLabel}) {
        if (!counter) continue;
        counter->setCharOffset(-4.f);
        counter->setPositionX(counter->getPositionX() + COUNTER_SHIFT_X);
    }
    refreshCoinAndCrystalLabel();

    m_tabButtons[TAB_HERO] = bindWidget<engine::Button>("HeroButton", &MainMenu::heroTabCallBack);
    m_tabButtons[TAB_SKILL] = bindWidget<engine::Button>("SkillButton", &MainMenu::skillTabCallBack);
    m_tabButtons[TAB_GUN] = bindWidget<engine::Button>("GunButton", &MainMenu::gunTabCallBack);
    m_tabButtons[TAB_SHOP] = bindWidget<engine::Button>("ShopButton", &MainMenu::shopTabCallBack);
    m_tabButtons[TAB_JEWEL] = bindWidget<engine::Button>("JewelButton", &MainMenu::jewelTabCallBack);
    m_tabButtons[TAB_ACHIEVEMENT] = bindWidget<engine::Button>("AchieveButton", &MainMenu::achievementTabCallBack);
    // The four main tab buttons touch only their middle, so neighbours never steal a touch.
    for (int tab = TAB_HERO; tab <= TAB_SHOP; ++tab) {
        engine::Button* button = m_tabButtons[tab];
        if (!button) continue;
        const engine::Size size = button->getContentSize();
        // The button must stop taking its size from its picture first, or the narrower size set
        // next would not hold. A button 160 wide then reacts over 120, while its height stays.
        button->setSizeFollowsImage(false);
        button->setContentSize({std::max(0.f, size.width - TAB_BUTTON_NARROWING), size.height});
    }
    m_ptrBackButton = bindWidget<engine::Button>("BackButton", &MainMenu::backButtonCallBack);
    m_ptrFightButton = bindWidget<engine::Button>("FightButton", &MainMenu::fightButtonCallBack);
    for (const char* caption : {"View_Back", "View_Next"})
        if (engine::Widget* view = bindWidget(caption)) view->setScale(0.9f);

    m_ptrSkillNew = bindWidget("SkillNew");
    m_ptrGunNew = bindWidget("GunNew");
    m_ptrJewelNew = bindWidget("JewelNew");
    m_ptrAchievementNew = bindWidget("AchievementNew");
    m_ptrShopDiscount = bindWidget("ShopDiscount");
    m_ptrButtonGold = bindWidget<engine::Button>("ButtonGold", &MainMenu::shopTabCallBack);
    m_ptrButtonCrystal = bindWidget<engine::Button>("ButtonCrystal", &MainMenu::shopTabCallBack);
    m_ptrFreeCoinButton = bindWidget("MainMenu_FreeCoinButton", &MainMenu::freeCoinCallBack);
    if (m_ptrFreeCoinButton) m_ptrFreeCoinButton->setVisible(false);
    if (engine::Widget* coming = bindWidget("Coming_Label")) coming->setVisible(false);

    Player* player = Player::getInstance();
    showNewView(m_ptrSkillNew, player->SkillNew());
    showNewView(m_ptrGunNew, player->WeaponNew());
    showNewView(m_ptrJewelNew, player->JewelNew());
    showNewView(m_ptrAchievementNew, checkAchievementHasNew());
    showNewView(m_ptrShopDiscount, s_bIsWeekend);
}

void MainMenu::initTabView() {
    if (!m_ptrRoot) return;
    m_ptrViewTab = bindWidget("View_Tab");
    m_ptrPreviewPanel = bindWidget("View_PreView");
    if (m_ptrPreviewPanel) {
        m_ptrPreviewPanel->setVisible(false);
        // The panel's height in the layout is kept, because layoutTabView may raise the panel and
        // has to start from the same value each time.
        m_previewPanelY = m_ptrPreviewPanel->getPositionY();
    }
    m_ptrScanLine = bindWidget("ScanLine");
    if (m_ptrScanLine && m_ptrPreviewPanel) {
        const engine::Size preview = m_ptrPreviewPanel->getContentSize();
        // The line is 28 narrower than the panel and starts 15 below its top edge. It has to stand
        // there before restartScanLine, which takes the current place as the top of the run.
        m_ptrScanLine->setContentSize({preview.width - SCAN_LINE_NARROWING, m_ptrScanLine->getContentSize().height});
        m_ptrScanLine->setPosition(preview.width * 0.5f, preview.height - SCAN_LINE_BELOW_TOP);
        restartScanLine();
    }

    m_ptrPreviewButton = bindWidget<engine::Button>("Button_BuyOrEquip", &MainMenu::buyOrEquipCallBack);
    m_ptrPreviewInvisible = bindWidget("View_PreViewBuyInvisible", &MainMenu::preViewBuyInvicibleCallBack);
    m_ptrSkillCostLabel = bindWidget<engine::TextAtlas>("Label_SkillCost");
    if (m_ptrSkillCostLabel) m_ptrSkillCostLabel->setCharOffset(-4.f);
    m_ptrPreviewGold = bindWidget("ImagePreViewGold");
    m_ptrPreviewDiamond = bindWidget("ImagePreViewDiamond");
    const bool chinese = Cover::isChinese();
    m_fUnlockLabelY = chinese ? 0.f : UNLOCK_LABEL_Y_EN;
    for (const char* name : {"NeedUnlockNextLabel", "UnlockNextNumLabel", "NextLvLabel", "Unlock0Label",
                             "Unlock0NumLabel", "UnlockAheadLabel"}) {
        auto* label = bindWidget<engine::Text>(name);
        if (!label) continue;
        label->setColor(RED);
        const std::string n = name;
        // The number labels are filled by setNumberText, which sets no font, so they get the
        // English one here. The other captions of the group receive it from updateText.
        if (!chinese && (n == "UnlockNextNumLabel" || n == "Unlock0NumLabel" || n == "UnlockAheadLabel"))
            label->setFontName(EN_FONT_NAME);
    }
    m_ptrMaxLv = bindWidget("ImageMaxLv");
    if (engine::Widget* damage = bindWidget("Label_GunDamage")) damage->setColor(YELLOW);
    if (engine::Widget* plus3 = bindWidget("Label_GunPlus3")) m_gunPlus3Position = plus3->getPosition();
    if (engine::Widget* next = bindWidget("Label_SkillNextDamage")) m_skillNextDamagePosition = next->getPosition();
    // The order must match the ButtonLabel values: setPreViewButtonLabel and getPreViewButtonLabel
    // use a caption's position in this array as its label.
    const char* captions[4] = {"ImageBuy", "ImageUpGrade", "ImageEquip", "ImageEquiped"};
    for (int i = 0; i < 4; ++i) m_captions[static_cast<size_t>(i)] = bindWidget(captions[i]);

    m_ptrDragPanel = bindWidget<engine::ScrollPanel>("DragPanel");
    if (m_ptrDragPanel) {
        m_ptrDragPanel->setBounceEnabled(true);
        // Position and size as the layout has them. showAchievementItems moves and shrinks the
        // panel from these values and returns to them, so they must be read before its first call
        // below.
        m_savedPanelPosition = m_ptrDragPanel->getPosition();
        m_defaultPanelSize = m_ptrDragPanel->getContentSize();
    }

    m_ptrAchievementBack = bindWidget("AchievementBackImage");
    m_ptrAchievementButton = bindWidget<engine::Button>("AchievementButton", &MainMenu::achievementClaimButtonCallBack);
    m_ptrAchievementInfor = bindWidget<engine::Text>("AchievementInforLabel");
    m_ptrAchievementProgress = bindWidget<engine::Text>("AchievementProgressLabel");
    m_ptrAchievementReward = bindWidget<engine::TextAtlas>("AchievementRewardNumber");
    m_ptrAchievementRewardLabel = bindWidget<engine::Text>("AchievementRewardLabel");
    // The result is not needed; the call only logs a warning when the layout lacks the picture.
    bindWidget("AchievementButtonImage");
    if (m_ptrAchievementProgress) m_ptrAchievementProgress->setColor(YELLOW);
    if (m_ptrAchievementReward) m_ptrAchievementReward->setCharOffset(-4.f);
    showAchievementItems(false);
    // Where the achievement panel's items stand in the layout: a narrow panel draws them in.
    for (engine::Node* item : achievementPanelItems())
        if (item) m_achievementItemX.push_back(item->getPositionX());
}

std::array<engine::Node*, 5> MainMenu::achievementPanelItems() const {
    // The information and progress first (they move right), then the reward and the claim button.
    return {m_ptrAchievementInfor, m_ptrAchievementProgress, m_ptrAchievementRewardLabel, m_ptrAchievementReward,
            m_ptrAchievementButton};
}

// ================================== the screen's layout ================================

void MainMenu::layoutScreen() {
    // Can be run any number of times, on building and on each change of the screen's size.
    // Positions are worked out from saved layout values, not from the last result, wherever a
    // shift would otherwise add up.
    director().setDesignResolution({DESIGN_WIDTH, DESIGN_HEIGHT}, engine::ResolutionPolicy::Expand);
    const engine::Size visible = director().getVisibleSize();
    setContentSize(visible);
    // The hero and the grid stand where the current tab put them, on its pictures: wherever the
    // pictures go, they go along.
    struct Kept {
        engine::Node* node;
        engine::Node* anchor;
        engine::Vec2 onAnchor;
    };
    // Each entry is turned from the parent's space through world space into the anchor's own
    // space, and back after the layout. An anchor at x 100 with scale 1 and a hero at 260 give 160
    // on the anchor; if the anchor then stands at 120 with scale 1.5, the hero goes to 120 + 160 *
    // 1.5 = 360.
    std::vector<Kept> kept;
    if (MenuTab* tab = currentTab())
        for (auto [node, anchor] : {std::pair<engine::Node*, engine::Node*>{Player::getInstance()->m_ptrHero, tab->getHeroAnchor()},
                                    {m_ptrGridBackdrop, tab->getBackdropAnchor()}})
            if (node && anchor && node->getParent())
                kept.push_back({node, anchor, anchor->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()))});

    layoutHeader(visible);
    layoutTabView(visible);
    // The achievement tab's panel is shorter by its information panel, as its entry makes it.
    if (m_nCurrentTab == TAB_ACHIEVEMENT) showAchievementItems(true);
    // Every tab is told about the new size, but only the current one is passed true; the others
    // have no content in the panel to place.
    for (int tab = 0; tab < TAB_COUNT; ++tab)
        if (m_tabs[static_cast<size_t>(tab)]) m_tabs[static_cast<size_t>(tab)]->layoutForScreen(tab == m_nCurrentTab);

    for (const Kept& k : kept)
        k.node->setPosition(k.node->getParent()->convertToNodeSpace(k.anchor->convertToWorldSpace(k.onAnchor)));
    // The dialogs and the lesson come last, so they are placed against tabs and buttons that have
    // already reached their final positions.
    layoutDialogs(visible);
    if (engine::Node* overlay = getTutorialOverlay())
        if (auto* lesson = dynamic_cast<Tutorial*>(overlay)) lesson->layoutScreen();
}

void MainMenu::layoutHeader(const engine::Size& visible) {
    if (!m_ptrRoot) return;
    // The root spans the screen: the header and the tab bar keep to the top edge, Back and Fight
    // to their corners, the rest to the middle ("follow" in the layout file).
    m_ptrRoot->setContentSize(visible);
    if (m_ptrBackground) {
        m_ptrBackground->setPreferredSize({std::max(m_fBackgroundWidth, visible.width), visible.height});
        m_ptrBackground->setPosition(visible.width / 2.f, visible.height / 2.f);
    }
    // The bar under the counters spans a wider screen.
    if (m_ptrTopBar && m_ptrTopBar->getContentSize().width > 0.f)
        m_ptrTopBar->setScaleX(std::max(1.f, visible.width / m_ptrTopBar->getContentSize().width));
    if (m_ptrImageStage) m_ptrImageStage->setPositionY(visible.height - STAGE_Y_BELOW_TOP);
    for (engine::TextAtlas* counter : {m_ptrMoneyLabel, m_ptrDiamondLabel})
        if (counter) counter->setPositionY(visible.height - COUNTER_Y_BELOW_TOP);
    if (m_ptrFreeCoinButton && m_ptrImageStage)
        m_ptrFreeCoinButton->setPositionY(m_ptrImageStage->getPositionY() + FREE_COIN_ABOVE_STAGE);
}

void MainMenu::layoutTabView(const engine::Size& visible) {
    // The tab view takes the height the screen leaves between the header and Back and Fight.
    if (m_ptrViewTab && m_ptrViewTab->getContentSize().height > 0.f) {
        // The view is scaled to the height left over and its own width is divided by the scale, so
        // its width on screen stays at 974. A visible height of 680 and a view 400 high give (680
        // - 200) / 400 = 1.2 and an own width of about 812.
        const float scale = (visible.height - TAB_VIEW_MARGIN) / m_ptrViewTab->getContentSize().height;
        // With a visible height of 200 or less nothing is left for the view. The previous scale
        // and width then stay, which also avoids a division by zero.
        if (scale > 0.f) {
            m_fTabViewScale = scale;
            m_ptrViewTab->setContentSize({TAB_VIEW_WIDTH / scale, m_ptrViewTab->getContentSize().height});
            m_ptrViewTab->setScale(scale);
            if (m_ptrGridBackdrop) m_ptrGridBackdrop->setScale(scale);
        }
    }
    if (m_ptrPreviewPanel && m_ptrViewTab) {
        // An earlier pass on a narrow panel may have shrunk and shifted the preview, so scale and
        // position start afresh here before the narrow case is looked at.
        m_ptrPreviewPanel->setScale(1.f);
        m_ptrPreviewPanel->setPosition(
            m_ptrViewTab->getContentSize().width - m_ptrPreviewPanel->getContentSize().width - PREVIEW_RIGHT_MARGIN,
            m_previewPanelY);
    }
    if (m_ptrDragPanel) {
        // DragPanel lies in the tab view's own units, so it follows the view's unscaled width.
        const float width = m_ptrViewTab ? m_ptrViewTab->getContentSize().width - PANEL_NARROWING
                                         : m_defaultPanelSize.width;
        // Only the width follows the screen, the height stays that of the layout.
        // showAchievementItems works from this size, so layoutScreen calls it after this method
        // when the achievement tab is current.
        m_defaultPanelSize = {width, m_defaultPanelSize.height};
        m_ptrDragPanel->setContentSize(m_defaultPanelSize);
        m_ptrDragPanel->setInnerContainerSize(m_defaultPanelSize);
        // A tall screen means a larger scale and fewer units across. At a scale of 1.3 the view is
        // about 749 wide, the panel 749 - 130 = 619, and the preview is shown at 0.9 and shifted.
        if (width < NARROW_PANEL && m_ptrPreviewPanel) {
            m_ptrPreviewPanel->setScale(NARROW_PREVIEW_SCALE);
            m_ptrPreviewPanel->setPosition(m_ptrPreviewPanel->getPosition() +
                                           engine::Vec2{NARROW_PREVIEW_SHIFT_X, NARROW_PREVIEW_SHIFT_Y});
        }
    }
    // A narrow panel draws the achievement items in towards the middle of their shorter back.
    const std::array<engine::Node*, 5> items = achievementPanelItems();
    // The saved positions are matched to the items by index. Missing items were not recorded, so
    // the counts differ as soon as one is absent, and the whole adjustment is skipped rather than
    // applied to the wrong item.
    if (m_ptrAchievementBack && m_achievementItemX.size() == items.size()) {
        // For a panel 800 wide the back becomes 750 and the shift (780 - 750) * 0.5 = 15: the two
        // texts at the left move 15 right, the reward and its button 15 left. On a wide panel the
        // shift is 0 and the saved places return.
        const bool narrow = m_defaultPanelSize.width < NARROW_ACHIEVEMENT_PANEL;
        const float backWidth = narrow ? m_defaultPanelSize.width - ACHIEVEMENT_BACK_NARROWING : ACHIEVEMENT_BACK_WIDTH;
        m_ptrAchievementBack->setContentSize({backWidth, m_ptrAchievementBack->getContentSize().height});
        const float shift = (ACHIEVEMENT_BACK_WIDTH - backWidth) * 0.5f;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]) items[i]->setPositionX(m_achievementItemX[i] + (i < 2 ? shift : -shift));
    }
}

void MainMenu::layoutDialogs(const engine::Size& visible) {
    if (auto* gray = dynamic_cast<engine::ColorLayer*>(getChildByTag(GRAY_LAYER_TAG)))
        gray->changeWidthAndHeight(visible.width, visible.height);
    if (m_ptrRecommendWeaponLayer) placeOfferDialog(visible);
    if (m_ptrSignInLayer) placeSignInDialog(visible);
    if (MenuTab* jewels = m_tabs[TAB_JEWEL]) jewels->placeDialogs();
}

void MainMenu::placeOfferDialog(const engine::Size& visible) {
    // A layer is placed by its lower-left corner whatever its anchor (the centre, about which
    // the dialog pops in): centre it by its corner.
    const engine::Size size = m_ptrRecommendWeaponLayer->getContentSize();
    // For a visible size of 960 by 640 and a dialog of 600 by 400 the corner goes to (180, 100):
    // 120 would be the middle, less 20 to sit a little lower.
    m_ptrRecommendWeaponLayer->setPosition((visible.width - size.width) * 0.5f,
                                           (visible.height - size.height) * 0.5f - OFFER_BELOW_CENTRE);
}

void MainMenu::placeSignInDialog(const engine::Size& visible) {
    m_ptrSignInLayer->setPosition((visible.width - SignInLayer::WIDTH) * 0.5f,
                                  (visible.height - SignInLayer::HEIGHT) * 0.5f - SignInLayer::BELOW_CENTRE);
}

MenuTab* MainMenu::currentTab() const {
    // Null when the index is out of range or the tab could not be made, so callers have to test
    // it.
    return m_nCurrentTab >= 0 && m_nCurrentTab < TAB_COUNT ? m_tabs[static_cast<size_t>(m_nCurrentTab)] : nullptr;
}

namespace {
void addTab(MainMenu* menu, MenuTab* tab) {
    // MenuTab is only an interface, so the node behind it is found by a dynamic cast. A tab that
    // already has a parent is left there, and one that is no node is not added.
    if (auto* node = dynamic_cast<engine::Node*>(tab); node && !node->getParent()) menu->addChild(node);
}
} // namespace

void MainMenu::restartScanLine() {
    if (!m_ptrScanLine) return;
    m_ptrScanLine->stopAllActions();
    const engine::Vec2 top = m_ptrScanLine->getPosition();
    // The jump of zero seconds puts the line back at the top, then it glides down to the panel's
    // lower edge in three seconds, over and over. The top is wherever the line stands at the call,
    // so it has to be in its upper place when this runs.
    m_ptrScanLineAction = engine::RepeatForever::create(engine::Sequence::create(
        engine::JumpTo::create(0.f, top, 0.f, 1), engine::MoveTo::create(SCAN_LINE_SECONDS, {top.x, 0.f})));
    m_ptrScanLine->runAction(m_ptrScanLineAction);
}

void MainMenu::setTab(Tab tab, MenuTab* content) {
    // The shop and the achievement tab are refused because they are also held by their own typed
    // pointers, which an exchange here would leave on the removed layer. The new content is only
    // stored and added: its root reaches the panel when the tab is next entered.
    if (tab == TAB_SHOP || tab == TAB_ACHIEVEMENT || !content) return;
    if (auto* old = dynamic_cast<engine::Node*>(m_tabs[tab]); old && old->getParent() == this)
        old->removeFromParentAndCleanup(true);
    m_tabs[tab] = content;
    addTab(this, content);
}

void MainMenu::initHeroTab() {
    m_tabs[TAB_HERO] = MenuTabFactories::createHeroTab(m_ptrWidgetLayer);
    addTab(this, m_tabs[TAB_HERO]);
    // The hero tab is current when the menu is built: its content is already in the panel.
    if (m_tabs[TAB_HERO] && m_ptrDragPanel) {
        if (engine::Widget* root = m_tabs[TAB_HERO]->getTabRoot()) {
            // Cleanup is off because a tab's root is taken out and put back as the player moves
            // between tabs, and has to work again afterwards.
            m_ptrDragPanel->removeAllChildrenWithCleanup(false);
            m_ptrDragPanel->addChild(root, 0);
        }
    }
}

void MainMenu::initSkillTab() {
    m_tabs[TAB_SKILL] = MenuTabFactories::createSkillTab(m_ptrWidgetLayer);
    addTab(this, m_tabs[TAB_SKILL]);
}

void MainMenu::initGunTab() {
    m_tabs[TAB_GUN] = MenuTabFactories::createGunTab(m_ptrWidgetLayer);
    addTab(this, m_tabs[TAB_GUN]);
}

void MainMenu::initShopTab() {
    m_ptrShopLayer = ShopLayer::create(m_ptrWidgetLayer);
    m_tabs[TAB_SHOP] = m_ptrShopLayer;
    if (m_ptrShopLayer) addChild(m_ptrShopLayer);
}

void MainMenu::initJewelTab() {
    m_tabs[TAB_JEWEL] = MenuTabFactories::createJewelTab(m_ptrWidgetLayer);
    addTab(this, m_tabs[TAB_JEWEL]);
}

void MainMenu::initJewelConfirmLayer() {
    m_ptrJewelConfirmLayer = MenuTabFactories::createJewelConfirmLayer(m_ptrWidgetLayer);
    if (!m_ptrJewelConfirmLayer) return;
    // The dialog is not added to the menu until it is shown and leaves it on closing. This
    // reference keeps it alive in between; the destructor gives it back.
    m_ptrJewelConfirmLayer->retain();
    m_ptrJewelConfirmLayer->setScale(0.7f);
}

void MainMenu::initAchievementTab() {
    m_ptrAchievementLayer = AchievementLayer::create(m_ptrWidgetLayer);
    m_tabs[TAB_ACHIEVEMENT] = m_ptrAchievementLayer;
    if (m_ptrAchievementLayer) addChild(m_ptrAchievementLayer);
}

void MainMenu::initSignInLayer() {
    // Does nothing while a dialog exists. showSignInLayer calls it again for each award, since a
    // claim gives the dialog away and leaves the pointer null.
    if (m_ptrSignInLayer) return;
    m_ptrSignInLayer = SignInLayer::create();
    if (m_ptrSignInLayer) m_ptrSignInLayer->retain();
}

void MainMenu::initRecommendWeaponLayer() {
    if (m_ptrRecommendWeaponLayer) return;
    m_ptrRecommendWeaponLayer = RecommendWeaponLayer::create();
    if (m_ptrRecommendWeaponLayer) m_ptrRecommendWeaponLayer->retain();
}

void MainMenu::initTouchListener() {
    engine::TouchListener* touches = engine::TouchListener::create();
    // A touch that onTouchBegan accepts goes no further. It accepts only presses on the enlarged
    // Back and Fight areas, so other touches pass on.
    touches->setSwallowTouches(true);
    touches->onTouchDown = [this](const engine::Touch& t) { return onTouchBegan(t); };
    touches->onTouchMove = [this](const engine::Touch& t) { onTouchMoved(t); };
    touches->onTouchUp = [this](const engine::Touch& t) { onTouchEnded(t); };
    touches->onTouchCancel = [this](const engine::Touch& t) { onTouchCancelled(t); };
    auto& dispatcher = engine::EventDispatcher::getInstance();
    dispatcher.addListener(touches, this);
    m_ptrTouchListener = touches;
}

void MainMenu::loadOrUnloadEffectSoundInUI(LoadOrUnload which) {
    auto& audio = engine::Audio::getInstance();
    for (const char* sound : UI_SOUNDS) {
        const std::string file = std::string("Audio/ui/") + sound;
        if (which == LOAD)
            audio.preloadEffect(file);
        else
            audio.unloadEffect(file);
    }
}

// ============================== entering and every frame ===============================

void MainMenu::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
    auto& dispatcher = engine::EventDispatcher::getInstance();
    // One key listener at a time. onExit removes it and clears the pointer, so entering again
    // makes a new one.
    if (!m_ptrKeyListener) {
        engine::KeyListener* keys = engine::KeyListener::create();
        keys->onKeyUp = [this](engine::KeyCode key) {
            if (key == engine::KeyCode::Back) onBackKey();
        };
        dispatcher.addListener(keys, this);
        m_ptrKeyListener = keys;
    }
    setupLanguage4Strings();
    updateLabelInHeroSkillAndGun();
    // Entries stay null for tabs that were not made; setupFont4Strings skips them.
    std::array<engine::Node*, TAB_COUNT> tabRoots{};
    for (size_t tab = 0; tab < m_tabs.size(); ++tab)
        if (m_tabs[tab]) tabRoots[tab] = m_tabs[tab]->getTabRoot();
    setupFont4Strings(m_ptrRoot, tabRoots);
    if (auto* coming = engine::findWidgetAs<engine::Text>(m_ptrRoot, "Coming_Label")) updateText(coming, "label_coming");
    if (Cover::isChinese()) applyChineseCaptions();
    startTutorialSegments();
}

void MainMenu::applyChineseCaptions() {
    // The tabs' layouts are not under the menu's root while another tab is shown: look in every
    // tab's root as well.
    std::vector<engine::Node*> roots{m_ptrRoot};
    for (MenuTab* tab : m_tabs)
        if (tab && tab->getTabRoot()) roots.push_back(tab->getTabRoot());
    if (m_ptrJewelConfirmLayer) roots.push_back(m_ptrJewelConfirmLayer);
    // Each caption is tried in each root, and widgets that are not found are passed over in
    // silence. Finding the same picture through two roots does no harm, as the same frame is
    // loaded twice.
    for (const Caption& caption : CHINESE_CAPTIONS)
        for (engine::Node* root : roots)
            if (auto* image = root ? engine::findWidgetAs<engine::ImageView>(root, caption.widget) : nullptr)
                image->loadTexture(caption.frame, engine::Widget::ImageSource::Frame);
    if (m_ptrAchievementLayer) m_ptrAchievementLayer->applyChineseCaptions();
    if (m_ptrShopLayer) m_ptrShopLayer->applyChineseCaptions();
    if (m_captions[BUY]) m_captions[BUY]->setPosition(m_captions[BUY]->getPosition() + CHINESE_BUY_SHIFT);
    if (m_ptrLabelStage) m_ptrLabelStage->setPositionX(m_ptrLabelStage->getPositionX() + CHINESE_STAGE_SHIFT);
    for (const char* name : {"NeedUnlockNextLabel", "UnlockNextNumLabel"})
        if (engine::Widget* label = widget(name)) label->setScale(1.f);
    for (auto [caption, number] : {std::pair{"Unlock0Label", "Unlock0NumLabel"}, std::pair{"NeedUnlockNextLabel", "UnlockNextNumLabel"}}) {
        engine::Widget* a = widget(caption);
        engine::Widget* b = widget(number);
        if (!a || !b) continue;
        // The number's place is measured from the caption's width alone: a caption 90 wide puts it
        // at 90 + 4 = 94. This has to follow the change of scale and language, which may alter the
        // widths.
        b->setPosition(a->getContentSize().width + UNLOCK_NUMBER_GAP, m_fUnlockLabelY);
        set2UItoCenterOfPreView(a, b);
    }
}

// Makes the overlay for lesson 1, 2 or 3. While it is null startTutorialSegments runs no lesson
// and writes nothing to the profile.
MainMenu::TutorialFactory MainMenu::s_tutorialFactory = nullptr;

void MainMenu::startTutorialSegments() {
    Player* player = Player::getInstance();
    // At or below this stage the jewel and achievement buttons are hidden as well as switched off.
    // setAllButtonEable leaves them out at such a stage, so closing a dialog does not make them
    // touchable again.
    if (m_nEntryStage <= JEWEL_TABS_STAGE)
        for (Tab tab : {TAB_JEWEL, TAB_ACHIEVEMENT}) setShownAndTouchable(m_tabButtons[tab], false);
    // Without the tutorial's overlay nobody would give the menu back its buttons: the segments
    // run only when it exists, and leave the profile alone otherwise.
    if (!s_tutorialFactory) return;
    const int step = player->TutorialStep();
    // At most one lesson runs per menu, chosen by the stage on entry: stage 1, stage 2, or a later
    // one. The last two also depend on the saved step and on Tutorial's own answer.
    if (m_nEntryStage == 1) {
        player->updateTutorialStep(-1);
        // Untagged: this lesson only points at Fight, whose enlarged area must keep working.
        if (engine::Node* overlay = s_tutorialFactory(1)) addTutorialOverlay(overlay, false);
    } else if (m_nEntryStage == 2 && step <= TUTORIAL_STEP_BUY_SKILL && Tutorial::canTeachMenuSegment(2)) {
        // The lesson has the screen to itself: the four main tabs, Fight, Back and the buttons
        // inside the hero and skill tabs are switched off before the overlay comes up.
        for (int tab = TAB_HERO; tab <= TAB_SHOP; ++tab) setTouchable(m_tabButtons[static_cast<size_t>(tab)], false);
        setTouchable(m_ptrFightButton, false);
        setTouchable(m_ptrBackButton, false);
        for (MenuTab* tab : {m_tabs[TAB_HERO], m_tabs[TAB_SKILL]})
            if (tab) tab->setTabButtonsTouchable(false);
        player->updateTutorialStep(TUTORIAL_STEP_BUY_SKILL);
        if (engine::Node* overlay = s_tutorialFactory(2)) addTutorialOverlay(overlay, true);
    } else if (m_nEntryStage > 2 && step <= TUTORIAL_STEP_JEWEL && Tutorial::canTeachMenuSegment(3)) {
        // The step is written before the gift, whose write flushes: a kill between them must not
        // hand the three jewels out again on the next start.
        player->updateTutorialStep(TUTORIAL_STEP_JEWEL);
        // The list must reach past index 5 before the jewel is taken from it; with a shorter list
        // or an empty place the lesson runs without the gift.
        if (static_cast<int>(player->m_vJewels.size()) > TUTORIAL_JEWEL_POSITION)
            if (Jewel* jewel = player->m_vJewels[TUTORIAL_JEWEL_POSITION]) {
                jewel->increaseJewel(TUTORIAL_JEWEL_GIFT);
                // The lesson begins by giving them: their cell must show them already.
                if (MenuTab* jewels = m_tabs[TAB_JEWEL]) jewels->onJewelStockChanged(TUTORIAL_JEWEL_POSITION);
            }
        if (engine::Node* overlay = s_tutorialFactory(3)) addTutorialOverlay(overlay, true);
    }
}

// The tag decides how strongly a lesson blocks the menu. hasTutorial finds only tagged overlays,
// and it stops the back key and the enlarged button areas. An untagged one is still found by
// getTutorialOverlay, so it too is laid out when the screen changes.
void MainMenu::addTutorialOverlay(engine::Node* overlay, bool tagged) {
    if (tagged)
        addChild(overlay, TUTORIAL_Z, TUTORIAL_TAG);
    else
        addChild(overlay, TUTORIAL_Z);
    m_tutorialOverlay = overlay;
}

bool MainMenu::hasTutorial() const {
    return getChildByTag(TUTORIAL_TAG) != nullptr;
}

engine::Node* MainMenu::getTutorialOverlay() const {
    engine::Node* overlay = m_tutorialOverlay.get();
    // An overlay that has been taken off the menu counts as gone, even if the object still exists.
    return overlay && overlay->getParent() == this ? overlay : nullptr;
}

void MainMenu::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // A battle whose files are damaged came back here with its notice.
    Notice::showPending(this);
    JniUtil::AdmobSetAdViewVisiblity(false, JniUtil::AD_POSITION_BOTTOM_RIGHT);
    // From here on showSignInLayer may act. An award reported earlier stays in s_nLoginAward until
    // then.
    m_bInteractive = true;
    // Music changes only on request and only if the player has it switched on. The old track is
    // stopped before the title's is loaded and started as a loop.
    if (bChangeBgm && Player::getInstance()->MusicEffect()) {
        auto& audio = engine::Audio::getInstance();
        audio.stopBackgroundMusic();
        audio.preloadBackgroundMusic(TITLE_MUSIC);
        audio.playBackgroundMusic(TITLE_MUSIC, true);
    }
    bChangeBgm = false;
    if (shouldShowRecommendWeaponLayer()) showRecommendWeaponLayer();
}

void MainMenu::onExit() {
    // A result the menu has not taken up yet is taken up now: the battle that follows only
    // reads revive results.
    applyStoreResult();
    auto& dispatcher = engine::EventDispatcher::getInstance();
    if (m_ptrTouchListener) dispatcher.removeListener(m_ptrTouchListener);
    if (m_ptrKeyListener) dispatcher.removeListener(m_ptrKeyListener);
    // Cleared so that no removed listener is touched later; a null m_ptrKeyListener is also what
    // makes onEnter create a new one.
    m_ptrTouchListener = nullptr;
    m_ptrKeyListener = nullptr;
    unscheduleUpdate();
    Layer::onExit();
}

void MainMenu::update(float) {
    applyStoreResult();
    showSignInLayer();
    // The weekend flag can turn true after the menu was built, when the tag was set up hidden. The
    // latch lets this run once: showNewView restarts the beat, and doing that each frame would
    // hold the tag at its first step.
    if (s_bIsWeekend && !m_bWeekendTagShown) {
        showNewView(m_ptrShopDiscount, true);
        m_bWeekendTagShown = true;
    }
}

// ======================================= tabs ========================================

bool MainMenu::isTabButtonShown(Tab tab) const {
    // For the hero, skill, gun and shop tabs a visible button means that the tab is current; the
    // callbacks and buyOrEquipCallBack rely on it. The jewel and achievement buttons are not
    // switched by showTabButtons, so their callbacks compare m_nCurrentTab instead.
    return m_tabButtons[tab] && m_tabButtons[tab]->isVisible();
}

// Shows the one button whose index matches. A value outside the four main tabs, such as -1, hides
// them all, which is the state on the jewel and achievement tabs.
void MainMenu::showTabButtons(int visibleTabButton) {
    for (int tab = TAB_HERO; tab <= TAB_SHOP; ++tab)
        setShown(m_tabButtons[static_cast<size_t>(tab)], tab == visibleTabButton);
}

void MainMenu::leaveCurrentTab() {
    if (MenuTab* current = m_tabs[static_cast<size_t>(m_nCurrentTab)]) current->onTabLeft();
}

// The single path for changing the content of the panel. The old tab is told that it was left
// while m_nCurrentTab still names it, then buttons, preview and panel are changed, and the new tab
// is entered last, on a screen that is already set up for it.
void MainMenu::switchToTab(Tab tab) {
    if (tab != TAB_GUN) {
        HeroArmatureUtil::dismissPreviewBullets();
        m_bGunTabActive = false;
    }
    Hero* hero = Player::getInstance()->m_ptrHero;
    // These three tabs have no place for the hero, so it is hidden and put back to standing. A
    // preview it was playing does not go on unseen.
    if (anyTabOf({TAB_SHOP, TAB_JEWEL, TAB_ACHIEVEMENT}, tab) && hero) {
        hero->setVisible(false);
        hero->setHeroState(Hero::ARMATURE_STAND);
    }
    if (tab != TAB_SKILL)
        if (MenuTab* skills = m_tabs[TAB_SKILL]) skills->onOtherTabChosen();
    // Entering the tab that is already current must not tell it that it was left.
    if (m_nCurrentTab != tab) leaveCurrentTab();
    showTabButtons(tab <= TAB_SHOP ? tab : -1);
    setShown(m_ptrPreviewPanel, tab == TAB_SKILL || tab == TAB_GUN);
    showAchievementItems(tab == TAB_ACHIEVEMENT);
    if (tab == TAB_ACHIEVEMENT) setShownAndTouchable(m_ptrFreeCoinButton, false);
    MenuTab* entered = m_tabs[tab];
    if (m_ptrDragPanel) {
        // The old root is taken out without cleanup, since it comes back when its tab is chosen
        // again. The new root is added before enterTab, so the tab finds its widgets already in
        // the panel.
        m_ptrDragPanel->removeAllChildrenWithCleanup(false);
        if (entered && entered->getTabRoot()) m_ptrDragPanel->addChild(entered->getTabRoot(), 0);
    }
    // Set before enterTab, so code that the tab runs on entry already sees it as the current one.
    m_nCurrentTab = tab;
    if (entered) entered->enterTab();
}

void MainMenu::openTab(Tab tab) {
    // Plain function pointers, not member pointers: GCC 12's UBSan reads an index into a table of
    // member pointers as garbage (and the call then jumps anywhere) when the class has virtuals.
    using Open = void (*)(MainMenu&, engine::Ref*);
    static constexpr Open OPEN[TAB_COUNT] = {
        [](MainMenu& m, engine::Ref* s) { m.heroTabCallBack(s, engine::Widget::TOUCH_ENDED); },
        [](MainMenu& m, engine::Ref* s) { m.skillTabCallBack(s, engine::Widget::TOUCH_ENDED); },
        [](MainMenu& m, engine::Ref* s) { m.gunTabCallBack(s, engine::Widget::TOUCH_ENDED); },
        [](MainMenu& m, engine::Ref* s) { m.shopTabCallBack(s, engine::Widget::TOUCH_ENDED); },
        [](MainMenu& m, engine::Ref* s) { m.jewelTabCallBack(s, engine::Widget::TOUCH_ENDED); },
        [](MainMenu& m, engine::Ref* s) { m.achievementTabCallBack(s, engine::Widget::TOUCH_ENDED); },
    };
    if (tab < 0 || tab >= TAB_COUNT) return;
    // Goes through the callbacks a touch would use, with the tab's own button as sender, so the
    // sound and the closing of the inlay dialog come along.
    OPEN[tab](*this, m_tabButtons[tab]);
}

void MainMenu::heroTabCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    m_bHeroTabTouched = true;
    hideJewelConfirmLayer();
    // A touch on the current tab changes nothing and only plays the sound. The inlay dialog is
    // closed before that in either case, because it belongs to the jewel tab.
    if (!isTabButtonShown(TAB_HERO)) switchToTab(TAB_HERO);
    playSound(SOUND_TAB);
}

void MainMenu::skillTabCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) {
        m_bSkillTabTouched = false;
        m_bSkillGroupTouched = false;
        return;
    }
    // The latch is read before it is set. It is cleared by any event other than a release, so of
    // several releases without a new press only the first plays the tab sound.
    const bool latched = m_bSkillTabTouched;
    m_bSkillTabTouched = true;
    hideJewelConfirmLayer();
    HeroArmatureUtil::dismissPreviewBullets();
    m_bGunTabActive = false;
    if (isTabButtonShown(TAB_SKILL)) {
        m_nCurrentTab = TAB_SKILL;
        // The skill-group panel calls in without a sender to bring its selection back.
        if (!sender)
            if (MenuTab* skills = m_tabs[TAB_SKILL]) skills->onTabReselected();
        return;
    }
    switchToTab(TAB_SKILL);
    if (!latched) playSound(SOUND_TAB);
}

void MainMenu::gunTabCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    hideJewelConfirmLayer();
    // Set ahead of switchToTab, which clears the flag only for other tabs, so the gun tab is
    // entered with it already true.
    m_bGunTabActive = true;
    if (!isTabButtonShown(TAB_GUN)) switchToTab(TAB_GUN);
    m_bGunTabActive = true;
    playSound(SOUND_TAB);
}

void MainMenu::shopTabCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    hideJewelConfirmLayer();
    // Also reached from the coin and crystal buttons and from redirectToShop; with the shop
    // already open they only cause the sound.
    if (!isTabButtonShown(TAB_SHOP)) switchToTab(TAB_SHOP);
    playSound(SOUND_TAB);
}

void MainMenu::jewelTabCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    m_bJewelTabTouched = true;
    // The button stays visible on every tab, so the current index is what tells whether the tab is
    // already open.
    if (m_nCurrentTab != TAB_JEWEL) switchToTab(TAB_JEWEL);
    playSound(SOUND_TAB);
}

void MainMenu::achievementTabCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    if (m_nCurrentTab != TAB_ACHIEVEMENT) {
        // The selection is made before the tab is entered, so the entry can show the chosen
        // achievement at once.
        if (m_ptrAchievementLayer) m_ptrAchievementLayer->selectLastClaimable();
        switchToTab(TAB_ACHIEVEMENT);
    }
    playSound(SOUND_TAB);
}

// ====================================== dialogs ======================================

void MainMenu::showGrayLayer() {
    // One grey layer serves all dialogs: a second one opened on top adds no further darkening, and
    // closeDialog removes the layer with the last of them.
    if (getChildByTag(GRAY_LAYER_TAG)) return;
    const engine::Size visible = director().getVisibleSize();
    if (engine::ColorLayer* gray = engine::ColorLayer::create(
            engine::Color4B{0, 0, 0, static_cast<uint8_t>(GRAY_LAYER_OPACITY)}, visible.width, visible.height))
        addChild(gray, GRAY_LAYER_Z, GRAY_LAYER_TAG);
}

void MainMenu::hideGrayLayer() {
    if (engine::Node* gray = getChildByTag(GRAY_LAYER_TAG)) gray->removeFromParentAndCleanup(true);
}

void MainMenu::setAllButtonEable(bool enable) {
    // A dialog closing while another is still up must not wake the menu under the other one.
    if (enable && !m_openDialogs.empty()) enable = false;
    for (engine::Widget* button : {static_cast<engine::Widget*>(m_ptrButtonGold), static_cast<engine::Widget*>(m_ptrButtonCrystal),
                                   static_cast<engine::Widget*>(m_ptrBackButton), static_cast<engine::Widget*>(m_ptrFightButton)})
        setTouchable(button, enable);
    for (int tab = TAB_HERO; tab <= TAB_SHOP; ++tab) setTouchable(m_tabButtons[static_cast<size_t>(tab)], enable);
    if (Player::getInstance()->Stage() > JEWEL_TABS_STAGE)
        for (Tab tab : {TAB_JEWEL, TAB_ACHIEVEMENT}) setTouchable(m_tabButtons[tab], enable);
    for (MenuTab* tab : m_tabs)
        if (tab) tab->setTabButtonsTouchable(enable);
    m_bButtonsEnabled = enable;
    // Always the opposite of the buttons' state, and tested by the back key. Switching the buttons
    // off therefore also stops the back key from leaving the menu.
    m_bDialogOpen = !enable;
}

void MainMenu::openDialog(engine::Node* dialog, int zOrder) {
    if (!dialog) return;
    if (!dialog->getParent()) addChild(dialog, zOrder);
    // The dialog is recorded before the buttons are switched, because setAllButtonEable looks at
    // this set. A dialog that already has a parent stays where it is and is only recorded.
    m_openDialogs.insert(dialog);
    showGrayLayer();
    setAllButtonEable(false);
}

// Ignores anything that openDialog did not record, so closing twice is harmless. The entry is
// erased before the buttons are enabled: with the dialog still in the set, setAllButtonEable would
// turn the request into a refusal.
void MainMenu::closeDialog(engine::Node* dialog) {
    if (!dialog || !m_openDialogs.count(dialog)) return;
    m_openDialogs.erase(dialog);
    // Cleanup is off, as the same dialog object may be opened again.
    if (dialog->getParent() == this) dialog->removeFromParentAndCleanup(false);
    if (!m_openDialogs.empty()) return;
    hideGrayLayer();
    setAllButtonEable(true);
}

bool MainMenu::isDialogShown(const engine::Node* dialog) const {
    return dialog && m_openDialogs.count(dialog) != 0;
}

void MainMenu::showJewelConfirmLayer() {
    // Adds the dialog without recording it as open: no grey layer appears and the menu's buttons
    // keep working. hideJewelConfirmLayer therefore handles both ways of showing it.
    if (m_ptrJewelConfirmLayer && !m_ptrJewelConfirmLayer->getParent()) addChild(m_ptrJewelConfirmLayer, JEWEL_CONFIRM_Z);
}

void MainMenu::hideJewelConfirmLayer() {
    if (!m_ptrJewelConfirmLayer) return;
    // Opened as a dialog it closes as one, or the grey layer and the disabled buttons would stay.
    if (isDialogShown(m_ptrJewelConfirmLayer))
        closeDialog(m_ptrJewelConfirmLayer);
    else if (m_ptrJewelConfirmLayer->getParent() == this)
        m_ptrJewelConfirmLayer->removeFromParentAndCleanup(false);
}

// Returns the weapon to offer for the present stage, or -1 for none: stage 4 gives 10, stage 8
// gives 20, stage 15 gives 11, stage 21 gives -1. A gun the player already owns is not offered
// again.
int MainMenu::getRecommendGunIndexForTarn() const {
    const Player* player = Player::getInstance();
    const int stage = player->Stage();
    int gun = -1;
    if (stage >= 1 && stage <= 5)
        gun = 10;
    else if (stage <= 10 && stage > 5)
        gun = 20;
    else if (stage <= 20 && stage > 10)
        gun = 11;
    // Indexes beyond the list and empty places count as not owned, so a short weapon list needs no
    // special case.
    auto owned = [player](int index) {
        return index >= 0 && index < static_cast<int>(player->m_vWeapons.size()) && player->m_vWeapons[static_cast<size_t>(index)] &&
               player->m_vWeapons[static_cast<size_t>(index)]->isUnlocked();
    };
    if (gun != -1 && owned(gun)) gun = -1;
    // Owning any one of these three weapons ends the gun offers at every stage; the grenade offer
    // can still appear.
    if (owned(9) || owned(19) || owned(29)) gun = -1;
    return gun;
}

bool MainMenu::shouldShowRecommendWeaponLayer() const {
    if (!m_ptrRecommendWeaponLayer) return false;
    const Player* player = Player::getInstance();
    const int stage = player->Stage();
    // The offer is shown only on the way back from a battle and within stages 4 to 20. At stage 8
    // with weapon 20 already owned no gun is left to offer, so the dialog comes only with 5
    // grenades or fewer.
    if (stage < OFFER_FIRST_STAGE || stage > OFFER_LAST_STAGE || !Loading::s_bIsBattleFieldToMainMenu) return false;
    return getRecommendGunIndexForTarn() != -1 || player->Grenade() <= OFFER_GRENADES_LOW;
}

// The gun is looked up afresh here, and -1 turns the dialog into the grenade offer. Contents and
// position are set before openDialog, so the dialog does not appear with old ones.
void MainMenu::showRecommendWeaponLayer() {
    RecommendWeaponLayer* dialog = m_ptrRecommendWeaponLayer;
    if (!dialog || isDialogShown(dialog)) return;
    const int gun = getRecommendGunIndexForTarn();
    placeOfferDialog(director().getVisibleSize());
    if (gun == -1)
        dialog->showRecommendGrenade();
    else
        dialog->showRecommendGun(gun);
    dialog->showActions();
    openDialog(dialog, DIALOG_Z);
    playSound(SOUND_BUTTON);
}

void MainMenu::hideRecommendWeaponLayer() {
    closeDialog(m_ptrRecommendWeaponLayer);
}

bool MainMenu::startOfferPurchase(int product) {
    // One purchase at a time: while an answer is awaited a second touch is refused with false, and
    // the store is not asked twice. A product that is not an offer is refused before anything is
    // recorded.
    if (m_nPendingOfferProduct != -1) return false;
    if (!Player::isOfferProduct(product)) return false;
    m_nPendingOfferProduct = product;
    // On record before the store is asked: its yes may come after Cancel, to another menu or
    // after a restart, and it is delivered whenever it comes.
    Player::getInstance()->updateOfferRequests(product, 1);
    JniUtil::payment(product);
    return true;
}

void MainMenu::cancelOfferPurchase() {
    // Only the dialog stops waiting: the request stays on record for the store's answer.
    m_nPendingOfferProduct = -1;
    hideRecommendWeaponLayer();
}

// Takes one answer of the store for an offer. True is returned only when something was handed out,
// and applyStoreResult counts a payment on that alone.
bool MainMenu::handleAdditionalPay() {
    const int product = s_nAddtionalPayIndex;
    const bool success = s_bAddtionalPaySuccess;
    // The index is consumed at once, on every path, so an ignored or refused answer cannot be
    // taken up a second time.
    s_nAddtionalPayIndex = -1;
    if (!Player::isOfferProduct(product)) return false;
    const bool waitedHere = product == m_nPendingOfferProduct;
    if (waitedHere) m_nPendingOfferProduct = -1;
    Player* player = Player::getInstance();
    // Each request is answered once: an answer with none on record (a repeat) changes nothing.
    if (player->OfferRequests(product) == 0) {
        engine::logInfo("MainMenu: store result for product " + std::to_string(product) +
                        " answers no purchase on record; ignored");
        return false;
    }
    // Taken off the record in the same commit as what the answer delivers.
    player->updateOfferRequests(product, -1);
    RecommendWeaponLayer* dialog = m_ptrRecommendWeaponLayer;
    // All three must hold: the dialog exists, it is open, and it offers this very product. An
    // answer to an earlier request may arrive while the dialog already offers something else.
    const bool offeredNow = dialog && isDialogShown(dialog) && dialog->getOfferProduct() == product;
    if (!success) {
        // A no closes the offer that waits for it, as Cancel does; a no to an earlier request
        // leaves the screen as it is.
        if (waitedHere && offeredNow) dialog->buttonCancelCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        return false;
    }
    // The offer on screen for this very product ends with its purchase; anywhere else the item
    // is handed out and every dialog stays as it is.
    if (offeredNow)
        dialog->processBuy();
    else
        deliverOffer(product);
    return true;
}

void MainMenu::deliverOffer(int product) {
    playSound(SOUND_UPGRADE);
    if (product == OFFER_GRENADE_PRODUCT) {
        Player::getInstance()->updateGrenadeFromHost(OFFER_GRENADES);
        return;
    }
    // A product is looked up in the table: 13, for instance, gives weapon 20. gunBought unlocks
    // and equips the gun before the profile is credited with it.
    for (const OfferedGun& offer : OFFERED_GUNS)
        if (offer.product == product) {
            gunBought(offer.weaponIndex);
            Player::getInstance()->creditGunFromHost(offer.weaponIndex);
        }
}

// ================================== daily sign-in ===================================

void MainMenu::showSignInLayer() {
    // A day reported before the entry transition ends waits for it.
    if (s_nLoginAward == -1 || !m_bInteractive) return;
    const int day = s_nLoginAward;
    // Cleared before the tests below. A report that is then ignored would otherwise come back, and
    // be logged, on every frame.
    s_nLoginAward = -1;
    // Shown already: the claim pays the day on screen, a second report must not open it again.
    if (isDialogShown(m_ptrSignInLayer)) {
        engine::logInfo("MainMenu: login award for day " + std::to_string(day) + " while the sign-in is shown; ignored");
        return;
    }
    if (!SignInLayer::isValidDay(day) || day == SignInLayer::s_nLastClaimedDay) {
        engine::logInfo("MainMenu: login award for day " + std::to_string(day) + " already claimed or unknown; ignored");
        return;
    }
    // The last claim let go of the dialog: every award gets a fresh one.
    initSignInLayer();
    if (!m_ptrSignInLayer) return;
    // The claim pays for this remembered day, not for whatever s_nLoginAward holds by the time the
    // button is touched.
    m_nLoginAwardDay = day;
    m_ptrSignInLayer->updateLayer(day);
    placeSignInDialog(director().getVisibleSize());
    openDialog(m_ptrSignInLayer, DIALOG_Z);
    playSound(SOUND_BUTTON);
}

void MainMenu::awardButtonClicked() {
    SignInLayer* dialog = m_ptrSignInLayer;
    // One payment per dialog: a second release on the claim finds the dialog gone.
    if (!dialog || !isDialogShown(dialog)) return;
    const int day = m_nLoginAwardDay;
    // The day fixes both the kind and the amount of the reward. The same amount is added to the
    // profile and counted towards the matching achievement.
    const SignInLayer::Reward reward = SignInLayer::rewardOfDay(day);
    JniUtil::awardClaimed();
    Player* player = Player::getInstance();
    if (reward.crystals)
        player->upgradeCrystalFromHost(reward.amount, true);
    else
        player->upgradeCoinFromHost(reward.amount, true);
    Achievement::CheckAchievement(reward.crystals ? Achievement::CrystalTotal : Achievement::MoneyTotal, reward.amount);
    refreshCoinAndCrystalLabel();
    Util::logLoginAward(day);
    // Recorded before the dialog closes; showSignInLayer compares a new report with it and ignores
    // the same day.
    SignInLayer::s_nLastClaimedDay = day;
    closeDialog(dialog);
    playSound(SOUND_UPGRADE);
    // The claim is the dialog's own button: it goes at the end of this frame, not under its feet.
    m_ptrSignInLayer = nullptr;
    // Hands the reference taken in initSignInLayer to the autorelease pool. The dialog lives until
    // its own button callback has returned.
    dialog->autorelease();
}

// ================================== leaving and input =================================

void MainMenu::fightButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) {
        m_bLeavingForBattle = false;
        return;
    }
    toBattleFieldScene();
}

namespace {
// Each group becomes exactly three names. Slots that are empty or absent give an empty string, so
// a group with two skills yields two names and one empty entry; skills beyond the third are left
// out.
Util::SkillGroupNames equippedSkillNames(const Hero* hero) {
    Util::SkillGroupNames groups;
    if (!hero) return groups;
    for (const auto& group : hero->m_equipedSkills) {
        std::array<std::string, 3> names{};
        for (size_t slot = 0; slot < names.size() && slot < group.size(); ++slot)
            if (group[slot]) names[slot] = group[slot]->getName();
        groups.push_back(names);
    }
    return groups;
}
} // namespace

void MainMenu::toBattleFieldScene() {
    // One scene change per menu, however the fight button is reached.
    if (m_bBattleRequested) return;
    m_bBattleRequested = true;
    m_bInteractive = false;
    m_bLeavingForBattle = true;
    setTouchable(m_ptrFightButton, false);
    // All tabs, not just the current one, are told that they were left, so that none keeps a
    // preview going while the battle is being made.
    for (MenuTab* tab : m_tabs)
        if (tab) tab->onTabLeft();
    for (int tag : PREVIEW_EFFECT_TAGS)
        if (engine::Node* effect = getChildByTag(tag)) effect->stopAllActions();
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (hero) {
        // The reset comes before the sheets are unloaded below, so the hero is out of its preview
        // state when their pictures go.
        hero->resetInMainMenu();
        hero->change2Weapon(hero->m_ptrWeapon);
    }
    unLoadPlistRes();
    Util::logEquippedSkill(equippedSkillNames(hero));
    Util::logEquippedWeapon();
    playSound(SOUND_BUTTON);
    // The battle takes the hero onto its own layer.
    if (hero && hero->getParent() == this) hero->removeFromParentAndCleanup(true);
    // A hook, when set, takes the place of the scene change. The preparation above, including the
    // removal of the hero from this menu, has been done in both cases.
    if (s_leaveToBattle)
        s_leaveToBattle(this);
    else if (engine::Scene* battle = BattleField::createScene())
        director().replaceScene(battle);
}

MainMenu::LeaveHook MainMenu::s_leaveToBattle = nullptr;

void MainMenu::unLoadPlistRes() {
    const Hero* hero = Player::getInstance()->m_ptrHero;
    // Answers whether any of the listed skills is equipped. Without a hero the answer is always
    // no, so everything below is dropped.
    auto has = [hero](std::initializer_list<int> skills) {
        if (!hero) return false;
        for (int skill : skills)
            if (hero->hasEquipedSkill(skill)) return true;
        return false;
    };
    auto& frames = engine::SpriteFrameCache::getInstance();
    if (!has({SKILL_ATOM})) frames.removeSpriteFramesFromFile("Battle/atom_effect.plist");
    // These three sheets go in every case; the ones after them stay if an equipped skill is on
    // their list. With only skill 7 equipped the BBQ sheets are kept and the buff, laser and top
    // gun ones are cleared.
    HeroArmatureUtil::clear(2, "Hero/UI/ui10.plist", nullptr);
    HeroArmatureUtil::clear(3, "Hero/UI/ui20.plist", nullptr);
    HeroArmatureUtil::clear(4, "Hero/UI/ui30.plist", nullptr);
    if (!has({5, 1, 2, 0, 11})) HeroArmatureUtil::clear(5, "Hero/Buff/buff0.plist", nullptr);
    if (!has({1, 2, 0})) frames.removeSpriteFramesFromFile("Hero/Buff/BuffEffect.plist");
    if (!has({7})) HeroArmatureUtil::clear(6, "Hero/BBQ/bbq0.plist", "Hero/BBQ/bbq1.plist");
    if (!has({11})) HeroArmatureUtil::clear(8, "Hero/LaserCannon/zhaohuan0.plist", nullptr);
    if (!has({4, 3, 6, 10, 9, 8}))
        HeroArmatureUtil::clear(7, "Hero/TopGun/shuaiqiang0.plist", "Hero/TopGun/shuaiqiang1.plist");
}

void MainMenu::backButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    m_bInteractive = false;
    backToCover();
}

void MainMenu::backToCover() {
    // Tells the destructor to leave the hero with the profile. It has to be set before the scene
    // is replaced, since that is what ends this menu.
    m_bLeftForTitle = true;
    if (m_nCurrentTab == TAB_SKILL) leaveCurrentTab();
    if (Hero* hero = Player::getInstance()->m_ptrHero) hero->resetInMainMenu();
    if (engine::Scene* title = Cover::createScene())
        director().replaceScene(title, engine::SceneTransition::SlideInFromRight);
    playSound(SOUND_BUTTON);
}

void MainMenu::freeCoinCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    JniUtil::freeCoin();
    m_bFreeCoinOpen = true;
}

void MainMenu::onBackKey() {
    // The back key does nothing during a tagged lesson, on a menu entered at stage 1, or while the
    // buttons are switched off. The line after it also holds it back while a battle or loading
    // screen exists.
    if (hasTutorial() || m_nEntryStage == 1 || m_bDialogOpen) return;
    if (BattleField::s_ptrBattleField || Loading::s_ptrLoading) return;
    // After the free coin button was used, the first press of the key only clears this flag; the
    // next one leaves for the title.
    if (m_bFreeCoinOpen) {
        m_bFreeCoinOpen = false;
        return;
    }
    backToCover();
}

// Gives a button a larger touch area than its picture and passes the touch on to it phase by
// phase. Only the start of a touch decides which button is meant: the later phases act on a button
// that is already pressed, so the callers can offer them to both Back and Fight.
bool MainMenu::handleEnlargeButton(engine::Button* button, const engine::Vec2& point,
                                   engine::Widget::TouchEventType event, const engine::Touch& touch) {
    if (!button || !button->getParent()) return false;
    const engine::Size size = button->getContentSize();
    const engine::Vec2 anchor = button->getParent()->convertToWorldSpace(button->getPosition());
    // The area is centred on the button's position and twice as high as the button, with ENLARGE_X
    // more on each side. A button 50 high at y 40 answers from -10 to 90.
    const engine::Rect area(anchor.x - size.width * 0.5f - ENLARGE_X, anchor.y - size.height,
                            size.width + 2.f * ENLARGE_X, 2.f * size.height);
    const bool inside = area.containsPoint(point);
    switch (event) {
    case engine::Widget::TOUCH_BEGAN:
        // True only if the button itself accepted the press, so a disabled button does not make
        // the menu swallow the touch.
        return inside && button->pressBegan(touch);
    case engine::Widget::TOUCH_MOVED:
        if (button->isPressed()) button->pressMoved(touch, inside);
        break;
    case engine::Widget::TOUCH_ENDED:
        if (button->isPressed()) button->pressEnded(touch, inside);
        break;
    case engine::Widget::TOUCH_CANCELLED:
        if (button->isPressed()) button->pressCancelled(touch);
        break;
    }
    return inside;
}

bool MainMenu::onTouchBegan(const engine::Touch& touch) {
    // Switching off the buttons' own touch would not be enough, because this listener presses them
    // directly. The same conditions have to be tested here.
    if (hasTutorial() || m_bLeavingForBattle || !m_bButtonsEnabled) return false;
    const engine::Vec2 point = touch.getLocation();
    if (handleEnlargeButton(m_ptrBackButton, point, engine::Widget::TOUCH_BEGAN, touch)) return true;
    return handleEnlargeButton(m_ptrFightButton, point, engine::Widget::TOUCH_BEGAN, touch);
}

void MainMenu::onTouchMoved(const engine::Touch& touch) {
    for (engine::Button* button : {m_ptrBackButton, m_ptrFightButton})
        handleEnlargeButton(button, touch.getLocation(), engine::Widget::TOUCH_MOVED, touch);
}

void MainMenu::onTouchEnded(const engine::Touch& touch) {
    for (engine::Button* button : {m_ptrBackButton, m_ptrFightButton})
        handleEnlargeButton(button, touch.getLocation(), engine::Widget::TOUCH_ENDED, touch);
}

void MainMenu::onTouchCancelled(const engine::Touch& touch) {
    for (engine::Button* button : {m_ptrBackButton, m_ptrFightButton})
        handleEnlargeButton(button, touch.getLocation(), engine::Widget::TOUCH_CANCELLED, touch);
}

// ============================== preview panel and purchases ==============================

void MainMenu::setPreViewButtonLabel(ButtonLabel label) {
    // Shows one caption and hides the others; a label that matches no index hides them all.
    for (size_t i = 0; i < m_captions.size(); ++i) setShown(m_captions[i], static_cast<int>(i) == label);
}

// The caption on screen is the record of what the button does, and buyOrEquipGun acts on it. -1
// means none is shown, as after setPreviewButtonShown(false).
int MainMenu::getPreViewButtonLabel() const {
    for (size_t i = 0; i < m_captions.size(); ++i)
        if (m_captions[i] && m_captions[i]->isVisible()) return static_cast<int>(i);
    return -1;
}

void MainMenu::setUnlockView(UnlockType type) {
    // The two groups exclude each other: one for something not bought yet, one for the next level.
    // "UnlockAheadLabel" is only ever hidden here; the gun's locked state shows it itself
    // afterwards.
    const bool first = type == FIRST_UNLOCK;
    for (const char* name : {"Unlock0Label", "Unlock0NumLabel"}) setShown(widget(name), first);
    for (const char* name : {"NeedUnlockNextLabel", "UnlockNextNumLabel", "NextLvLabel"}) setShown(widget(name), !first);
    if (!first) setShown(widget("UnlockAheadLabel"), false);
}

void MainMenu::hideAllUnlockViews() {
    for (const char* name : {"NeedUnlockNextLabel", "UnlockNextNumLabel", "NextLvLabel", "Unlock0Label",
                             "Unlock0NumLabel", "UnlockAheadLabel"})
        setShown(widget(name), false);
}

float MainMenu::previewAreaWidth(const engine::Node* label) const {
    // The hints lie in the panel's buying corner beside the hero; centred across the whole
    // panel they would run into it.
    if (label && label->getParent() && label->getParent() != m_ptrPreviewPanel)
        return label->getParent()->getContentSize().width;
    return m_ptrPreviewPanel ? m_ptrPreviewPanel->getContentSize().width : 0.f;
}

void MainMenu::set2UItoCenterOfPreView(engine::Widget* a, engine::Widget* b) {
    if (!a || !b || !m_ptrPreviewPanel) return;
    // Only the first widget is moved, but both widths count. In an area 300 wide a caption of 100
    // and a number of 20 put the caption at (300 - 120) * 0.5 = 90. The second must already stand
    // beside the first.
    const float width = previewAreaWidth(a);
    a->setPositionX((width - (a->getContentSize().width + b->getContentSize().width)) * 0.5f);
}

namespace {
// The number may be plain text or a digit atlas, depending on the layout. Any other kind of
// widget, and null, is left alone.
void setNumberText(engine::Widget* label, int value) {
    if (auto* text = dynamic_cast<engine::Text*>(label)) text->setText(Util::TtoS(value));
    else if (auto* digits = dynamic_cast<engine::TextAtlas*>(label)) digits->setStringValue(Util::TtoS(value));
}
} // namespace

void MainMenu::setPreviewButtonShown(bool shown) {
    setShownAndTouchable(m_ptrPreviewButton, shown);
    setTouchable(m_ptrPreviewInvisible, shown);
    // The captions lie over the button and go with it; showing it again leaves the caption to
    // setPreViewButtonLabel.
    if (!shown)
        for (engine::Widget* caption : m_captions) setShown(caption, false);
}

void MainMenu::showPrice(int amount, bool crystal) {
    setShown(m_ptrPreviewGold, !crystal);
    setShown(m_ptrPreviewDiamond, crystal);
    setShown(m_ptrSkillCostLabel, true);
    if (m_ptrSkillCostLabel) {
        m_ptrSkillCostLabel->setCharOffset(-4.f);
        m_ptrSkillCostLabel->setStringValue(Util::TtoS(amount));
    }
}

void MainMenu::hidePrice() {
    setShown(m_ptrPreviewGold, false);
    setShown(m_ptrPreviewDiamond, false);
    setShown(m_ptrSkillCostLabel, false);
}

void MainMenu::placeUnlockPair(const char* captionName, const char* numberName, int stage) {
    engine::Widget* caption = widget(captionName);
    engine::Widget* number = widget(numberName);
    // The number is written before anything is measured, since its width takes part in the
    // centring.
    setNumberText(number, stage);
    if (!caption || !number) return;
    number->setPosition(caption->getContentSize().width + UNLOCK_NUMBER_GAP, m_fUnlockLabelY);
    set2UItoCenterOfPreView(caption, number);
}

void MainMenu::setPreViewBuyOrDisable(PreViewBuyOrDisable state, Skill* skill) {
    if (!skill) return;
    switch (state) {
    case BUYABLE:
        setPreViewButtonLabel(skill->getLevel() > 0 ? UPGRADE : BUY);
        hideAllUnlockViews();
        setPreviewButtonShown(true);
        setShown(m_ptrMaxLv, false);
        showPrice(skill->getPrice(), false);
        break;
    case LOCKED:
        // A locked skill shows one of two hints: level 0 names the stage that opens it, a higher
        // level the stage that opens its next step. The price is shown for both, but the button is
        // hidden.
        if (skill->getLevel() == 0) {
            setUnlockView(FIRST_UNLOCK);
            placeUnlockPair("Unlock0Label", "Unlock0NumLabel", skill->getUnlockGameStage());
        } else {
            setUnlockView(NEXT_LEVEL);
            placeUnlockPair("NeedUnlockNextLabel", "UnlockNextNumLabel", skill->getUnlockGameStage());
        }
        setShown(m_ptrMaxLv, false);
        setPreviewButtonShown(false);
        showPrice(skill->getPrice(), false);
        break;
    case MAX_LEVEL:
        hideAllUnlockViews();
        setPreviewButtonShown(false);
        setShown(m_ptrMaxLv, true);
        hidePrice();
        break;
    }
}

void MainMenu::setPreViewBuyOrDisable(PreViewBuyOrDisable state, WeaponInterface* gun, Weapon* weapon) {
    if (!gun || !weapon) return;
    // The price comes from the gun's interface and the unlock stage from the weapon, so both views
    // of the same gun have to be passed. Each state other than LOCKED is shown as buyable, and the
    // caption on the button is left to the caller.
    const WeaponCost cost = gun->getCost();
    const bool crystal = cost.currency == Currency::Crystal;
    if (state == LOCKED) {
        setUnlockView(FIRST_UNLOCK);
        if (auto* ahead = engine::findWidgetAs<engine::Text>(m_ptrRoot, "UnlockAheadLabel")) {
            updateText(ahead, "label_aheadlv");
            ahead->setVisible(true);
        }
        placeUnlockPair("Unlock0Label", "Unlock0NumLabel", weapon->getPaidUnlockGameStage());
        setPreviewButtonShown(false);
        setShown(m_ptrMaxLv, false);
        showPrice(cost.amount, crystal);
        return;
    }
    hideAllUnlockViews();
    setShown(m_ptrMaxLv, false);
    setPreviewButtonShown(true);
    showPrice(cost.amount, crystal);
}

void MainMenu::showPreviewLabelGroup(bool skill) {
    for (const char* name : {"Label_SkillDescrip2", "Label_SkillDamage", "Label_SkillNextDamage", "Label_SkillManaCost",
                             "Label_SkillCD"})
        setShown(widget(name), skill);
    for (const char* name : {"Label_GunDescrip1", "Label_GunDescrip2", "Label_GunDamage", "Label_GunPlus1", "Label_GunPlus2",
                             "Label_GunPlus3", "Label_Gun_InlayJewel"})
        setShown(widget(name), !skill);
}

void MainMenu::preViewBuyInvicibleCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    // The invisible area forwards its touch as if the button had been touched, then copies its own
    // pressed state onto the button, which would otherwise show no reaction.
    buyOrEquipCallBack(m_ptrPreviewButton, event);
    if (m_ptrPreviewButton) {
        auto* area = dynamic_cast<engine::Widget*>(sender);
        m_ptrPreviewButton->showPressedLook(area && area->isPressed());
    }
}

void MainMenu::buyOrEquipCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) {
        m_bSkillBought = false;
        return;
    }
    // The visible tab button decides what is being bought. On the other tabs neither test holds
    // and the touch does nothing.
    if (isTabButtonShown(TAB_SKILL)) {
        if (MenuTab* skills = m_tabs[TAB_SKILL]) buySkill(skills->selectedSkill(), sender);
    } else if (isTabButtonShown(TAB_GUN)) {
        if (MenuTab* guns = m_tabs[TAB_GUN]) buyOrEquipGun(guns->selectedGun(), sender);
    }
}

void MainMenu::buySkill(Skill* skill, engine::Ref* sender) {
    if (!skill) return;
    // The button is hidden in these states; a call that still arrives must not take coins.
    if (skill->getLevel() >= skill->getMaxLv() || m_nEntryStage < skill->getUnlockGameStage()) return;
    Player* player = Player::getInstance();
    // Read before the upgrade, because a higher level may have another price. With a price of 500
    // and 320 coins the shop is opened for the missing 180, and nothing is taken.
    const int price = skill->getPrice();
    if (player->Coin() < price) {
        redirectToShop(true, price - player->Coin(), sender);
        return;
    }
    m_bSkillBought = true;
    player->upgradeCoin(-price, true);
    refreshCoinAndCrystalLabel();
    skill->upgrade();
    Achievement::CheckAchievement(Achievement::AllSkill, 1);
    if (m_ptrSkillCostLabel) m_ptrSkillCostLabel->setStringValue(Util::TtoS(skill->getPrice()));
    setPreViewButtonLabel(UPGRADE);
    // Both limits are tested again, because the upgrade raised the level: the skill may now be at
    // its maximum, or its next level may need a later stage. Either case hides the button and
    // replaces the caption set above.
    if (skill->getLevel() >= skill->getMaxLv())
        setPreViewBuyOrDisable(MAX_LEVEL, skill);
    else if (m_nEntryStage < skill->getUnlockGameStage())
        setPreViewBuyOrDisable(LOCKED, skill);
    if (MenuTab* skills = m_tabs[TAB_SKILL]) skills->onSkillUpgraded(skill);
    playSound(SOUND_UPGRADE);
}

void MainMenu::buyOrEquipGun(Weapon* gun, engine::Ref* sender) {
    auto* kind = dynamic_cast<WeaponInterface*>(gun);
    if (!gun || !kind) return;
    Player* player = Player::getInstance();
    Hero* hero = player->m_ptrHero;
    MenuTab* guns = m_tabs[TAB_GUN];
    // Works from the caption currently shown, so the label must match the gun before a touch
    // arrives. With no caption the default case does nothing.
    switch (getPreViewButtonLabel()) {
    case BUY: {
        if (gun->isUnlocked() || m_nEntryStage < gun->getPaidUnlockGameStage()) return;
        const WeaponCost cost = kind->getCost();
        // Below, everything that is not coins is paid in crystals, so any further currency has to
        // be turned away first.
        if (cost.currency != Currency::Coin && cost.currency != Currency::Crystal) return;
        const bool coins = cost.currency == Currency::Coin;
        const int held = coins ? player->Coin() : player->Crystal();
        if (held < cost.amount) {
            redirectToShop(coins, cost.amount - held, sender);
            return;
        }
        // The gun, the equipment and the price are written in this frame and land in one commit.
        gun->unLock();
        setPreViewButtonLabel(EQUIP);
        if (hero) hero->equipWeapon(gun);
        if (guns) guns->onGunBought(gun);
        hidePrice();
        // Set after the gun tab was told, so this caption is the one that remains; the next touch
        // then leads to the jewels.
        setPreViewButtonLabel(EQUIPED);
        if (MenuTab* skills = m_tabs[TAB_SKILL]) skills->onEquipmentChanged();
        playSound(SOUND_UPGRADE);
        Achievement::CheckAchievement(Achievement::GunNumber, 1);
        if (coins)
            player->upgradeCoin(-cost.amount, true);
        else
            player->upgradeCrystal(-cost.amount, true);
        refreshCoinAndCrystalLabel();
        break;
    }
    case EQUIP:
        if (!gun->isUnlocked()) return;
        if (hero) hero->equipWeapon(gun);
        if (guns) guns->onGunEquipped(gun);
        setPreViewButtonLabel(EQUIPED);
        if (MenuTab* skills = m_tabs[TAB_SKILL]) skills->onEquipmentChanged();
        playSound(SOUND_EQUIPED);
        break;
    case EQUIPED:
        // For a gun already in hand the button serves as a way to the jewel tab.
        jewelTabCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        break;
    default:
        break;
    }
}

// Gives the player a gun that was paid for elsewhere: no price is checked or taken here. An index
// outside the weapon list or an empty place changes nothing.
void MainMenu::gunBought(int weaponIndex) {
    Player* player = Player::getInstance();
    if (weaponIndex < 0 || weaponIndex >= static_cast<int>(player->m_vWeapons.size())) return;
    Weapon* gun = player->m_vWeapons[static_cast<size_t>(weaponIndex)];
    if (!gun) return;
    // Read before unLock, which changes it. A gun already owned is equipped again, but it does not
    // count a second time towards the achievement.
    const bool wasOwned = gun->isUnlocked();
    if (!wasOwned) gun->unLock();
    setPreViewButtonLabel(EQUIP);
    if (Hero* hero = player->m_ptrHero) hero->equipWeapon(gun);
    if (MenuTab* guns = m_tabs[TAB_GUN]) guns->onGunBought(gun);
    hidePrice();
    setPreViewButtonLabel(EQUIPED);
    if (MenuTab* skills = m_tabs[TAB_SKILL]) skills->onEquipmentChanged();
    if (!wasOwned) Achievement::CheckAchievement(Achievement::GunNumber, 1);
}

void MainMenu::redirectToShop(bool isCoin, int shortfall, engine::Ref* sender) {
    // The pack that covers the shortfall is chosen before the shop opens, so the shop can find it
    // on entry.
    if (m_ptrShopLayer) m_ptrShopLayer->m_nPendingPack = ShopLayer::getPayIndex(isCoin, shortfall);
    shopTabCallBack(sender, engine::Widget::TOUCH_ENDED);
}

void MainMenu::refreshCoinAndCrystalLabel() {
    const Player* player = Player::getInstance();
    if (m_ptrMoneyLabel) m_ptrMoneyLabel->setStringValue(Util::TtoS(player->Coin()));
    if (m_ptrDiamondLabel) m_ptrDiamondLabel->setStringValue(Util::TtoS(player->Crystal()));
}

// =================================== store results ===================================

void MainMenu::applyStoreResult() {
    // The start-up's own step normally took the result up already; asking again is harmless.
    JniUtil::applyPendingStoreResult();
    if (!s_bNeedUpdateCoinCrystal) return;
    bool paid = false;
    // -1 means an ordinary pack, whose coins or crystals are already in the profile; it only has
    // to be counted, stored and shown. Any other value is an offer that still has to be handed
    // out.
    if (s_nAddtionalPayIndex == -1) {
        Achievement::CheckAchievement(s_bIsPay4Coin ? Achievement::MoneyTotal : Achievement::CrystalTotal, s_nPay4Money);
        // The pack was credited unsaved when it arrived; it is stored with this frame's commit.
        Player::getInstance()->flushCoinCrystal();
        refreshCoinAndCrystalLabel();
        paid = true;
    } else {
        // Only a result that bought something counts as the player's payment.
        paid = handleAdditionalPay();
    }
    if (paid) Player::getInstance()->paymentDone();
    // Cleared at the very end, after the fields it guards have been used. Left true, the same pack
    // would be counted again on the next frame.
    s_bNeedUpdateCoinCrystal = false;
    s_nAddtionalPayIndex = -1;
}

// ============================ tags and the achievement panel ============================

void MainMenu::showNewView(engine::Widget* tag, bool show) {
    if (!tag) return;
    // Any running beat is stopped first, so repeated calls do not stack several beats on one tag,
    // and a hidden tag does not go on moving.
    tag->stopAllActions();
    if (!show) {
        tag->setVisible(false);
        return;
    }
    tag->setVisible(true);
    const bool weekend = tag == m_ptrShopDiscount;
    const float high = weekend ? WEEKEND_SCALE_HIGH : TAG_SCALE_HIGH;
    const float low = weekend ? WEEKEND_SCALE_LOW : TAG_SCALE_LOW;
    // Two quick pulses of 0.1 seconds per step, then five seconds of rest, so one round takes 5.4
    // seconds. The shop's tag swings between larger scales than the others.
    engine::Action* beat = engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(TAG_BEAT_SECONDS, high), engine::ScaleTo::create(TAG_BEAT_SECONDS, low),
        engine::ScaleTo::create(TAG_BEAT_SECONDS, high), engine::ScaleTo::create(TAG_BEAT_SECONDS, low),
        engine::DelayTime::create(TAG_REST_SECONDS)));
    beat->setTag(TAG_BEAT_ACTION);
    tag->runAction(beat);
}

bool MainMenu::checkAchievementHasNew() {
    for (const Achievement* achievement : Player::getInstance()->m_vAchievements)
        if (achievement && achievement->isClaimable()) return true;
    return false;
}

void MainMenu::showAchievementTabNew() {
    showNewView(m_ptrAchievementNew, true);
}

void MainMenu::showAchievementItems(bool show) {
    for (engine::Widget* item : {m_ptrAchievementBack, static_cast<engine::Widget*>(m_ptrAchievementInfor),
                                 static_cast<engine::Widget*>(m_ptrAchievementProgress),
                                 static_cast<engine::Widget*>(m_ptrAchievementReward),
                                 static_cast<engine::Widget*>(m_ptrAchievementRewardLabel)})
        setShown(item, show);
    setShownAndTouchable(m_ptrAchievementButton, show);
    if (!m_ptrDragPanel) return;
    if (show) {
        // The information panel takes its height away from the list. A list of 800 by 300 at y 100
        // with a back 80 high becomes 790 by 220 at y 200. Both values start from the saved size
        // and position, so showing it twice changes nothing more.
        const float backHeight = m_ptrAchievementBack ? m_ptrAchievementBack->getContentSize().height : 0.f;
        m_ptrDragPanel->setContentSize({m_defaultPanelSize.width - ACHIEVEMENT_PANEL_NARROWING,
                                        m_defaultPanelSize.height - backHeight});
        m_ptrDragPanel->setPosition(m_savedPanelPosition.x, m_savedPanelPosition.y + backHeight + ACHIEVEMENT_PANEL_GAP);
    } else {
        m_ptrDragPanel->setContentSize(m_defaultPanelSize);
        m_ptrDragPanel->setPosition(m_savedPanelPosition);
    }
}

void MainMenu::updateAchievementInforLabels(int index) {
    const auto& list = Player::getInstance()->m_vAchievements;
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)]) return;
    Achievement* achievement = list[static_cast<size_t>(index)];
    // Stage achievements are shown one lower than they are stored, in the goal as well as the
    // progress: a status of 6 with a goal of 11 reads as 5 and 10.
    const bool stages = achievement->getAchievementType() == Achievement::StagePass;
    const bool allSkill = achievement->getAchievementType() == Achievement::AllSkill;
    const int goal = achievement->goal();
    if (m_ptrAchievementInfor) {
        if (!Cover::isChinese()) m_ptrAchievementInfor->setFontName(EN_FONT_NAME);
        m_ptrAchievementInfor->setText(
            Util::formatNumber(getString("label_achievement_" + std::to_string(index)), stages ? goal - 1 : goal));
        fitAchievementInfor();
    }
    if (m_ptrAchievementProgress) {
        int progress = achievement->currentStatus();
        int shownGoal = goal;
        // For this type the goal shown is the fixed total of skills instead of the achievement's
        // own goal.
        if (allSkill) shownGoal = Achievement::ALL_SKILL_COUNT;
        if (stages) {
            progress -= 1;
            shownGoal -= 1;
        }
        if (!Cover::isChinese()) m_ptrAchievementProgress->setFontName(EN_FONT_NAME);
        // The progress is put into the text first and the goal into the result, so their order
        // here has to match the order of the two numbers in the translated text.
        m_ptrAchievementProgress->setText(
            Util::formatNumber(Util::formatNumber(getString("label_achievement_progress"), progress), shownGoal));
    }
    if (m_ptrAchievementReward) m_ptrAchievementReward->setStringValue(Util::TtoS(achievement->getAchieveReward()));
    if (m_ptrAchievementLayer) m_ptrAchievementLayer->setAchievementLVInUI(index);
    if (!m_ptrAchievementButton) return;
    // After the last level there is nothing more to claim, so the button goes altogether instead
    // of being dimmed.
    if (achievement->getLevel() >= Achievement::LAST_LEVEL) {
        setShownAndTouchable(m_ptrAchievementButton, false);
        return;
    }
    const bool claimable = achievement->isClaimable() && achievement->checkIfAchieved();
    // The button follows the panel's back. A refresh that arrives while another tab is shown must
    // not bring the button up there.
    m_ptrAchievementButton->setVisible(m_ptrAchievementBack ? m_ptrAchievementBack->isVisible() : true);
    m_ptrAchievementButton->setColor(claimable ? WHITE : DIMMED);
    m_ptrAchievementButton->setTouchEnabled(claimable && m_ptrAchievementButton->isVisible());
}

void MainMenu::fitAchievementInfor() {
    // The information ends before the reward's caption and its crystal: a long English line on
    // a narrow panel wraps in two lines there, set smaller until they fit above the progress.
    if (!m_ptrAchievementInfor || !m_ptrAchievementRewardLabel) return;
    // The room is what lies between the left end of the information and the reward's icon: a
    // caption at 500 and a text at 60 leave 500 - 40 - 60 = 400. It is computed at each call,
    // because a narrow panel moves both.
    const float room = m_ptrAchievementRewardLabel->getPositionX() - ACHIEVEMENT_REWARD_ICON_ROOM -
                       m_ptrAchievementInfor->getPositionX();
    m_ptrAchievementInfor->setTextVerticalAlignment(engine::TextVAlignment::Center);
    m_ptrAchievementInfor->setTextAreaSize({room, ACHIEVEMENT_INFOR_HEIGHT});
    // The fitting needs to know the size it began with and the one it last applied. Both are kept
    // in members between calls, so a short text can return to the full size after a long one.
    TabLayer::FittedText fit{m_fAchievementInforBase, m_fAchievementInforApplied};
    TabLayer::setTextInArea(m_ptrAchievementInfor, m_ptrAchievementInfor->getText(), fit);
    m_fAchievementInforBase = fit.base;
    m_fAchievementInforApplied = fit.applied;
}

void MainMenu::achievementClaimButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED || !m_ptrAchievementLayer) return;
    // The claim goes to the achievement clicked last. That index is static and may be out of step
    // with the list, hence the range test that follows.
    const int index = AchievementLayer::s_nLastClickedAchievement;
    const auto& list = Player::getInstance()->m_vAchievements;
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)]) return;
    m_ptrAchievementLayer->hideNewMark(index);
    // When the claim is refused only the labels are refreshed. After a success the reward may open
    // the next level, so the cell's mark and the tab's tag are worked out again.
    if (!list[static_cast<size_t>(index)]->claim()) {
        updateAchievementInforLabels(index);
        return;
    }
    refreshCoinAndCrystalLabel();
    updateAchievementInforLabels(index);
    m_ptrAchievementLayer->refreshAchievementNewImage(index);
    showNewView(m_ptrAchievementNew, checkAchievementHasNew());
    playSound(SOUND_UPGRADE);
}

void MainMenu::updateLabelInHeroSkillAndGun() {
    // Returns null when the layout or the label is missing, which updateText accepts.
    auto text = [this](const char* name) { return m_ptrRoot ? engine::findWidgetAs<engine::Text>(m_ptrRoot, name) : nullptr; };
    updateText(text("Unlock0Label"), "label_unlock");
    updateText(text("NextLvLabel"), "label_nextlv");
    updateText(text("UnlockAheadLabel"), "label_aheadlv");
    updateText(text("NeedUnlockNextLabel"), "label_unlock");
    // Centred only after its text was set above, because the width depends on the language.
    // previewAreaWidth gives the width of the label's own parent where that is not the whole
    // panel.
    if (engine::Widget* next = widget("NextLvLabel"); next && m_ptrPreviewPanel)
        next->setPositionX((previewAreaWidth(next) - next->getContentSize().width) * 0.5f);
    // The hero, skill and gun tabs fill their own fixed texts when they are entered.
    for (MenuTab* tab : m_tabs)
        if (tab) tab->fillTexts();
}
