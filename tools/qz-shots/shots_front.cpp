// Shots of the game's front: the loading screen, the splash fading over the first screen,
// the About window and its credits with a licence shown.
#include "tools/qz-shots/shots.h"

namespace qz::shots {
namespace {

// Options, then its About button.
void OpenAbout(Driver& d) {
    d.Click("Options");
    d.Click("About Orbalune", "Options");
}

[[maybe_unused]] const bool added =
    Add({"loading", "the loading screen part way through loading", [](Driver&) {}, 0,
         [](Driver& d) {
             // The frame start-up draws while the game's data is read.
             d.app.startup.loadingFramesAllowed = true;
             // A loading frame that comes while the one before is still being drawn is left
             // out, so the shot waits for the render thread first.
             d.app.renderThread.Wait();
             d.app.LoadingFrame(0.6f, "Reading the game's data");
             d.app.startup.loadingFramesAllowed = false;
         }}) &&
    Add({"splash", "the splash picture and logo as they start to fade over the first screen",
         [](Driver& d) { d.app.fadeLeft = 1.2; }, 0}) &&
    Add({"about", "the About window (Options, About)", [](Driver& d) { OpenAbout(d); }}) &&
    Add({"credits", "the About window's credits with SDL's licence shown", [](Driver& d) {
             OpenAbout(d);
             d.Click("SDL");
             d.MouseAway();  // the row shows it is chosen, not that it is under the pointer
         }});

}  // namespace
}  // namespace qz::shots
