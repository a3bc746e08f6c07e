// Frames a second of clearing and presenting a 1440x900 window through the Vulkan device
// (Mesa's software driver here): the floor every screen of the game builds on.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/gpu/make_device.h"
#include "engine/gpu/vulkan/sanitizer_support.h"
#include "engine/gpu/window_target.h"

namespace {

void BM_ClearAndPresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("needs a display");
        return;
    }
    vesk::gpu::KeepVulkanLoaded();
    SDL_Window* window = SDL_CreateWindow("gpu bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1440, 900, 0);
    std::string message;
    std::unique_ptr<vesk::gpu::Device> device =
        vesk::gpu::MakeDevice(vesk::gpu::kDefaultApi, vesk::gpu::MakeWindowTarget(window), message);
    if (!device) {
        state.SkipWithError(message.c_str());
    } else {
        const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        const bool vsync = false;
        for (auto _ : state) {
            device->WaitForFrame();
            device->BeginFrame(colour);
            device->SetFrameLatency(1);
            device->Present(vsync);
        }
        device->Flush();
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.SetLabel(device->Info().adapterName + " " + std::to_string(device->Width()) + "x" +
                       std::to_string(device->Height()));
    }
    device.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
