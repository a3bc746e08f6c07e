#include "engine/app/keyboard_focus.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace vesk::app {

bool KeyboardWithin(std::initializer_list<const char*> windows) {
    ImGuiWindow* focused = ImGui::GetCurrentContext()->NavWindow;
    // The interface library's stand-in window for drawing outside any window is no window.
    if (focused == nullptr || focused->IsFallbackWindow) return true;
    for (const char* name : windows) {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        if (window != nullptr && ImGui::IsWindowChildOf(focused, window, true)) return true;
    }
    return false;
}

}  // namespace vesk::app
