// Shots of playing with a controller: the Joypad settings window over Options, with a pad
// plugged in (one of SDL's virtual joysticks) so that its buttons can be chosen.
#include <SDL.h>

#include "engine/app/virtual_pad_desc.h"
#include "tools/qz-shots/shots.h"

namespace qz::shots {
namespace {

// Plugs in a pad that the game takes for a game controller.
void PlugIn() {
    SDL_VirtualJoystickDesc desc = vesk::app::GameControllerPadDesc("Shots pad");
    SDL_JoystickAttachVirtualEx(&desc);
}

// A pad plugged in and the Joypad settings window opened from Options, as a player does.
void OpenWithPad(Driver& d) {
    PlugIn();
    // The game looks for a pad once a second.
    d.FramesUntil([&d] { return d.app.padInput.state.current.connected; }, 240);
    d.Click("Options");
    d.Click("Joypad settings...", "Options");
}

[[maybe_unused]] const bool added =
    Add({"joypad", "the Joypad settings window over Options, a pad plugged in", &OpenWithPad}) &&
    Add({"joypad-large", "the Joypad settings window at the largest interface scale, 2", [](Driver& d) {
             ChooseUiScale(d, "2");
             OpenWithPad(d);
         }});

}  // namespace
}  // namespace qz::shots
