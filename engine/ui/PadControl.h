// PadControl: a platform's one game pad: its state mapped to keys and touches, menus moved
// through with a focus.
#pragma once

#include "engine/event/Gamepad.h"
#include "engine/ui/FocusNavigator.h"

namespace engine {

// A platform owns one, hands it the pad's state once a frame before its steps, and gives it
// its own input path as the output (so the pad's keys and touches are recorded like the
// keyboard's and the fingers').
class PadControl {
public:
    PadControl(Director& director, PadOutput& output) : m_focus(director), m_mapper(output) {
        m_mapper.setFocus(&m_focus);
    }

    void update(const GamepadState& pad) {
        m_mapper.update(pad);
        m_focus.update();
    }
    void releaseAll() { m_mapper.releaseAll(); }
    FocusNavigator& focus() { return m_focus; }

private:
    FocusNavigator m_focus;
    GamepadMapper m_mapper;
};

} // namespace engine
