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

namespace vesk::gpu::probe {
namespace {

// A picture made here: a colour wheel with a soft edge, so blending and filtering show.
std::vector<uint8_t> Wheel(int side) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = (x + 0.5f) / side * 2 - 1;
            const float dy = (y + 0.5f) / side * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::atan2(dy, dx);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = static_cast<uint8_t>(127.5f + 127.5f * std::cos(a));
            p[1] = static_cast<uint8_t>(127.5f + 127.5f * std::cos(a + 2.094f));
            p[2] = static_cast<uint8_t>(127.5f + 127.5f * std::cos(a + 4.189f));
            p[3] = static_cast<uint8_t>(255.0f * std::clamp((1.0f - r) * 8.0f, 0.0f, 1.0f));
        }
    }
    return pixels;
}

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
