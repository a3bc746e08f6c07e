// The backdrop: the still part of a picture drawn into a list of its own, pasted where it
// belongs, and drawn again only when it changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/tests/ui_context.h"
#include "engine/app/ui_backdrop.h"
#include "engine/gpu/tests/recording_device.h"

namespace vesk::app {
namespace {

void PasteHere(const ImDrawList*, const ImDrawCmd*) {}

class Backdrop : public ::testing::Test {
protected:
    Backdrop() : device_(journal_, "Vulkan", gpu::Api::Vulkan, true) {
        device_.makesTextures = true;
        device_.pasteCallback = PasteHere;
    }
    // One frame: the still part is a rectangle of the colour given, pasted over the canvas.
    ImDrawList& Frame(ImU32 colour) {
        ImGui::NewFrame();
        ImDrawList& target = *ImGui::GetBackgroundDrawList();
        target.AddRectFilled(ImVec2(0, 0), ImVec2(640, 480), IM_COL32(9, 9, 9, 255));
        if (ImDrawList* still = backdrop_.Begin(target)) {
            backdrop_.Paste(target, ImVec2(10.2f, 20.7f), ImVec2(100.5f, 200.4f));
            still->AddRectFilled(ImVec2(10.2f, 20.7f), ImVec2(100.5f, 200.4f), colour);
        }
        ImGui::Render();
        return target;
    }
    int Renders() const { return int(std::count(journal_->begin(), journal_->end(), "Vulkan RenderUi")); }

    testing::UiContext context_;
    gpu::testing::Journal journal_ = std::make_shared<std::vector<std::string>>();
    gpu::testing::RecordingDevice device_;
    UiBackdrop backdrop_;
};

TEST_F(Backdrop, WithoutPastingTheCallerDrawsTheStillPartItself) {
    device_.pasteCallback = nullptr;
    backdrop_.HandOver(device_);
    ImGui::NewFrame();
    EXPECT_EQ(backdrop_.Begin(*ImGui::GetBackgroundDrawList()), nullptr);
    ImGui::EndFrame();
}

// The paste takes the pixels whose centres the canvas covers, and what the list drew before
// it is drawn only around them: clip rectangles a quarter pixel past the paste's edges, which
// scissors cut back to them exactly, so no line is left and nothing reaches into the paste.
TEST_F(Backdrop, ThePasteTakesTheCanvasPixelsAndWhatCameBeforeIsDrawnAroundIt) {
    backdrop_.HandOver(device_);
    const ImDrawList& target = Frame(IM_COL32(200, 0, 0, 255));
    backdrop_.HandOver(device_);
    std::vector<ImVec4> clips;
    const gpu::UiPaste* paste = nullptr;
    for (const ImDrawCmd& cmd : target.CmdBuffer) {
        if (cmd.UserCallback == PasteHere) paste = static_cast<const gpu::UiPaste*>(cmd.UserCallbackData);
        if (paste == nullptr && cmd.ElemCount > 0) clips.push_back(cmd.ClipRect);
    }
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->x0, 10);
    EXPECT_EQ(paste->y0, 21);
    EXPECT_EQ(paste->x1, 100);
    EXPECT_EQ(paste->y1, 200);
    EXPECT_TRUE(paste->source);
    const ImVec4 want[] = {{0, 0, 640, 21.25f}, {0, 200.25f, 640, 480}, {0, 21.25f, 10.25f, 200.25f},
                           {100.25f, 21.25f, 640, 200.25f}};
    ASSERT_EQ(clips.size(), std::size(want));
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(clips[i].x, want[i].x);
        EXPECT_FLOAT_EQ(clips[i].y, want[i].y);
        EXPECT_FLOAT_EQ(clips[i].z, want[i].z);
        EXPECT_FLOAT_EQ(clips[i].w, want[i].w);
    }
}

// A frame whose still part is the one drawn already costs no drawing of it, and needs no
// new picture on its account; a changed one is drawn once, before the frame that pastes it.
TEST_F(Backdrop, TheStillPartIsDrawnAgainOnlyWhenItChanges) {
    backdrop_.HandOver(device_);
    const struct {
        ImU32 colour;
        bool changed;
    } frames[] = {{IM_COL32(200, 0, 0, 255), true},
                  {IM_COL32(200, 0, 0, 255), false},
                  {IM_COL32(0, 200, 0, 255), true},
                  {IM_COL32(0, 200, 0, 255), false}};
    int renders = 0;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        Frame(frames[i].colour);
        EXPECT_EQ(backdrop_.Changed(), frames[i].changed);
        backdrop_.HandOver(device_);
        EXPECT_FALSE(backdrop_.Changed());
        backdrop_.Render(device_);
        renders += frames[i].changed ? 1 : 0;
        EXPECT_EQ(Renders(), renders);
    }
}

// What a window drew before the list a paste went into is drawn only around the paste, as
// the paste's own list is: inside it the paste's copy overwrites it. A frame that pasted
// nothing leaves every list as it is, whatever an earlier frame pasted.
TEST_F(Backdrop, WhatEarlierListsDrewUnderThePasteIsLeftOut) {
    backdrop_.HandOver(device_);
    struct Case {
        const char* what;
        bool paste;
        ImVec2 min, max;
        int windowCommands;  // the window's commands with something to draw, after
    };
    const Case cases[] = {
        {"a paste over the whole window", true, {0, 0}, {640, 480}, 0},
        {"a paste over a part", true, {100, 100}, {200, 200}, 4},
        {"no paste", false, {0, 0}, {640, 480}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 480));
        ImGui::Begin("Under", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        const ImDrawList* window = ImGui::GetWindowDrawList();
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(640, 480), IM_COL32(9, 9, 9, 255));
        ImGui::End();
        ImDrawList& target = *ImGui::GetForegroundDrawList();
        if (ImDrawList* still = c.paste ? backdrop_.Begin(target) : nullptr) {
            still->AddRectFilled(c.min, c.max, IM_COL32(200, 0, 0, 255));
            backdrop_.Paste(target, c.min, c.max);
        }
        ImGui::Render();
        ImDrawData& data = *ImGui::GetDrawData();
        backdrop_.HideUnderPaste(data);
        int drawing = 0;
        for (const ImDrawCmd& cmd : window->CmdBuffer) drawing += cmd.ElemCount > 0 && cmd.UserCallback == nullptr;
        EXPECT_EQ(drawing, c.windowCommands);
        backdrop_.HandOver(device_);
    }
}

}  // namespace
}  // namespace vesk::app
