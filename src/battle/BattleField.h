// BattleField: the battle scene's layer: builds the battle, runs the opening sweep, the camera,
// the combo and its bonus, the shakes, the win, the paid revive and the way out.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/node/Layer.h"

namespace engine {
class Action;
class Armature;
class DigitLabel;
class Scene;
class Sprite;
class Touch;
class Event;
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
    // Called every frame by the battle layer; true once the battle is won.
    bool checkBattleWin();

    // --- the end ---
    void showReviveLayer();
    void hideReviveLayer(bool revived);
    void showBattleCompleteLayer();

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
    void clear();
    void unLoadPlistRes();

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

    // Tests only: the statics back to their start values.
    static void resetStatics();

    BattleField() = default;
};
