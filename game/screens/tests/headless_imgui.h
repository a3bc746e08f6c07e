#pragma once
// An interface context with a built font and no renderer, inside a frame: enough to draw
// windows and draw lists in tests without a window or a graphics device.
#include <gtest/gtest.h>

#include <imgui.h>

#include <optional>

#include "engine/app/tests/ui_context.h"

namespace qz {

class HeadlessImGui : public ::testing::Test {
protected:
    void SetUp() override {
        context_.emplace(1280, 1000);
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::Render();  // also checks that every pushed colour and style value was popped
        context_.reset();
    }

    // A fresh draw list ready to draw into, outside any window.
    static void Reset(ImDrawList& list) {
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    }

    std::optional<vesk::app::testing::UiContext> context_;
};

}  // namespace qz
