// BattleKeys: desktop play: the keyboard pressing the same on-screen joystick and buttons a finger would.
#pragma once

#include "engine/base/Ref.h"
#include "engine/event/KeyListener.h"
#include "engine/node/Node.h"

#include <array>
#include <cstdint>

class ControlButtonPanel;
class TouchableSprite;

// A child of the button panel, so it lives and goes with the battle's controls. Arrows or WASD
// push the joystick, J or Space hold the shoot button, 1 to 3 press the skill groups' buttons,
// G (or K) the grenade button; Escape is the back key, which the battle scene turns into the
// pause dialog and, pressed again, its resume. On the desktop the keys are listed over the battle on its first frame.
class BattleKeys : public engine::Node {
public:
    // Seconds the key list stays up, and its fade.
    static constexpr float HINT_SECONDS = 5.f;
    static constexpr float HINT_FADE = 0.6f;
    static constexpr int HINT_Z = 9000;
    static constexpr const char* HINT_TEXT_KEY = "battle_keys_hint";
    // A push straight along one axis only turns the hero (running needs both components), so a
    // single steering key pushes the stick this far off the axis as well.
    static constexpr float OFF_AXIS = 0.001f;

    // Whether the key list is shown: the desktop program turns it on, phones have no keyboard.
    static void setShowKeyHint(bool show) { s_bShowKeyHint = show; }
    static bool isKeyHintShown() { return s_bShowKeyHint; }
    static void resetStatics();

    static BattleKeys* create(ControlButtonPanel* panel);
    using engine::Node::init;
    bool init(ControlButtonPanel* panel);
    BattleKeys() = default;

    void onEnter() override;
    // Runs after the panel's own update: a key let go is released only once the panel has seen
    // its press, and the held steering keys push the stick.
    void update(float dt) override;

    void keyDown(engine::KeyCode key);
    void keyUp(engine::KeyCode key);

    // The key list node while it is up (null before the first frame and after it faded).
    engine::Node* getKeyHint() const { return m_hint.get(); }

private:
    enum Steer { LEFT, RIGHT, UP, DOWN, STEER_COUNT };
    // LEFT..DOWN for a steering key, -1 for any other.
    static int steeringOf(engine::KeyCode key);
    // The button a key holds, null for other keys or a group without a button.
    TouchableSprite* buttonFor(engine::KeyCode key) const;
    void press(TouchableSprite* button);
    void release(TouchableSprite* button);
    void steer();
    void showKeyHint();

    static bool s_bShowKeyHint;

    ControlButtonPanel* m_ptrPanel = nullptr; // the parent
    std::array<bool, STEER_COUNT> m_bSteer{};
    bool m_bSteering = false;
    bool m_bOffAxisUp = false;
    bool m_bHintDone = false;
    bool m_bListening = false;
    // The list lives on the battle scene and may outlive these keys, or go first.
    engine::WeakRef<engine::Node> m_hint;
    // Buttons whose key came up before the panel's update had seen the press.
    struct Held {
        TouchableSprite* button = nullptr;
        uint64_t pressedFrame = 0;
        bool released = false;
    };
    std::array<Held, 5> m_held{};
};
