/*
 * Reads cancel presses from ImGui's input for the current frame, once with Escape filtered out and
 * once with it counted, ignoring key repeat.
 */
#include "game/app/desktop/screens/pad_cancel.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace qz {

bool PadCancelPressed() {
    return ImGui::GetNavInputAmount(ImGuiNavInput_Cancel, ImGuiInputReadMode_Pressed) > 0 &&
           !ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Escape));
}

bool CancelPressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) || PadCancelPressed(); }

}  // namespace qz
