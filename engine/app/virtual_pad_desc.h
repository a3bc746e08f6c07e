#pragma once
// The description of a pad with the game-controller layout, for plugging one in through
// SDL's virtual joysticks: the tests and the screenshot tool play with such pads.
#include <SDL.h>

namespace vesk::app {

inline SDL_VirtualJoystickDesc GameControllerPadDesc(const char* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return desc;
}

}  // namespace vesk::app
