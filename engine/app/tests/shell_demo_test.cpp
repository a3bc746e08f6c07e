// A tiny game run by the shell on a real window and graphics device: the interface is
// built on the main thread and every frame is handed to the render thread.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <imgui_impl_sdl.h>

#include "engine/app/error_box.h"
#include "engine/app/hand_over.h"
#include "engine/app/main_window.h"
#include "engine/app/renderer.h"
#include "engine/app/run_game.h"
#include "engine/app/tests/recording_game.h"
#include "engine/app/tests/test_home.h"
#include "engine/app/ui_style.h"
#include "engine/gpu/ui_font_atlas.h"
#include "engine/gpu/vulkan/sanitizer_support.h"
#include "engine/gpu/window_target.h"

namespace vesk::app {
namespace {

// Init creates the device, the ImGui context and the font texture before it starts the render
// thread, and Shutdown stops that thread before undoing the rest. Both threads use the same
// device, so WaitForFrame and Resized wait for the render thread before they touch it.
class DemoGame final : public testing::RecordingGame {
public:
    explicit DemoGame(int frames) : frames_(frames) {}

    bool Init() override {
        renderer.userFolder = testing::TestHome() / "demo";
        if (!renderer.Start(settings_, gpu::MakeWindowTarget(MainWindow).hwnd)) return false;
        ImGui::CreateContext();
        // A null name keeps ImGui from loading or saving window positions, so no run depends on an
        // earlier one.
        ImGui::GetIO().IniFilename = nullptr;
        LoadFonts("");
        ApplyTheme(2, nullptr, 1);
        ImGui_ImplSDL2_InitForVulkan(MainWindow);
        UiPlatformReady = true;
        if (!renderer.device->InitUi() || !gpu::UploadFontAtlas(*renderer.device, font_)) return false;
        // Started last: the early returns above leave no render thread running.
        thread_.Start(true);
        return true;
    }
    void WaitForFrame() override {
        thread_.Wait();
        renderer.device->WaitForFrame();
    }
    void Frame() override {
        renderer.device->NewUiFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::Begin("Shell demo");
        ImGui::Text("Frame %d of %d", drawn + 1, frames_);
        if (UiFonts.heading) {
            ImGui::PushFont(UiFonts.heading);
            ImGui::TextUnformatted("A heading");
            ImGui::PopFont();
        }
        ImGui::End();
        ImGui::Render();
        HandOverFrame(renderer, nullptr, thread_, copy_, settings_, {});
        // Counted after the hand-over, so the twelfth frame is already on its way when the game
        // asks to quit. That is why drawn and presented can both end at 12.
        if (++drawn == frames_) RequestQuit();
    }
    void Shutdown() override {
        thread_.Stop();
        renderer.device->Flush();
        // The font texture is released through the same update call that handles its other states,
        // while the device's interface part is still up.
        font_.status = gpu::UiTextureData::Status::WantDestroy;
        renderer.device->UpdateUiTexture(font_);
        copy_.Clear();
        renderer.device->ShutdownUi();
        UiPlatformReady = false;
        // The SDL backend keeps its data in the ImGui context, so it has to go first.
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        renderer.device->Shutdown();
        renderer.device.reset();
    }
    void Resized(int width, int height) override {
        thread_.Wait();
        renderer.device->Resize(width, height);
    }

    Renderer renderer;
    int drawn = 0;

private:
    int frames_;
    Settings settings_;
    RenderThread thread_;
    DrawDataCopy copy_;
    gpu::UiTextureData font_;
};

TEST(ShellDemo, AGameDrawsItsInterfaceThroughTheRenderThreadAndQuits) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    gpu::KeepVulkanLoaded();
    std::vector<std::string> boxes;
    // Error texts are collected so that a failed start shows up in the assertion. The handler
    // refers to the local list and is removed before the first assertion that could leave the
    // test.
    SetErrorBox([&boxes](const std::string&, const std::string& text) { boxes.push_back(text); });
    const RunOptions options = testing::SmallWindowOptions("Shell demo", 640, 400);
    DemoGame game(12);
    const int code = RunGame({}, options, game);
    SetErrorBox(nullptr);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(game.drawn, 12);
    EXPECT_EQ(game.renderer.presented, 12);
    EXPECT_NE(std::string(GraphicsStatusLine).find("Graphics: Vulkan"), std::string::npos) << GraphicsStatusLine;
    // Fewer than 120 frames: the guard's marker stays for the next start to find.
    EXPECT_TRUE(std::filesystem::exists(game.renderer.MarkerPath()));
}

}  // namespace
}  // namespace vesk::app
