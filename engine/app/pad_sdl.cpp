// The controller library of this platform: SDL's game controllers, opened by device
// index 0 to 3 as the poll asks for them.
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "engine/app/pad_input.h"

namespace vesk::app {
namespace {

constexpr int kUsers = 4;

struct Controllers {
    std::mutex mutex;
    SDL_GameController* open[kUsers] = {};
};

Controllers& Open() {
    static Controllers controllers;
    return controllers;
}

// The controller at a device index, opened on first use; null when none is there.
SDL_GameController* At(int user) {
    if (user < 0 || user >= kUsers) return nullptr;
    Controllers& c = Open();
    SDL_GameController*& slot = c.open[user];
    if (slot && !SDL_GameControllerGetAttached(slot)) {
        SDL_GameControllerClose(slot);
        slot = nullptr;
    }
    if (!slot && user < SDL_NumJoysticks() && SDL_IsGameController(user)) slot = SDL_GameControllerOpen(user);
    return slot;
}

float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis, bool flip) {
    const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
    return std::clamp(flip ? -v : v, -1.0f, 1.0f);
}

const SDL_GameControllerButton kButtons[kPadButtons] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

bool GetState(int user, PadReading& reading) {
    std::lock_guard<std::mutex> lock(Open().mutex);
    SDL_GameController* pad = At(user);
    if (!pad) return false;
    reading.connected = true;
    // SDL counts a stick pushed up as negative; the reading counts it as positive.
    reading.leftX = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, false);
    reading.leftY = Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, true);
    reading.rightX = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, false);
    reading.rightY = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY, true);
    reading.leftTrigger = std::max(0.0f, Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, false));
    reading.rightTrigger = std::max(0.0f, Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false));
    reading.buttons = 0;
    for (int i = 0; i < kPadButtons; ++i) {
        if (SDL_GameControllerGetButton(pad, kButtons[i])) reading.buttons |= static_cast<uint16_t>(1u << i);
    }
    return true;
}

void SetState(int user, float low, float high) {
    std::lock_guard<std::mutex> lock(Open().mutex);
    SDL_GameController* pad = At(user);
    if (!pad) return;
    const auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // The game stops the motors itself; a long duration keeps them running until then.
    SDL_GameControllerRumble(pad, motor(low), motor(high), low > 0 || high > 0 ? 10000 : 0);
}

}  // namespace

const XInputFunctions& LoadXInput() {
    static const XInputFunctions functions = [] {
        XInputFunctions f;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return f;
        f.getState = GetState;
        f.setState = SetState;
        return f;
    }();
    return functions;
}

}  // namespace vesk::app
