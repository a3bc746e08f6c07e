#pragma once
// An interface context with a built font and no renderer, inside a frame: enough to draw
// windows and draw lists in tests without a window or a graphics device.
#include <gtest/gtest.h>

#include <imgui.h>

namespace qz {

class HeadlessImGui : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 1000);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::Render();  // also checks that every pushed colour and style value was popped
        ImGui::DestroyContext(context_);
    }

    // A fresh draw list ready to draw into, outside any window.
    static void Reset(ImDrawList& list) {
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    }

    ImGuiContext* context_ = nullptr;
};

}  // namespace qz
