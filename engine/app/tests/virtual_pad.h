#pragma once
// A game controller for tests: one of SDL's virtual joysticks with the game-controller
// layout, whose sticks and buttons the test moves, and which keeps the motor speeds SDL
// hands it. SDL must be running.
#include <gtest/gtest.h>

#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/app/virtual_pad_desc.h"

namespace vesk::app::testing {

// A pad plugged in through SDL's virtual joysticks, with the game-controller layout, and
// the motor speeds SDL passed on to it.
struct VirtualPad {
    explicit VirtualPad(const char* name, bool motors = true) {
        SDL_VirtualJoystickDesc desc = GameControllerPadDesc(name);
        desc.userdata = this;
        if (motors) {
            desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
                static_cast<VirtualPad*>(self)->rumble.push_back({low, high});
                return 0;
            };
        }
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        id = SDL_JoystickGetDeviceInstanceID(device);
        // The test's own handle, through which it moves the sticks and presses the buttons.
        joystick = SDL_JoystickOpen(device);
    }
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down); }
    void Axis(SDL_GameControllerAxis axis, int value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
    }
    void Unplug() {
        if (joystick == nullptr) return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int device = 0; device < SDL_NumJoysticks(); ++device) {
            if (SDL_JoystickGetDeviceInstanceID(device) == id) SDL_JoystickDetachVirtual(device);
        }
    }

    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    std::vector<std::pair<Uint16, Uint16>> rumble;
};

}  // namespace vesk::app::testing
