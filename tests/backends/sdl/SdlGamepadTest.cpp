// The desktop's game pad through SDL's game controller API, with SDL's own virtual controller
// standing in for a plugged-in pad: its buttons, triggers and stick as the engine's pad state,
// and a pad unplugged.
#include <gtest/gtest.h>

#include <SDL.h>

#include "backends/sdl/SdlGamepad.h"

using engine::GamepadState;
using engine::PadButton;
using engine::sdl::SdlGamepad;

namespace {

TEST(SdlGamepadTest, AVirtualControllersButtonsTriggersAndStickAreThePadsState) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();

    SdlGamepad pad;
    ASSERT_TRUE(pad.open());
    ASSERT_TRUE(pad.isConnected());
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    // A virtual trigger's raw axis runs over the whole range, released at its bottom.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);   // nearly all the way
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -20000);   // a little, under half
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    SDL_GameControllerUpdate();
    const GamepadState state = pad.state();
    EXPECT_TRUE(state.connected);
    EXPECT_TRUE(state[PadButton::A]);
    EXPECT_FALSE(state[PadButton::B]);
    EXPECT_TRUE(state[PadButton::DPadLeft]);
    EXPECT_TRUE(state[PadButton::Start]);
    EXPECT_TRUE(state[PadButton::RightTrigger]);
    EXPECT_FALSE(state[PadButton::LeftTrigger]);
    EXPECT_FLOAT_EQ(state.leftX, -1.f);
    EXPECT_NEAR(state.leftY, 0.5f, 0.001f);

    // Unplugged: the pad reads as gone, with nothing held.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) pad.onDeviceEvent(event);
    EXPECT_FALSE(pad.isConnected());
    EXPECT_FALSE(pad.state().connected);
    pad.close();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace
