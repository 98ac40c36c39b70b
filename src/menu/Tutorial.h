// Tutorial: the scripted overlay that teaches the battle controls and the menu: the guide girl, the arrow and the veil with its hole.
#pragma once

#include <map>
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/node/Layer.h"

namespace engine {
class ColorLayer;
class Dictionary;
class NineSlice;
class Sprite;
class Widget;
} // namespace engine

// The script is a numbered list of steps; the profile's tutorial step names the next one to
// show, so a restart resumes where the player was. nextStep shows the stored step and stores
// the one after it; the per-frame update and taps on the veil move the script on. Only the
// control under the hole can be touched while the veil is up.
class Tutorial : public engine::Layer {
public:
    static constexpr int TOPLAYER = 10001;
    static constexpr int MIDDLELAYER = 10000;
    static constexpr int BOTTOMLAYER = 9999;
    static constexpr int TAG = 19870924;
    static constexpr const char* SHEET = "Tutorial/tutorail.plist";
    static constexpr const char* STRINGS_FILE_CN = "strings_cn.xml";
    static constexpr const char* STRINGS_FILE_EN = "strings_en.xml";
    // Screens at least this tall get the wide frame and the tight veil.
    static constexpr float TALL_SCREEN = 684.f;
    static constexpr float HOLE_ENLARGE = 1.2f;

    enum Direction { UP_SIDE_DOWN = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };

    // Set once battle step 7 is reached and kept for the rest of the run of the app: until then
    // the first battle does not move the joystick under the player's thumb.
    static bool s_bJoystickCanMoveByTouch;
    static void resetStatics();

    // Whether the menu has every control menu lesson 1, 2 or 3 points at.
    static bool canTeachMenuSegment(int segment);
    // The overlay of the running scene's game layer, or null.
    static Tutorial* running();

    static Tutorial* create();
    ~Tutorial() override;

    void nextStep(bool force);
    // The screen changed shape: the places are taken again from the controls and whatever is up
    // (girl, arrow, veil and hole) is shown there, for the same step.
    void layoutScreen();
    void update(float dt) override;
    void onExit() override;

    void setLanguageForTutorialStrings();
    void initConfigMaps();
    void showArrow(Direction direction, double angle, float scale, const engine::Vec2& position);
    void hideArrow();
    void showGirlSprite(const engine::Vec2& position, const engine::Size& size, const std::string& key, bool rightSide);
    void hideGirlSprite();
    void restrictTouchArea(const engine::Vec2& centre, const engine::Size& size, bool dark);
    void unRestrictTouchArea();
    engine::ColorLayer* createRestrictTouchArea(bool dark);
    void setParentLayerToNull();
    static float getAboveZeroValue(float x) { return x > 0.f ? x : 2.f; }
    void hideAll();

    // What a player (a person, the scripted player, a test's driver) sees now.
    struct Prompt {
        int storedStep = 0;
        // The veil is up (dark or invisible); outside the hole nothing below can be touched.
        bool veil = false;
        // A tap on the veil shows the next step (the stored step does not wait for something).
        bool veilTapMovesOn = false;
        // The hole in world coordinates (empty when the veil covers everything, or no veil).
        engine::Rect hole;
        // A point on the veil, away from the hole, for a tap that moves on.
        engine::Vec2 veilPoint;
        bool girl = false;
        bool arrow = false;
    };
    Prompt getPrompt() const;

    // A widget of the menu's layouts (the menu, every tab, the inlay dialog) by name.
    static engine::Widget* menuWidget(const std::string& name);

    // For tests and screenshots.
    int getCurrentStep() const { return m_nCurrentStep; }
    bool isShown() const { return m_ptrShownLayer != nullptr; }
    engine::Sprite* getArrow() const { return m_ptrArrow; }
    engine::Sprite* getGirl() const { return m_ptrGirl; }
    engine::NineSlice* getHoleFrame() const { return m_ptrHoleFrame; }
    engine::NineSlice* getSpeechBox() const { return m_ptrSpeechBox; }
    engine::ColorLayer* getVeil(int side) const; // 0 left, 1 right, 2 top, 3 bottom
    bool waitsAt(int step) { return m_waitFlags[step]; }
    const std::string& girlTextKey(int step) { return m_girlTextKeys[step]; }

protected:
    Tutorial() = default;
    bool init() override;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    void initBattleMaps();
    void initMenuMaps();
    void initWaitFlags();
    // The positions the menu table takes when the step is shown, from the widgets as they are now.
    void refreshShownPositions(int step);
    void updateBattle(int step, float dt);
    void updateMenu(int step, float dt);
    // A widget of the menu's layouts (the menu, every tab, the inlay dialog) by name.
    // Where the widget's anchor is, in the menu's space (the overlay's).
    static engine::Vec2 worldOf(const engine::Widget* widget);
    static engine::Size sizeOf(const engine::Widget* widget);
    // Scrolls the menu's panel so that the widget of that name lies inside it, when it is in
    // the panel and not there already.
    static void bringIntoPanel(const std::string& name);
    // The middle of the widget's left edge, in the menu's space.
    static engine::Vec2 leftEdgeOf(const engine::Widget* widget);
    static void setTouchable(const std::string& name, bool touchable);
    static bool isShownWidget(const std::string& name);
    void setHole(int step, const engine::Vec2& centre, const engine::Size& size, bool dark = true);
    void showStepGirl(int step);
    void showStepArrow(int step);
    void showStepHole(int step);
    // Where the girl of `step` stands: the script's place, raised where her speech box would
    // leave the screen or lie on the step's hole.
    engine::Vec2 girlPlace(int step, engine::Vec2 wanted, bool rightSide);
    void setGirl(int step, const char* key, const engine::Vec2& position, bool rightSide);

    int m_nCurrentStep = 0;
    // The step whose girl, arrow and hole nextStep showed last.
    int m_nShownStep = 0;
    // Timers of the timed steps, in seconds.
    float m_fSharedTimer = 0.f;    // steps 2, 4, 12, 15, 22 to 34
    float m_fEndTimer = 0.f;       // steps 18 and 19
    std::map<int, float> m_stepTimers; // steps 7, 9, 10, 11, 14, 17
    engine::Dictionary* m_ptrTutorialStrings = nullptr; // retained
    std::map<int, engine::Vec2> m_holePositions;
    std::map<int, engine::Size> m_holeSizes;
    std::map<int, bool> m_holeDark;
    std::map<int, engine::Vec2> m_girlPositions;
    std::map<int, std::string> m_girlTextKeys;
    std::map<int, bool> m_girlRightSide;
    std::map<int, engine::Vec2> m_arrowPositions;
    std::map<int, bool> m_waitFlags;
    Tutorial* m_ptrShownLayer = nullptr;
    engine::Sprite* m_ptrArrow = nullptr;
    engine::Sprite* m_ptrGirl = nullptr;
    engine::NineSlice* m_ptrHoleFrame = nullptr;
    engine::ColorLayer* m_ptrVeilLeft = nullptr;
    engine::ColorLayer* m_ptrVeilRight = nullptr;
    engine::ColorLayer* m_ptrVeilTop = nullptr;
    engine::ColorLayer* m_ptrVeilBottom = nullptr;
    engine::NineSlice* m_ptrSpeechBox = nullptr;
    // Where the hole is now, in world coordinates (for the prompt).
    engine::Rect m_shownHole;
    bool m_bBattle = false;
    bool m_bMenuButtonsGivenBack = false;
};
