// A player's steps that many shots share: starting the next level from the title, turning
// the advanced menu on and off in Options, choosing from the menu bar and the interface scale.
#include "engine/app/visible_items.h"
#include "tools/qz-shots/shots.h"

namespace qz::shots {

void PlayNextLevel(Driver& d) {
    d.Frames(2);
    d.Click("Play");
    d.Frames(3);
    d.Click("Next level");
    d.Frames(3);
    d.Click("Play");
    d.FramesUntil([&d] { return d.app.Playing() && d.app.screen == 1; }, 60);
    d.Frames(60);  // the glorbits fall in
}

namespace {

// Options, its "Advanced menu" box clicked, and Done.
void TickAdvancedMenu(Driver& d) {
    d.Click("Options");
    d.Click("Advanced menu", "Options");
    d.Frames(10);
    d.Click("Done", "Options");
    d.Frames(2);
}

}  // namespace

void TurnOnAdvancedMenu(Driver& d) { TickAdvancedMenu(d); }

void TurnOffAdvancedMenu(Driver& d) { TickAdvancedMenu(d); }

void ChooseUiScale(Driver& d, std::string_view scale) {
    d.Frames(2);
    TurnOnAdvancedMenu(d);
    ChooseFromMenu(d, {"View", "Appearance"});
    d.EnterValue("UI scale", {}, scale);
    d.Frames(2);
    d.Click("View");  // the menu closed again
    d.Frames(2);
    TurnOffAdvancedMenu(d);
    // Options was scrolled down to its box: back up to its top, as the next opening shows it.
    d.Click("Options");
    d.FramesUntil([] { return vesk::app::FindVisibleItem("Done") != nullptr; }, 60);
    d.Scroll("Options", 30);
    d.Click("Done", "Options");
    d.Frames(2);
}

bool ChooseFromMenu(Driver& d, std::initializer_list<const char*> path) {
    for (const char* label : path) {
        if (!d.Click(label)) return false;
        d.Frames(2);
    }
    return true;
}

}  // namespace qz::shots
