// TouchableSprite: the battle's push buttons (shoot, skills, grenade): press, release, long press and quick
// tap marks.
#pragma once

#include "engine/event/Touch.h"
#include "engine/node/Sprite.h"

#include <cstdint>

namespace engine {
class TouchListener;
}

// The button only records what the finger did; the button panel polls the marks every frame and
// clears the ones it has acted on. Each button has its own touch listener, so the shoot button
// and the joystick (or a skill button) can be held by two fingers at once.
class TouchableSprite : public engine::Sprite {
public:
    // A release after more than this many milliseconds marks a long press.
    static constexpr uint32_t LONG_PRESS_MS = 1000;
    // A release within this many milliseconds (inclusive) marks a quick tap.
    static constexpr uint32_t QUICK_TAP_MS = 149;

    // A sprite of the frame `normalFrame`; with a `pressedFrame`, a hidden sprite of it sits at
    // the button's centre and shows while the button is held. `touchScale` > 1 widens the touch
    // area by (touchScale - 1) times the size on every side. Null when the normal frame is not
    // loaded.
    static TouchableSprite* create(const char* normalFrame, const char* pressedFrame, float touchScale);
    bool initWithFrames(const char* normalFrame, const char* pressedFrame, float touchScale);
    TouchableSprite() = default;

    bool isButtonDown() const { return m_bPressed && !m_bReleased; }
    bool isButtonUp() const { return !m_bPressed && m_bReleased; }
    // The finger went down on the button (also used by the desktop keys).
    void setTouchedState();
    // The finger came up: release marks and the press length's long-press / quick-tap mark.
    void setReleasedState();

    // Whether a point in the button's own coordinates lies in its touch area.
    bool isInTouchArea(const engine::Vec2& local) const;

    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    // Registers the touch listener the first time the button joins a running scene.
    void onEnter() override;

    bool m_bTouchEnabled = true;
    bool m_bPressed = false;
    bool m_bReleased = false;
    engine::Sprite* m_ptrPressedSprite = nullptr; // a child, or null
    float m_fTouchScale = 1.f;
    bool m_bLongPress = false;
    bool m_bQuickTap = false;
    int m_nTouchDownTick = 0;

private:
    engine::TouchListener* m_ptrListener = nullptr; // owned by the event dispatcher
};
