// The scripting windows of the desktop interface, drawn each frame over the game.
#include <SDL_scancode.h>

#include <imgui.h>

#include "game/app/desktop/app.h"

namespace qz {

void App::DrawScriptWindows() {
    // Ctrl+Shift+L opens and closes the script console.
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl && io.KeyShift && ImGui::IsKeyPressed(SDL_SCANCODE_L, false)) {
        scriptTools.consoleOpen = !scriptTools.consoleOpen;
    }
    scriptTools.DrawConsole(displayScale * settings.uiScale);
}

}  // namespace qz
