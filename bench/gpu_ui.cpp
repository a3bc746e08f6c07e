// The interface through the Vulkan device at 1440x900 with the interface library's demo
// window open: whole frames a second, and the processor's cost of recording the
// interface's draw lists (RenderUi) in each frame.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>

#include "engine/gpu/make_device.h"
#include "engine/gpu/ui_font_atlas.h"
#include "engine/gpu/vulkan/sanitizer_support.h"
#include "engine/gpu/window_target.h"

namespace {

struct UiBench {
    SDL_Window* window = nullptr;
    std::unique_ptr<vesk::gpu::Device> device;
    vesk::gpu::UiTextureData font;
    std::string error;

    UiBench() {
        if (!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = "needs a display";
            return;
        }
        vesk::gpu::KeepVulkanLoaded();
        window = SDL_CreateWindow("gpu ui bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1440, 900, 0);
        device = vesk::gpu::MakeDevice(vesk::gpu::kDefaultApi, vesk::gpu::MakeWindowTarget(window), error);
        if (!device) return;
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        if (!device->InitUi() || !vesk::gpu::UploadFontAtlas(*device, font)) error = "no interface renderer";
    }
    ~UiBench() {
        if (device) {
            device->Flush();
            font.texture.reset();
            device->ShutdownUi();
            ImGui::DestroyContext();
        }
        device.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // One frame; returns the seconds RenderUi took.
    double Frame() {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(static_cast<float>(device->Width()), static_cast<float>(device->Height()));
        io.DeltaTime = 1.0f / 60.0f;
        device->WaitForFrame();
        device->NewUiFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(700, 800), ImGuiCond_Always);
        ImGui::ShowDemoWindow();
        ImGui::Render();
        const float clear[4] = {0.125f, 0.125f, 0.125f, 1};
        device->BeginFrame(clear);
        const auto start = std::chrono::steady_clock::now();
        device->RenderUi(ImGui::GetDrawData());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        device->SetFrameLatency(1);
        device->Present(false);
        return seconds;
    }
};

void BM_InterfaceFrames(benchmark::State& state) {
    UiBench bench;
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    double renderUi = 0;
    for (auto _ : state) renderUi += bench.Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["RenderUi_us"] = renderUi * 1e6 / static_cast<double>(state.iterations());
    state.counters["vertices"] = ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : 0;
}
BENCHMARK(BM_InterfaceFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
