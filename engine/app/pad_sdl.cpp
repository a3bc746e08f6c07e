// The controller library of this platform: SDL's game controllers. SDL wants its
// controllers opened, read and closed on the thread that runs its events, so every function
// here runs on the main thread, the look for a controller included: unlike a look that
// may wait on an absent device, it only reads SDL's list of joysticks, which is quick.
//
// Controllers are kept in four slots, the user indices. A controller keeps its slot while it
// stays plugged in, so unplugging one does not move the others; a new one takes the first
// free slot.
#include <SDL.h>

#include <algorithm>

#include "engine/app/pad_input.h"

namespace vesk::app {
namespace {

constexpr int kUsers = 4;

SDL_GameController* slots[kUsers] = {};

// Starts SDL's controller support when it is not running (again, after a shut-down SDL,
// whose controllers are then gone with it).
bool Ready() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
    std::fill(std::begin(slots), std::end(slots), nullptr);
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Closes the controllers that were unplugged and opens the ones plugged in since the last look.
void Refresh() {
    SDL_GameControllerUpdate();
    for (SDL_GameController*& slot : slots) {
        if (slot != nullptr && !SDL_GameControllerGetAttached(slot)) {
            SDL_GameControllerClose(slot);
            slot = nullptr;
        }
    }
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        if (!SDL_IsGameController(device)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        const bool known = std::any_of(std::begin(slots), std::end(slots), [id](SDL_GameController* pad) {
            return pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
        });
        if (known) continue;
        SDL_GameController** free = std::find(std::begin(slots), std::end(slots), nullptr);
        if (free == std::end(slots)) break;
        *free = SDL_GameControllerOpen(device);
    }
}

// The controller in a slot while it is plugged in; null otherwise.
SDL_GameController* At(int user) {
    if (user < 0 || user >= kUsers || !Ready()) return nullptr;
    SDL_GameController* pad = slots[user];
    return pad != nullptr && SDL_GameControllerGetAttached(pad) ? pad : nullptr;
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

int Find(int which) {
    if (!Ready()) return -1;
    Refresh();
    int seen = 0;
    for (int user = 0; user < kUsers; ++user) {
        if (slots[user] != nullptr && seen++ == which) return user;
    }
    return -1;
}

bool GetState(int user, PadReading& reading) {
    if (At(user) == nullptr) return false;
    // Brings the controllers' state up to date also when nobody pumps the events.
    SDL_GameControllerUpdate();
    SDL_GameController* pad = At(user);
    if (pad == nullptr) return false;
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
    SDL_GameController* pad = At(user);
    if (pad == nullptr) return;
    // The poll stops the motors itself when the rumble's time runs out; until then a long
    // duration keeps them running.
    SDL_GameControllerRumble(pad, PadMotorSpeed(low), PadMotorSpeed(high), low > 0 || high > 0 ? 10000 : 0);
}

bool CanRumble(int user) {
    SDL_GameController* pad = At(user);
    return pad != nullptr && SDL_GameControllerHasRumble(pad);
}

}  // namespace

const XInputFunctions& LoadXInput() {
    static const XInputFunctions functions = [] {
        XInputFunctions f;
        if (!Ready()) return f;
        f.getState = GetState;
        f.setState = SetState;
        f.find = Find;
        f.canRumble = CanRumble;
        return f;
    }();
    return functions;
}

}  // namespace vesk::app
