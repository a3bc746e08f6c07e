// The scripting windows of the desktop interface, drawn each frame over the game (the
// shortcuts and the Scripts menu open them).
#include <imgui.h>

#include "game/app/desktop/app.h"

namespace qz {

void App::DrawScriptWindows() {
    scriptTools.DrawPluginPanels(displayScale);
    scriptTools.DrawConsole(displayScale * settings.uiScale);
    scriptTools.DrawPluginManager(displayScale);
}

}  // namespace qz
