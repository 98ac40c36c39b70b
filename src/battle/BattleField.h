// BattleField: the battle scene's layer: builds the battle, runs the opening sweep, the camera,
// the combo and its bonus, the shakes, the win, the paid revive and the way out.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/node/Layer.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Action;
class Armature;
class DigitLabel;
class KeyListener;
class Ref;
class Scene;
class Sprite;
class Touch;
class TouchListener;
} // namespace engine

class BattleLayer;
class BattleBeginInforLayer;
class BattleDashBoard;
class ControlButtonPanel;
class PauseLayer;
class BattleComplete;
class ReviveLayer;
class SneakyJoystickSkinnedBase;
class Tutorial;

class BattleField : public engine::Layer {
public:
    // The live battle scene's layer, null when no battle exists. Other parts reach the battle
    // through it.
    static BattleField* s_ptrBattleField;
    // False at the start of every battle; set once the last monster of the arrival period is gone.
    static bool s_bBattleWin;

    static constexpr float DESIGN_RESOLUTION_WIDTH = 1024.f;
    static constexpr float DESIGN_RESOLUTION_HEIGHT = 768.f;
    // The opening sweep toward the right end of the field: hold and travel time.
    static constexpr float SLIP_HOLD_TIME = 0.0f;
    static constexpr float SLIP_TO_RIGHT_TIME = 1.2f;

    // z-orders and tags other parts stack against.
    static constexpr int CONTROLS_Z = 301;
    static constexpr int JOYSTICK_Z = 302;
    static constexpr int VEIL_Z = 9999;
    static constexpr int RESULT_Z = 10000;
    static constexpr int PAUSE_Z = 10001;
    static constexpr int TUTORIAL_Z = 10000;
    static constexpr int TUTORIAL_TAG = 19870924;
    static constexpr int REVIVE_VEIL_TAG = 19590816;
    static constexpr int COMBO_POP_TAG = 20130904;
    static constexpr int COMBO_BONUS_END_TAG = 49343;
    // Store product that buys a revive.
    static constexpr int REVIVE_PRODUCT = 11;
    static constexpr float COMBO_BONUS_SECONDS = 10.f;
    static constexpr int SHAKE_TAG = 20130905;
    static constexpr float BATTLE_LAYER_Y = 150.f;

    static constexpr const char* JOYSTICK_POSITION_X = "JoystickPositionX";
    static constexpr const char* JOYSTICK_POSITION_Y = "JoystickPositionY";

    // A new scene holding a new battle field.
    static engine::Scene* createScene();
    static BattleField* create();
    bool init() override;
    ~BattleField() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    // --- building ---
    // What the loading screen would have brought for this stage and is not there yet (a battle
    // started without it: tests, headless runs), loaded now; a missing sheet is skipped.
    static void loadMissingSheets();
    void initBattleBeginInforLayer();
    void addBackground();
    void initBattleLayer();
    void initControlButtonPanel();
    void initJoyStick();
    void initBattleDashBoard();
    void initPauseLayer();
    void initBattleCompleteLayer();
    void initReviveLayer();
    void addComboNum();
    // Shows or hides every battle control: dashboard widgets, button panel, joystick.
    void setAllBattleUIVisiablity(bool visible);

    // --- the battle ---
    void startBattleProcess();
    bool isBattleStarted() const { return m_bBattleStarted; }
    void playBgm();
    void scrollBattleField();
    // The world's x for the hero at heroX: the hero stays centred until the field's ends.
    static float cameraOffset(float heroX, float visibleWidth);
    // Called every frame by the battle layer; true once the battle is won.
    bool checkBattleWin();

    // --- the end ---
    void showReviveLayer();
    void hideReviveLayer(bool revived);
    void showBattleCompleteLayer();
    bool isReviveOfferUp() const;

    // --- combo and bonus ---
    void playComboFireEffect();
    void showATKPlus();
    void hideATKPLus();
    void ShowComboFire(bool show);
    void clearCombo();

    // --- shakes ---
    void shakeWorld();
    void shakeWorldAbit();

    // --- joystick ---
    void saveJoystickPosition();
    void reloadJoystickPosition();

    // --- leaving ---
    // Saves what the battle held back, restores the time scale, lets go of the hero and empties
    // the scene.
    void clear();
    void unLoadPlistRes();
    // Every way out (continue, quit, restart): clear, unload, resume the director and hand over
    // to the way back to the main menu.
    void leaveBattle();
    // Coins, crystals and the held-back achievement counts into the store.
    static void saveBattleProgress();
    BattleLayer* getBattleLayer() const { return m_ptrBattleLayer; }

    // How the battle goes back to the main menu (the loading screen installs it) and whether a
    // loading overlay is up; without them a left battle stays on its emptied scene.
    using LeaveHook = void (*)(engine::Layer* battleField);
    using OverlayQuery = bool (*)();
    static inline LeaveHook s_leaveToMainMenu = nullptr;
    static inline OverlayQuery s_loadingOverlayQuery = nullptr;
    // The tutorial's overlay for the first stage (installed at launch); none, no tutorial.
    using TutorialFactory = engine::Node* (*)();
    static inline TutorialFactory s_tutorialFactory = nullptr;
    // How many monster kinds the profile's stage brings (1 to 9), for the loading screen's
    // battle pass: BattleLayer::getMonsterChosen.
    static int getMonsterChosen();
    // What a battle at `stage` shows as it starts or may show at any moment after (the
    // background halves, the stage banner and its digits, the damage digits, the result
    // panel, the achievement prompt), its sounds and its music: the loading screen's battle
    // pass fetches them, so that no frame of the battle waits for a file.
    static std::vector<std::string> earlyTextures(int stage);
    static std::vector<const char*> earlySounds();
    static const char* musicForStage(int stage);

    // --- members other parts read ---
    BattleLayer* m_ptrBattleLayer = nullptr;
    BattleBeginInforLayer* m_ptrBeginInfor = nullptr;
    BattleDashBoard* m_ptrDashBoard = nullptr;
    ControlButtonPanel* m_ptrControlPanel = nullptr;
    PauseLayer* m_ptrPauseLayer = nullptr;         // retained
    BattleComplete* m_ptrBattleComplete = nullptr; // retained
    ReviveLayer* m_ptrReviveLayer = nullptr;       // retained
    engine::Sprite* m_ptrBackground = nullptr;
    bool m_bMusicPaused = false;
    bool m_bBattleStarted = false;
    engine::Armature* m_ptrComboFire = nullptr;
    engine::DigitLabel* m_ptrComboLabel = nullptr;
    int m_nComboLabelCount = -1;  // the count and text update() last wrote into the combo label (none yet)
    std::string m_strComboLabel;
    engine::Sprite* m_ptrATKPlus5 = nullptr;
    engine::Sprite* m_ptrATKPlus10 = nullptr;
    engine::Sprite* m_ptrATKPlus15 = nullptr;
    engine::Action* m_ptrComboPop = nullptr; // retained
    std::array<std::vector<std::string>, 9> m_vMonsterPlists;
    std::vector<const char*> m_vSoundFiles;
    SneakyJoystickSkinnedBase* m_ptrJoystick = nullptr;
    bool m_bJoystickTouched = false;
    engine::Point m_joystickPosition;
    int m_nBackgroundIndex = 1;
    Tutorial* m_ptrTutorial = nullptr;
    int m_nComboCount = 0;
    bool m_bATKPlus = false;
    int m_nComboFireMark = 0;

    // The statics back to their start values (registered with GameStatics).
    static void resetStatics();

    BattleField() = default;

private:
    static int backgroundIndexFor(int stage);
    static std::string backgroundStem(int index);
    void keep(engine::Ref* object);
    void releaseRetained();
    void runStartSequence();
    void takeUpStoreResult();
    void endComboBonus();
    void setDashboardTouchable(bool touchable);
    void addVeil(int tag);
    void runShake(const std::vector<std::pair<float, float>>& moves);
    std::vector<engine::Node*> dashboardTopElements() const;
    std::vector<engine::Node*> dashboardBottomElements() const;
    void addInputListeners();
    void removeInputListeners();
    void onBackKey();
    bool isLoadingOverlayUp() const;
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    std::vector<engine::RefPtr<engine::Ref>> m_retained;
    engine::TouchListener* m_ptrTouchListener = nullptr; // owned by the event dispatcher
    engine::KeyListener* m_ptrKeyListener = nullptr;
    bool m_bCleared = false;
};
