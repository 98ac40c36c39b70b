// MainMenu: the scene between battles: tab bar, counters, stage, the shared preview panel, dialogs, fight and back; and the menu's process-wide statics.
#pragma once

#include <array>
#include <span>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/node/Layer.h"
#include "engine/ui/Widget.h"

class Hero;
class MenuTab;
class ShopLayer;
class AchievementLayer;
class SignInLayer;
class RecommendWeaponLayer;
class Skill;
class Weapon;
class WeaponInterface;

namespace engine {
class Action;
class Button;
class Dictionary;
class KeyListener;
class TouchListener;
class ImageView;
class NineSlice;
class Node;
class Scene;
class ScrollPanel;
class Sprite;
class Text;
class TextAtlas;
class TextBMFont;
class Touch;
} // namespace engine

// Exactly one exists at a time (s_ptrMainMenu). Its statics outlive it: the host's entry points
// and the text lookups need them before any menu is built.
//
// Sections of MainMenu.cpp: statics and text; building; entering and every frame; tabs;
// dialogs; leaving and input; preview panel and purchases; store results; tags and the
// achievement panel.
class MainMenu : public engine::Layer {
public:
    // --- process-wide: texts, fonts, store results, login award -----------------------------
    // Font of every label when the language is not Chinese.
    static constexpr const char* EN_FONT_NAME = "Fonts/CooperBlkBT.ttf";
    // Labels the menu makes itself in Chinese.
    static constexpr const char* CN_FONT_NAME = "Fonts/wqy-microhei.ttc";
    static constexpr const char* STRINGS_FILE_CN = "MainMenu/MainMenuStrings_cn.xml";
    static constexpr const char* STRINGS_FILE_EN = "MainMenu/MainMenuStrings_en.xml";

    // Login-award day 1-7 reported by the host; -1 = nothing pending.
    static int s_nLoginAward;
    static bool s_bIsWeekend;
    // Store result waiting for the next frame of the menu or the battle.
    static bool s_bIsPay4Coin;
    static int s_nPay4Money;
    static int s_nAddtionalPayIndex; // -1 = the result was a shop pack (or none)
    static bool s_bAddtionalPaySuccess;
    static bool s_bNeedUpdateCoinCrystal;
    // Set by the battle when it plays its own music, so the menu restarts its own on return.
    static bool bChangeBgm;

    // The main text table of the current language, retained; null until first loaded.
    static engine::Dictionary* m_ptrStrings;

    // The live menu, set at the start of building and cleared when it goes; null otherwise.
    static MainMenu* s_ptrMainMenu;

    // Loads the main text table of Cover::s_currentLanguage into m_ptrStrings, releasing the
    // table it replaces. A table that cannot be loaded keeps the previous one.
    static void setupLanguage4Strings();

    // The English font rules for the menu's fixed labels, run once their texts are filled: under
    // `menuRoot` (or, for a tab not shown, under its root in `tabRoots`) the labels named in the
    // rules get EN_FONT_NAME, some also size 17. Nothing happens in Chinese. A label the layouts
    // lack is logged and skipped.
    static void setupFont4Strings(engine::Node* menuRoot, std::span<engine::Node* const> tabRoots = {});

    // The text of `key` in the main table. A key the table lacks (or a missing table) shows the
    // key itself, so a gap in a text file is visible on screen but never a crash; each missing
    // key is logged once.
    static std::string getString(const std::string& key);

    // Tests only: the statics back to their start-of-process values, the table released.
    static void resetStatics();

    // --- rules values --------------------------------------------------------------------------
    enum ButtonLabel { BUY = 0, UPGRADE = 1, EQUIP = 2, EQUIPED = 3 };
    enum PreViewBuyOrDisable { BUYABLE = 0, LOCKED = 1, MAX_LEVEL = 2 };
    enum UnlockType { FIRST_UNLOCK = 0, NEXT_LEVEL = 1 };
    enum LoadOrUnload { LOAD = 0, UNLOAD = 1 };
    enum Tab { TAB_HERO = 0, TAB_SKILL, TAB_GUN, TAB_SHOP, TAB_JEWEL, TAB_ACHIEVEMENT, TAB_COUNT };

    static constexpr const char* LAYOUT_FILE = "MainMenu/MainMenu_1.ExportJson";
    static constexpr float DESIGN_WIDTH = 1024.f;
    static constexpr float DESIGN_HEIGHT = 614.f;
    static constexpr int GRAY_LAYER_TAG = 19590817;
    static constexpr int GRAY_LAYER_Z = 9998;
    static constexpr int GRAY_LAYER_OPACITY = 150;
    static constexpr int DIALOG_Z = 99999;
    static constexpr int JEWEL_CONFIRM_Z = 9999;
    static constexpr int TUTORIAL_TAG = 19870924;
    static constexpr int TUTORIAL_Z = 10000;
    // Skill effects of the hero preview stopped on the way to the battle.
    static constexpr int PREVIEW_EFFECT_TAGS[2] = {1978, 2012};
    // The jewel-tab and achievement-tab buttons appear after this stage.
    static constexpr int JEWEL_TABS_STAGE = 2;
    static constexpr engine::Color3B ACCENT_COLOR{12, 198, 237};
    // Enlarged back and fight buttons: this much wider on each side, one button height lower.
    static constexpr float ENLARGE_X = 60.f;

    // The sheets the menu draws from, in the loading screen's order: the guns' pictures that the
    // hero's gun bones wear, the skill previews' effects, then the menu's and its tabs' own.
    static constexpr const char* SHEETS[] = {"Weapon/Weapon.plist",
                                             "Battle/atom_effect.plist",
                                             "Hero/Buff/BuffEffect.plist",
                                             "MainMenu/MainMenu0.plist",
                                             "MainMenu/SkillTab/SkillTab0.plist",
                                             "MainMenu/ShopTab/ShopTab0.plist",
                                             "MainMenu/HeroTab/HeroTab0.plist",
                                             "MainMenu/GunTab/GunTab0.plist",
                                             "MainMenu/JewelTab/JewelTab0.plist",
                                             "MainMenu/AchievementTab/AchievementTab0.plist",
                                             "MainMenu/SignInLayer/SignInLayer0.plist",
                                             "MainMenu/SignInLayer/signin.plist",
                                             "MainMenu/RecommendWeaponLayer/RecommendWeaponLayer0.plist"};
    // Loads whichever of SHEETS the pack has and the cache lacks. The loading screen normally
    // brought them all in; a start straight into the menu did not, and a hero dressed without
    // the guns' sheet has no gun picture to show.
    static void loadMissingSheets();

    static engine::Scene* createScene();
    static MainMenu* create();
    ~MainMenu() override;

    // Makes sure the profile has a hero, selects its gun in the gun tab and puts it on the menu.
    void Deserialize();

    // --- tabs (callbacks act on release; others call them with a null sender and event 2) ----
    void heroTabCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void skillTabCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void gunTabCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void shopTabCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void jewelTabCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void achievementTabCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    int getCurrentTab() const { return m_nCurrentTab; }
    // As if the player touched that tab's button.
    void openTab(Tab tab);
    MenuTab* getTab(Tab tab) const { return m_tabs[tab]; }
    // Puts a tab built elsewhere in the place of `tab` (its node becomes the menu's child); the
    // shop and achievement tabs keep their own classes.
    void setTab(Tab tab, MenuTab* content);
    ShopLayer* getShopLayer() const { return m_ptrShopLayer; }
    AchievementLayer* getAchievementLayer() const { return m_ptrAchievementLayer; }

    // --- the preview panel (skill and gun tabs) -----------------------------------------------
    void buyOrEquipCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void preViewBuyInvicibleCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void setPreViewBuyOrDisable(PreViewBuyOrDisable state, Skill* skill);
    void setPreViewBuyOrDisable(PreViewBuyOrDisable state, WeaponInterface* gun, Weapon* weapon);
    void setPreViewButtonLabel(ButtonLabel label);
    // The caption shown, -1 when none.
    int getPreViewButtonLabel() const;
    void setUnlockView(UnlockType type);
    void hideAllUnlockViews();
    void set2UItoCenterOfPreView(engine::Widget* a, engine::Widget* b);
    // Restarts the scan line's sweep over the preview panel (the gun and skill tabs do).
    void restartScanLine();

    // A gun bought with money through the weapon offer: unlocked and equipped, no currency.
    void gunBought(int weaponIndex);
    void refreshCoinAndCrystalLabel();
    // Shows a tag with its beat (scales 1.2/1.0; the weekend tag 1.5/1.3), or stops and hides it.
    void showNewView(engine::Widget* tag, bool show);
    static bool checkAchievementHasNew();
    // A tier was reached while the menu runs: the achievement tab's "new" mark starts.
    void showAchievementTabNew();
    void showAchievementItems(bool show);
    void updateAchievementInforLabels(int index);
    void achievementClaimButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    // Starts a purchase that lacks `shortfall` of coins (isCoin) or crystals: the shop opens
    // with the first pack that covers it (or the largest) and buys it at once.
    void redirectToShop(bool isCoin, int shortfall, engine::Ref* sender = nullptr);

    // --- dialogs ------------------------------------------------------------------------------
    void showGrayLayer();
    void hideGrayLayer();
    void setAllButtonEable(bool enable);
    bool areButtonsEnabled() const { return m_bButtonsEnabled; }
    bool isDialogOpen() const { return m_bDialogOpen; }
    // Every dialog of the menu opens and closes through these: the grey layer and the disabled
    // buttons stay while any dialog is still up, and closing one that is not open does nothing.
    void openDialog(engine::Node* dialog, int zOrder);
    void closeDialog(engine::Node* dialog);
    bool isDialogShown(const engine::Node* dialog) const;
    int openDialogCount() const { return static_cast<int>(m_openDialogs.size()); }

    // The jewel inlay confirmation (built by the jewel tab's factory).
    engine::Node* getJewelConfirmLayer() const { return m_ptrJewelConfirmLayer; }
    void showJewelConfirmLayer();
    void hideJewelConfirmLayer();

    // Weapon offer after a battle: the menu's side of RecommendWeaponLayer.
    int getRecommendGunIndexForTarn() const;
    bool shouldShowRecommendWeaponLayer() const;
    void showRecommendWeaponLayer();
    void hideRecommendWeaponLayer();
    // The result of an offer purchase (products 12 to 15), from the per-frame update; true when
    // it delivered. A yes to a request on record delivers once, whenever and wherever it comes
    // (the profile keeps the requests); only the offer on screen for that product closes.
    bool handleAdditionalPay();
    // The offer asks the store for `product` (12 to 15) and puts the request on record; false
    // while this dialog's purchase is still waiting for its answer (a second Buy asks nothing).
    bool startOfferPurchase(int product);
    int getPendingOfferProduct() const { return m_nPendingOfferProduct; }
    // The offer was closed without waiting for the answer; the request stays on record, so a
    // later yes still delivers, without reopening or re-enabling anything.
    void cancelOfferPurchase();
    // Hands out what offer product 12 to 15 buys (the gun unlocked and equipped, or the grenades).
    void deliverOffer(int product);
    RecommendWeaponLayer* getRecommendWeaponLayer() const { return m_ptrRecommendWeaponLayer; }

    // Daily sign-in: the dialog over the menu for the pending award (once the menu is
    // interactive; every frame), and its claim.
    void showSignInLayer();
    void awardButtonClicked();
    // The sign-in dialog the menu holds (null once claimed, until the next award is reported).
    SignInLayer* getSignInLayer() const { return m_ptrSignInLayer; }

    // --- leaving and input ----------------------------------------------------------------------
    void fightButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void toBattleFieldScene();
    void backButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void backToCover();
    void freeCoinCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    bool handleEnlargeButton(engine::Button* button, const engine::Vec2& point,
                             engine::Widget::TouchEventType event, const engine::Touch& touch);
    void onBackKey();
    bool isInteractive() const { return m_bInteractive; }
    bool isLeavingForBattle() const { return m_bLeavingForBattle; }
    // A lesson that locks the menu runs: the overlay carries the tutorial tag. The first menu's
    // overlay (before the first battle) carries none, so the enlarged Fight area still works.
    bool hasTutorial() const;
    // This menu's tutorial overlay, tagged or not; null when none runs.
    engine::Node* getTutorialOverlay() const;

    // --- text helpers shared with the tabs ------------------------------------------------------
    void updateText(engine::Text* label, const std::string& key);
    void updateLevelNameLabel(engine::TextBMFont* label, const std::string& key, int level);
    void updateLabelInHeroSkillAndGun();
    void unLoadPlistRes();
    // Static: the loading screen's menu pass preloads them too, before the menu exists.
    static void loadOrUnloadEffectSoundInUI(LoadOrUnload which);

    // --- what the tabs read ---------------------------------------------------------------------
    engine::Node* getWidgetLayer() const { return m_ptrWidgetLayer; }
    engine::Widget* getMenuRoot() const { return m_ptrRoot; }
    engine::ScrollPanel* getDragPanel() const { return m_ptrDragPanel; }
    engine::Size getDefaultPanelSize() const { return m_defaultPanelSize; }
    engine::Widget* getPreviewPanel() const { return m_ptrPreviewPanel; }
    engine::Sprite* getGridBackdrop() const { return m_ptrGridBackdrop; }
    float getTabViewScale() const { return m_fTabViewScale; }
    int getEntryStage() const { return m_nEntryStage; }
    float getUnlockLabelY() const { return m_fUnlockLabelY; }
    engine::Button* getPreviewButton() const { return m_ptrPreviewButton; }
    engine::Widget* getPreviewInvisibleButton() const { return m_ptrPreviewInvisible; }
    engine::Widget* getFreeCoinButton() const { return m_ptrFreeCoinButton; }
    engine::TextAtlas* getSkillCostLabel() const { return m_ptrSkillCostLabel; }
    engine::Widget* getPreviewGoldIcon() const { return m_ptrPreviewGold; }
    engine::Widget* getPreviewDiamondIcon() const { return m_ptrPreviewDiamond; }
    engine::TextAtlas* getMoneyLabel() const { return m_ptrMoneyLabel; }
    engine::TextAtlas* getDiamondLabel() const { return m_ptrDiamondLabel; }
    // A widget of the menu's layout by name (the preview labels, the tags, the tab buttons).
    engine::Widget* widget(const std::string& name) const;
    // Shows the skill group of the preview labels and hides the gun group (skill = true), or
    // the reverse.
    void showPreviewLabelGroup(bool skill);
    engine::Vec2 getGunPlus3Position() const { return m_gunPlus3Position; }
    engine::Vec2 getSkillNextDamagePosition() const { return m_skillNextDamagePosition; }

    // The tutorial's overlay for menu segment 1 (stage 1), 2 (stage 2) or 3 (the jewels), built
    // by the tutorial; while none is installed the menu starts no segment.
    using TutorialFactory = engine::Node* (*)(int segment);
    static TutorialFactory s_tutorialFactory;
    // Installs the tutorial's overlays for the menu and the first battle (at launch).
    static void installTutorial();
    // How Fight reaches the battle: the loading screen installs its pass here; without one the
    // battle scene replaces the menu at once.
    using LeaveHook = void (*)(engine::Layer* menu);
    static LeaveHook s_leaveToBattle;

    // --- state the hero preview and the tutorial read -----------------------------------------
    // Read by the hero: the gun preview fires only while the gun tab is current. (The previewed
    // skill and its busy flag are the hero preview's own, in HeroArmatureUtil.)
    bool m_bGunTabActive = false;
    // Tutorial latches.
    bool m_bHeroTabTouched = false;
    bool m_bSkillTabTouched = false;
    bool m_bSkillBought = false;
    bool m_bSkillGroupTouched = false;
    bool m_bSkillTouched = false;
    bool m_bJewelTabTouched = false;
    std::array<bool, 3> m_bJewelLatches{};
    int m_nLoginAwardDay = 0;
    bool m_bFreeCoinOpen = false;

    void update(float dt) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The one place that lays the menu out for the visible size: the shell (header, tab bar,
    // tab view, preview panel, Back and Fight), every tab for the panel's width, the open
    // dialogs and the tutorial. Called while the menu is built and whenever the screen changes
    // shape; the current tab, its selection and scroll, the dialogs and the lesson stay.
    void layoutScreen();

protected:
    MainMenu() = default;
    bool init() override;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    // The width the unlock hints are centred in: the area of the preview panel that holds them.
    float previewAreaWidth(const engine::Node* label) const;
    void initMainMenuBackGround();
    void initTabView();
    void layoutHeader(const engine::Size& visible);
    void layoutTabView(const engine::Size& visible);
    void layoutDialogs(const engine::Size& visible);
    void placeOfferDialog(const engine::Size& visible);
    void placeSignInDialog(const engine::Size& visible);
    std::array<engine::Node*, 5> achievementPanelItems() const;
    MenuTab* currentTab() const;
    void fitAchievementInfor();
    void initHeroTab();
    void initSkillTab();
    void initGunTab();
    void initShopTab();
    void initJewelTab();
    void initJewelConfirmLayer();
    void initAchievementTab();
    void initSignInLayer();
    void initRecommendWeaponLayer();
    void initTouchListener();
    void applyChineseCaptions();
    void startTutorialSegments();
    void addTutorialOverlay(engine::Node* overlay, bool tagged);

    // The common steps of a tab switch; `tab` becomes current.
    void switchToTab(Tab tab);
    void leaveCurrentTab();
    void showTabButtons(int visibleTabButton);
    void setTabButtonFacesTouchable(bool touchable);
    bool isTabButtonShown(Tab tab) const;

    void buySkill(Skill* skill, engine::Ref* sender);
    void buyOrEquipGun(Weapon* gun, engine::Ref* sender);
    void applyStoreResult();
    void setPreviewButtonShown(bool shown);
    void showPrice(int amount, bool crystal);
    void hidePrice();
    void placeUnlockPair(const char* captionName, const char* numberName, int stage);

    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void onTouchCancelled(const engine::Touch& touch);

    using Callback = void (MainMenu::*)(engine::Ref*, engine::Widget::TouchEventType);
    // Finds `name` in the layout and connects it to `callback`; null when the layout lacks it.
    template <class T = engine::Widget> T* bindWidget(const char* name, Callback callback = nullptr);

    // Widgets of the layout (owned by it).
    engine::Node* m_ptrWidgetLayer = nullptr;
    engine::Widget* m_ptrRoot = nullptr;
    engine::ImageView* m_ptrImageStage = nullptr;
    engine::TextAtlas* m_ptrLabelStage = nullptr;
    engine::TextAtlas* m_ptrMoneyLabel = nullptr;
    engine::TextAtlas* m_ptrDiamondLabel = nullptr;
    std::array<engine::Button*, TAB_COUNT> m_tabButtons{};
    engine::Button* m_ptrBackButton = nullptr;
    engine::Button* m_ptrFightButton = nullptr;
    engine::Widget* m_ptrSkillNew = nullptr;
    engine::Widget* m_ptrGunNew = nullptr;
    engine::Widget* m_ptrJewelNew = nullptr;
    engine::Widget* m_ptrAchievementNew = nullptr;
    engine::Widget* m_ptrShopDiscount = nullptr;
    engine::Button* m_ptrButtonGold = nullptr;
    engine::Button* m_ptrButtonCrystal = nullptr;
    engine::Widget* m_ptrFreeCoinButton = nullptr;
    engine::Widget* m_ptrViewTab = nullptr;
    engine::Widget* m_ptrPreviewPanel = nullptr;
    engine::Widget* m_ptrScanLine = nullptr;
    engine::Button* m_ptrPreviewButton = nullptr;
    engine::Widget* m_ptrPreviewInvisible = nullptr;
    engine::TextAtlas* m_ptrSkillCostLabel = nullptr;
    engine::Widget* m_ptrPreviewGold = nullptr;
    engine::Widget* m_ptrPreviewDiamond = nullptr;
    engine::Widget* m_ptrMaxLv = nullptr;
    std::array<engine::Widget*, 4> m_captions{};
    engine::ScrollPanel* m_ptrDragPanel = nullptr;
    engine::Widget* m_ptrAchievementBack = nullptr;
    engine::Button* m_ptrAchievementButton = nullptr;
    engine::Text* m_ptrAchievementInfor = nullptr;
    engine::Text* m_ptrAchievementProgress = nullptr;
    engine::TextAtlas* m_ptrAchievementReward = nullptr;
    engine::Text* m_ptrAchievementRewardLabel = nullptr;
    engine::Sprite* m_ptrGridBackdrop = nullptr;
    engine::Action* m_ptrScanLineAction = nullptr; // retained
    engine::NineSlice* m_ptrBackground = nullptr;
    float m_fBackgroundWidth = 0.f;
    engine::Widget* m_ptrTopBar = nullptr;
    // Where the layout file puts what a narrow screen moves: the preview panel's height and the
    // achievement items' x (in achievementPanelItems order).
    float m_previewPanelY = 0.f;
    std::vector<float> m_achievementItemX;
    // The information's font size as the layout gives it and as last set to fit.
    float m_fAchievementInforBase = 0.f;
    float m_fAchievementInforApplied = 0.f;

    // Tabs and dialogs (children of the menu, or retained while not shown).
    std::array<MenuTab*, TAB_COUNT> m_tabs{};
    ShopLayer* m_ptrShopLayer = nullptr;
    AchievementLayer* m_ptrAchievementLayer = nullptr;
    engine::Node* m_ptrJewelConfirmLayer = nullptr;     // retained
    SignInLayer* m_ptrSignInLayer = nullptr;                   // retained
    RecommendWeaponLayer* m_ptrRecommendWeaponLayer = nullptr; // retained
    std::set<const engine::Node*> m_openDialogs;

    engine::TouchListener* m_ptrTouchListener = nullptr;
    engine::KeyListener* m_ptrKeyListener = nullptr;
    bool m_bBackTouched = false;
    bool m_bFightTouched = false;

    int m_nCurrentTab = TAB_HERO;
    int m_nEntryStage = 1;
    bool m_bButtonsEnabled = true;
    bool m_bDialogOpen = false;
    bool m_bInteractive = false;
    bool m_bLeavingForBattle = false;
    bool m_bBattleRequested = false;
    // Left for the title: the hero stays with the profile, the marker that the menu's pictures
    // are still loaded, so that start on the title comes straight back without loading.
    bool m_bLeftForTitle = false;
    bool m_bWeekendTagShown = false;
    float m_fTabViewScale = 0.f;
    float m_fUnlockLabelY = 0.f;
    engine::Size m_defaultPanelSize;
    engine::Vec2 m_savedPanelPosition;
    engine::Vec2 m_gunPlus3Position;
    engine::Vec2 m_skillNextDamagePosition;
    int m_nPendingOfferProduct = -1;
    engine::WeakRef<engine::Node> m_tutorialOverlay;
    // The hero this menu made for the profile (not one it found there).
    const Hero* m_ptrOwnHero = nullptr;
};
