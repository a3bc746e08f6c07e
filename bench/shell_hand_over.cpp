// The main thread's share of handing a frame to the render thread: copying the
// interface's draw lists, and one job's round trip through the worker.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "engine/app/render_thread.h"
#include "engine/app/tests/ui_context.h"

namespace {

// An interface frame of many text lines in a few windows.
void BuildFrame(int lines) {
    ImGui::NewFrame();
    for (int w = 0; w < 4; ++w) {
        ImGui::Begin(("Window " + std::to_string(w)).c_str());
        for (int i = 0; i < lines; ++i) ImGui::Text("line %d of window %d", i, w);
        ImGui::End();
    }
    ImGui::Render();
}

void BM_CopyDrawData(benchmark::State& state) {
    vesk::app::testing::UiContext context(1440, 900);
    // New windows show from their second frame.
    BuildFrame(static_cast<int>(state.range(0)));
    BuildFrame(static_cast<int>(state.range(0)));
    vesk::DrawDataCopy copy;
    for (auto _ : state) {
        copy.CopyFrom(ImGui::GetDrawData());
        benchmark::DoNotOptimize(copy.Data()->TotalVtxCount);
    }
    state.counters["vertices"] = copy.Data()->TotalVtxCount;
    copy.Clear();
}
BENCHMARK(BM_CopyDrawData)->Arg(20)->Arg(200);

void BM_RenderThreadRoundTrip(benchmark::State& state) {
    vesk::RenderThread thread;
    thread.Start(true);
    int ran = 0;
    for (auto _ : state) {
        thread.Submit([&ran] { ++ran; });
        thread.Wait();
    }
    thread.Stop();
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_RenderThreadRoundTrip);

}  // namespace
