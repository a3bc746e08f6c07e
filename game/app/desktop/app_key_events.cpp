// Keys for scripts: while the play screen has the keyboard, each key the player presses fires
// the "key" event with the key's name ("LeftArrow", "A", "F5", ...), and a handler that
// returns true keeps the game's own shortcuts from that key's frame.
#include <imgui.h>

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "game/app/desktop/app.h"

namespace qz {
namespace {

// The keys scripts hear, in the interface library's order and with its names.
const std::vector<std::pair<int, std::string>>& ScriptKeys() {
    static const std::vector<std::pair<int, std::string>> keys = [] {
        std::vector<std::pair<int, std::string>> list = {
            {SDL_SCANCODE_TAB, "Tab"},           {SDL_SCANCODE_LEFT, "LeftArrow"},
            {SDL_SCANCODE_RIGHT, "RightArrow"},  {SDL_SCANCODE_UP, "UpArrow"},
            {SDL_SCANCODE_DOWN, "DownArrow"},    {SDL_SCANCODE_PAGEUP, "PageUp"},
            {SDL_SCANCODE_PAGEDOWN, "PageDown"}, {SDL_SCANCODE_HOME, "Home"},
            {SDL_SCANCODE_END, "End"},           {SDL_SCANCODE_INSERT, "Insert"},
            {SDL_SCANCODE_DELETE, "Delete"},     {SDL_SCANCODE_BACKSPACE, "Backspace"},
            {SDL_SCANCODE_SPACE, "Space"},       {SDL_SCANCODE_RETURN, "Enter"},
            {SDL_SCANCODE_ESCAPE, "Escape"},
        };
        for (int digit = 0; digit < 10; ++digit) {
            // SDL counts 1 to 9 and then 0.
            list.push_back({digit == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + digit - 1, std::to_string(digit)});
        }
        for (int letter = 0; letter < 26; ++letter) {
            list.push_back({SDL_SCANCODE_A + letter, std::string(1, char('A' + letter))});
        }
        for (int f = 0; f < 12; ++f) list.push_back({SDL_SCANCODE_F1 + f, "F" + std::to_string(f + 1)});
        return list;
    }();
    return keys;
}

}  // namespace

bool App::SendKeyEvents() {
    if (!scripts.HasRunning()) return false;
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput || !keyEvents) return false;
    bool handled = false;
    for (const auto& [scancode, name] : ScriptKeys()) {
        if (ImGui::IsKeyPressed(scancode, false) && scripts.Fire("key", {vesk::json::Value(name)})) handled = true;
    }
    return handled;
}

}  // namespace qz
