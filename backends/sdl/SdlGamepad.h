// SdlGamepad: the first game controller SDL knows, read once a frame as the engine's pad state.
#pragma once

#include <SDL.h>

#include "engine/event/Gamepad.h"

namespace engine::sdl {

// SDL's game controller API maps any pad it has a mapping for (Xbox, PlayStation, Switch and
// most others, and whatever SDL_GAMECONTROLLERCONFIG adds) onto one standard layout. The first
// pad attached is the one played with; another takes over when it goes.
class SdlGamepad {
public:
    SdlGamepad() = default;
    ~SdlGamepad();
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    // Starts SDL's controller subsystem and opens a pad already attached; false (logged once)
    // when the subsystem cannot start, in which case the game plays without one.
    bool open();
    void close();
    // SDL_CONTROLLERDEVICEADDED and SDL_CONTROLLERDEVICEREMOVED.
    void onDeviceEvent(const SDL_Event& event);
    // The pad's state now (not connected when there is none).
    GamepadState state() const;
    bool isConnected() const { return m_controller != nullptr; }

private:
    void openFirst();

    bool m_started = false;
    SDL_GameController* m_controller = nullptr;
    SDL_JoystickID m_instance = -1;
};

} // namespace engine::sdl
