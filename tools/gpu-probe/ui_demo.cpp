// gpu-probe --ui-demo: the interface library's demo window, a picture drawn through its
// uiTexture and quads in the additive and multiply blends, all through the device.
#include "tools/gpu-probe/ui_demo.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "engine/gpu/picture_texture.h"
#include "engine/gpu/ui_font_atlas.h"
#include "engine/gpu/vulkan/device_vk.h"
#include "tools/gpu-probe/png.h"
#include "tools/gpu-probe/wheel.h"

namespace vesk::gpu::probe {
namespace {

void BlendWindow(Device& device, const PictureTexture& picture) {
    ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(420, 420), ImGuiCond_Always);
    ImGui::Begin("Pictures and blends");
    ImGui::Text("A picture through its texture id:");
    ImGui::Image(picture.texture->uiTexture, ImVec2(160, 160));
    ImGui::Text("Normal, additive and multiply quads:");
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImDrawCallback blend = device.UiBlendCallback();
    list->AddRectFilled(at, ImVec2(at.x + 380, at.y + 120), IM_COL32(60, 90, 160, 255));
    const ImU32 colours[3] = {IM_COL32(255, 160, 40, 200), IM_COL32(255, 160, 40, 200), IM_COL32(255, 160, 40, 255)};
    for (int i = 0; i < 3; ++i) {
        list->AddCallback(blend, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
        const float x = at.x + 20 + i * 120;
        list->AddRectFilled(ImVec2(x, at.y + 20), ImVec2(x + 100, at.y + 100), colours[i]);
    }
    list->AddCallback(blend, nullptr);
    ImGui::Dummy(ImVec2(380, 120));
    ImGui::End();
}

}  // namespace

int RunUiDemo(Device& device, int frames, const std::string& screenshot) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (!device.InitUi()) {
        std::fprintf(stderr, "gpu-probe: the interface renderer didn't start\n");
        ImGui::DestroyContext();
        return 1;
    }
    UiTextureData font;
    UploadFontAtlas(device, font);

    PictureTexture picture;
    const int side = 128;
    int result = 0;
    if (!font.texId || !MakePictureTexture(&device, side, side, Wheel(side), picture) || !picture.texture->uiTexture) {
        std::fprintf(stderr, "gpu-probe: the interface's textures couldn't be made\n");
        result = 1;
    }
    auto* vk = dynamic_cast<DeviceVk*>(&device);
    const float clear[4] = {32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 1};
    for (int frame = 0; result == 0 && frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        io.DisplaySize = ImVec2(static_cast<float>(device.Width()), static_cast<float>(device.Height()));
        io.DeltaTime = 1.0f / 60.0f;
        device.WaitForFrame();
        device.NewUiFrame();
        ImGui::NewFrame();
        ImGui::ShowDemoWindow();
        BlendWindow(device, picture);
        ImGui::Render();
        device.BeginFrame(clear);
        device.RenderUi(ImGui::GetDrawData());
        if (frame == frames - 1 && !screenshot.empty() && vk && !SaveSwapImage(*vk, screenshot)) result = 1;
        device.SetFrameLatency(1);
        device.Present(false);
    }
    device.Flush();
    font.status = UiTextureData::Status::WantDestroy;
    device.UpdateUiTexture(font);
    picture = PictureTexture{};
    device.ShutdownUi();
    ImGui::DestroyContext();
    return result;
}

}  // namespace vesk::gpu::probe
