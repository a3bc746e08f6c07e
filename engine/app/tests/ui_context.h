#pragma once
// An interface context for tests: no settings file, a display of the given size and a
// built font atlas, so that frames can be made at once.
#include <imgui.h>

namespace vesk::app::testing {

class UiContext {
public:
    explicit UiContext(float width = 640, float height = 480) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~UiContext() { ImGui::DestroyContext(); }
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;
};

}  // namespace vesk::app::testing
