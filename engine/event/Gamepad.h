// Gamepad: a game controller's state as a platform reads it, and the mapper that turns it into
// what the keys and touches already do.
#pragma once

#include <array>
#include <cstdint>

#include "engine/event/KeyListener.h"
#include "engine/math/Vec2.h"

namespace engine {

// The buttons of a standard pad (the layout SDL's game controllers and the browsers' "standard"
// gamepads share), named by where they sit: A is the bottom face button, B the right one.
enum class PadButton : uint8_t {
    A, B, X, Y, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger, Back, Start,
    DPadUp, DPadDown, DPadLeft, DPadRight, Count
};

struct GamepadState {
    bool connected = false;
    std::array<bool, static_cast<size_t>(PadButton::Count)> buttons{};
    // The left stick, each axis -1..1, y down (pushed up is negative), as both APIs give it.
    float leftX = 0.f;
    float leftY = 0.f;

    bool operator[](PadButton b) const { return buttons[static_cast<size_t>(b)]; }
    bool& operator[](PadButton b) { return buttons[static_cast<size_t>(b)]; }
};

enum class PadDirection : uint8_t { Left, Right, Up, Down };

// Menus moved through with the pad: implemented by the UI (engine/ui/FocusNavigator). Called on
// the main thread from GamepadMapper::update, between steps.
class PadFocus {
public:
    virtual ~PadFocus() = default;
    // Whether the running scene has anything to focus (a screen of buttons, not a battle).
    virtual bool hasTargets() = 0;
    virtual void move(PadDirection direction) = 0;
    // Where a touch activates the focused widget (design units); false when nothing had the
    // focus yet, in which case this call gives it to the first target and the press does
    // nothing more.
    virtual bool activationPoint(Vec2& point) = 0;
};

// Where the mapper's keys and touches go: the platform's own input path, so that they are
// recorded and replayed as the keyboard's and the fingers' are.
class PadOutput {
public:
    virtual ~PadOutput() = default;
    virtual void padKey(KeyCode key, bool down) = 0;
    virtual void padTouch(int id, Vec2 design, bool down) = 0;
};

// Turns pad states, one a frame, into the game's keys and touches:
//   left stick or d-pad: the arrow keys (steering in a battle); on a screen of buttons they
//     move the focus instead, once per push and repeating while held;
//   A: a touch on the focused button, or the shoot key (J) when nothing takes focus;
//   right trigger: shoot (Space); X, Y, right shoulder: the skill groups (1, 2, 3);
//   left shoulder or left trigger: the grenade (G, K);
//   B and Start: the back key (back in menus; in a battle the pause dialog, as the phone's key).
class GamepadMapper {
public:
    // A touch id of its own, away from the mouse's and the fingers'.
    static constexpr int PAD_TOUCH_ID = 99;
    // The stick counts as pushed past PRESS and as let go again under RELEASE.
    static constexpr float PRESS = 0.5f;
    static constexpr float RELEASE = 0.3f;
    // A held direction moves the focus again after this many frames, then every REPEAT_EVERY.
    static constexpr int REPEAT_AFTER = 24;
    static constexpr int REPEAT_EVERY = 9;

    explicit GamepadMapper(PadOutput& output) : m_output(output) {}
    void setFocus(PadFocus* focus) { m_focus = focus; }

    // Once a frame with the pad's state now; a pad that went away lets go of everything.
    void update(const GamepadState& pad);
    // Lets go of whatever the pad holds (focus lost, the app in the background).
    void releaseAll();

private:
    void direction(PadDirection d, bool held);
    void button(PadButton b, bool down);

    PadOutput& m_output;
    PadFocus* m_focus = nullptr;
    GamepadState m_last;
    std::array<bool, 4> m_held{};        // a direction pushed now
    std::array<bool, 4> m_asKey{};       // ...and it went out as an arrow key
    std::array<int, 4> m_heldFrames{};   // frames a focus direction has been held
    bool m_touching = false;             // A is holding a touch on the focused widget
    Vec2 m_touchPoint;
    bool m_shootKey = false;             // A went out as the shoot key
};

} // namespace engine
