// gpu-probe --scene: the scene renderer's demonstration scene drawn through the device and
// shown through the interface library: the main view over the whole window, the view from
// above and the capture in the corner.
#include "tools/gpu-probe/scene.h"

#include <imgui.h>

#include <cstdio>

#include "engine/gpu/scene/demo_scene.h"
#include "tools/gpu-probe/ui_session.h"

namespace vesk::gpu::probe {
namespace {

void ShowViews(SceneRenderer& r) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddImage(r.targets.colour->uiTexture, ImVec2(0, 0), size);
    const float w = size.x / 4;
    const float h = size.y / 4;
    const ImVec2 at(size.x - w - 16, 16);
    list->AddImage(r.extraTargets[0].colour->uiTexture, at, ImVec2(at.x + w, at.y + h));
    list->AddRect(at, ImVec2(at.x + w, at.y + h), IM_COL32(255, 255, 255, 200));
    const ImVec2 below(size.x - h - 16, 32 + h);
    list->AddImage(r.captureTexture->uiTexture, below, ImVec2(below.x + h, below.y + h));
    list->AddRect(below, ImVec2(below.x + h, below.y + h), IM_COL32(255, 255, 255, 200));
}

}  // namespace

int RunScene(Device& device, int frames, const std::string& screenshot) {
    UiSession ui(device);
    if (!ui.Started()) return 1;
    DemoScene scene;
    std::string error;
    if (!scene.Make(device, device.Width(), device.Height(), error)) {
        std::fprintf(stderr, "gpu-probe: %s\n", error.c_str());
        return 1;
    }
    UiFrameHooks hooks;
    hooks.build = [&scene](int) { ShowViews(scene.Renderer()); };
    // As the frame hand-over does: the scene into its own targets, then the window.
    hooks.beforeUi = [&scene](int frame) {
        scene.Prepare(frame);
        scene.Renderer().Render();
    };
    const int result = ui.Run(frames, screenshot, hooks);
    const SceneStats& s = scene.Renderer().Stats();
    std::printf("scene: %u items drawn singly, %u batched in %u batches, %u draws, %u triangles, "
                "%u shadow cache rebuilds in the last frame; gpu %.2f ms\n",
                s.visibleItems + s.hiddenItems - s.batchedItems, s.batchedItems, s.batches, s.draws, s.triangles,
                s.shadowRebuilds, device.GpuMilliseconds());
    return result;
}

}  // namespace vesk::gpu::probe
