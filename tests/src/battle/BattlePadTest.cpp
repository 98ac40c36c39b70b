// A game pad in a battle: A shoots (the dashboard's buttons take no focus), Start opens the pause
// dialog, whose buttons the d-pad moves between and A presses.
#include "BattleFixture.h"
#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "battle/PauseLayer.h"
#include "engine/director/Director.h"
#include "engine/event/Gamepad.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

namespace gravok::test {
namespace {

using engine::GamepadState;
using engine::PadButton;

class BattlePadTest : public BattleFixture {
protected:
    engine::HeadlessPlatform& platform() { return m_harness->platform(); }
    void hold(PadButton button) {
        GamepadState pad;
        pad.connected = true;
        pad[button] = true;
        platform().setGamepad(pad);
        m_harness->stepFrames(1);
    }
    void letGo() {
        GamepadState pad;
        pad.connected = true;
        platform().setGamepad(pad);
        m_harness->stepFrames(1);
    }
    void press(PadButton button) {
        hold(button);
        letGo();
    }
    std::string focused() {
        engine::Widget* w = platform().pad().focus().focused();
        return w ? w->getName() : "";
    }
};

TEST_F(BattlePadTest, AShootsStartPausesAndTheDialogIsPlayedWithTheDPad) {
    atStage(2);
    startBattle();
    waitForStart();
    EXPECT_TRUE(platform().pad().focus().targets().empty()) << "the dashboard's pause and refill buttons take no focus";

    hold(PadButton::A);
    EXPECT_EQ(hero()->m_eState, Hero::ARMATURE_SHOOT);
    letGo();

    press(PadButton::Start);
    ASSERT_NE(m_field->m_ptrPauseLayer->getParent(), nullptr);
    EXPECT_TRUE(m_harness->director().isPaused());
    // The first push shows the focus, the next ones move it left to the resume button.
    for (int i = 0; i < 3; ++i) press(PadButton::DPadLeft);
    EXPECT_EQ(focused(), "ButtonResume");
    press(PadButton::A);
    EXPECT_FALSE(m_harness->director().isPaused());
    EXPECT_EQ(m_field->m_ptrPauseLayer->getParent(), nullptr);
    EXPECT_EQ(focused(), "") << "the dialog's buttons are gone, and the focus with them";
}

} // namespace
} // namespace gravok::test
