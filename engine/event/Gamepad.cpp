/*
 * Compares each frame's pad state with what was held before and sends the changes through
 * PadOutput, as keys or as a touch. A direction or the A button picks its route, focus or key, at
 * the press, and the flags set then decide what the release sends, whatever PadFocus answers by
 * that time. releaseAll uses the same flags, plus the previous button state, to end what is still
 * held.
 */
#include "engine/event/Gamepad.h"

namespace engine {

namespace {

// Indexed by PadDirection, so the order must match that enum, as must held[] in update.
constexpr KeyCode ARROW[4] = {KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down};

// The buttons that stand for one key wherever they are pressed; A is decided at its press.
bool keyOf(PadButton b, KeyCode& key) {
    switch (b) {
    case PadButton::B:
    case PadButton::Start:
        key = KeyCode::Back;
        return true;
    case PadButton::X:
        key = KeyCode::Num1;
        return true;
    case PadButton::Y:
        key = KeyCode::Num2;
        return true;
    case PadButton::RightShoulder:
        key = KeyCode::Num3;
        return true;
    case PadButton::LeftShoulder:
        key = KeyCode::G;
        return true;
    case PadButton::LeftTrigger:
        key = KeyCode::K;
        return true;
    case PadButton::RightTrigger:
        key = KeyCode::Space;
        return true;
    default:
        return false;
    }
}

// The stick pushed along one axis, with some slack so that a stick resting near the edge of
// the threshold does not chatter.
bool pushed(float value, bool negative, bool wasHeld) {
    const float along = negative ? -value : value;
    // At 0.4 a stick already held stays held, while one at rest starts no push; exactly 0.5 does
    // not start one either.
    return along > (wasHeld ? GamepadMapper::RELEASE : GamepadMapper::PRESS);
}

} // namespace

void GamepadMapper::update(const GamepadState& pad) {
    if (!pad.connected) {
        if (m_last.connected) releaseAll();
        m_last = GamepadState{};
        return;
    }
    const bool held[4] = {
        pad[PadButton::DPadLeft] || pushed(pad.leftX, true, m_held[0]),
        pad[PadButton::DPadRight] || pushed(pad.leftX, false, m_held[1]),
        pad[PadButton::DPadUp] || pushed(pad.leftY, true, m_held[2]),
        pad[PadButton::DPadDown] || pushed(pad.leftY, false, m_held[3]),
    };
    for (int d = 0; d < 4; ++d) direction(static_cast<PadDirection>(d), held[d]);
    for (size_t b = 0; b < pad.buttons.size(); ++b) {
        const auto button = static_cast<PadButton>(b);
        // Relies on the d-pad entries coming last in PadButton; a button added after them would be
        // skipped here.
        if (button >= PadButton::DPadUp) continue;  // directions above
        if (pad.buttons[b] != m_last.buttons[b]) this->button(button, pad.buttons[b]);
    }
    m_last = pad;
}

void GamepadMapper::direction(PadDirection d, bool held) {
    const auto i = static_cast<size_t>(d);
    if (held && !m_held[i]) {
        m_held[i] = true;
        m_heldFrames[i] = 0;
        // A screen of buttons takes the push as a focus move; a battle as steering.
        if (m_focus && m_focus->hasTargets()) {
            m_focus->move(d);
        } else {
            // Remembered so that the release reaches the same key even if a screen with targets
            // has appeared meanwhile.
            m_asKey[i] = true;
            m_output.padKey(ARROW[i], true);
        }
        return;
    }
    if (!held && m_held[i]) {
        m_held[i] = false;
        if (m_asKey[i]) m_output.padKey(ARROW[i], false);
        m_asKey[i] = false;
        return;
    }
    if (held && !m_asKey[i] && m_focus) {
        const int frames = ++m_heldFrames[i];
        // The push itself moved the focus with the counter at 0, so a held direction moves it
        // again at 24, 33, 42 and so on.
        if (frames >= REPEAT_AFTER && (frames - REPEAT_AFTER) % REPEAT_EVERY == 0 && m_focus->hasTargets()) m_focus->move(d);
    }
}

void GamepadMapper::button(PadButton b, bool down) {
    if (b == PadButton::A) {
        if (down) {
            Vec2 at;
            if (m_focus && m_focus->hasTargets()) {
                // When this press only hands out the first focus, both flags stay false and the
                // release sends nothing.
                if (m_focus->activationPoint(at)) {
                    m_touching = true;
                    m_touchPoint = at;
                    m_output.padTouch(PAD_TOUCH_ID, at, true);
                }
            } else {
                m_shootKey = true;
                m_output.padKey(KeyCode::J, true);
            }
        } else {
            // The touch ends where it began, even if the focus has moved since.
            if (m_touching) m_output.padTouch(PAD_TOUCH_ID, m_touchPoint, false);
            if (m_shootKey) m_output.padKey(KeyCode::J, false);
            m_touching = m_shootKey = false;
        }
        return;
    }
    KeyCode key;
    if (keyOf(b, key)) m_output.padKey(key, down);
}

void GamepadMapper::releaseAll() {
    for (size_t i = 0; i < 4; ++i) {
        if (m_asKey[i]) m_output.padKey(ARROW[i], false);
        m_asKey[i] = m_held[i] = false;
    }
    if (m_touching) m_output.padTouch(PAD_TOUCH_ID, m_touchPoint, false);
    if (m_shootKey) m_output.padKey(KeyCode::J, false);
    m_touching = m_shootKey = false;
    // A has no entry in keyOf and was ended through its flags above. The other buttons are read
    // from m_last, so this must run before the reset.
    for (size_t b = 0; b < m_last.buttons.size(); ++b) {
        KeyCode key;
        if (m_last.buttons[b] && keyOf(static_cast<PadButton>(b), key)) m_output.padKey(key, false);
    }
    m_last = GamepadState{};
}

} // namespace engine
