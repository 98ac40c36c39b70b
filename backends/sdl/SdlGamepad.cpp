/*
 * Holds at most one open SDL game controller and turns its buttons, triggers and left stick into a
 * GamepadState on request. open() starts SDL's controller subsystem and takes the first controller
 * that opens; onDeviceEvent() then follows plugging and unplugging, and state() reads whichever
 * controller is held.
 */
#include "backends/sdl/SdlGamepad.h"

#include <string>

#include "engine/base/Log.h"

namespace engine::sdl {

namespace {

constexpr struct {
    SDL_GameControllerButton sdl;
    PadButton pad;
} BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DPadRight},
};
// A trigger counts as pressed past half way.
constexpr Sint16 TRIGGER_PRESSED = 16384;

// The raw range is -32768 to 32767, so each sign has its own divisor: both ends give exactly -1
// and 1.
float axis(SDL_GameController* controller, SDL_GameControllerAxis which) {
    const Sint16 raw = SDL_GameControllerGetAxis(controller, which);
    return raw < 0 ? static_cast<float>(raw) / 32768.f : static_cast<float>(raw) / 32767.f;
}

} // namespace

SdlGamepad::~SdlGamepad() { close(); }

bool SdlGamepad::open() {
    if (m_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        logWarning(std::string("no game controllers: ") + SDL_GetError());
        return false;
    }
    // Records that the subsystem was started, so close() quits it once and can be called again
    // without effect.
    m_started = true;
    openFirst();
    return true;
}

void SdlGamepad::close() {
    // The controller is closed while its subsystem is still running.
    if (m_controller) SDL_GameControllerClose(m_controller);
    m_controller = nullptr;
    m_instance = -1;
    if (m_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m_started = false;
}

void SdlGamepad::openFirst() {
    // Stops at the first controller that opens; one that fails to open is passed over.
    for (int i = 0; i < SDL_NumJoysticks() && !m_controller; ++i) {
        if (!SDL_IsGameController(i)) continue;
        m_controller = SDL_GameControllerOpen(i);
        if (!m_controller) continue;
        // Removal events carry this instance id, not the device index used to open it.
        m_instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller));
        const char* name = SDL_GameControllerName(m_controller);
        logInfo(std::string("game controller: ") + (name ? name : "unnamed"));
    }
}

void SdlGamepad::onDeviceEvent(const SDL_Event& event) {
    if (!m_started) return;
    // A controller plugged in while another is held is ignored for now; openFirst() can find it
    // when the held one goes.
    if (event.type == SDL_CONTROLLERDEVICEADDED && !m_controller) {
        openFirst();
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && event.cdevice.which == m_instance) {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
        m_instance = -1;
        logInfo("game controller gone");
        openFirst();
    }
}

GamepadState SdlGamepad::state() const {
    GamepadState pad;
    if (!m_controller) return pad;
    pad.connected = true;
    for (const auto& b : BUTTONS) pad[b.pad] = SDL_GameControllerGetButton(m_controller, b.sdl) != 0;
    // Strictly greater: a reading of 16384 is not pressed, 16385 is.
    pad[PadButton::LeftTrigger] = SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > TRIGGER_PRESSED;
    pad[PadButton::RightTrigger] = SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > TRIGGER_PRESSED;
    pad.leftX = axis(m_controller, SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftY = axis(m_controller, SDL_CONTROLLER_AXIS_LEFTY);
    return pad;
}

} // namespace engine::sdl
