#pragma once
// A small scene that shows everything the scene renderer does: a few hundred boxes on the
// ground grid (most standing still, so they are batched, a few turning), a sun with its
// shadow map, the sky gradient, transparent boxes, an in-world screen from an atlas, a face
// board, a second camera looking down from above and a square capture. Used by
// `gpu-probe --scene` and the scene benchmark.
#include <memory>
#include <string>

#include "engine/gpu/scene/scene_renderer.h"

namespace vesk {

class DemoScene {
public:
    // Makes the pipelines, targets, meshes and atlases on the device at that size; false
    // with a short reason when any could not be made.
    bool Make(gpu::Device& device, int32_t width, int32_t height, std::string& error);
    // Fills the renderer's item list for frame `frame` and marks a frame pending.
    void Prepare(int frame);

    SceneRenderer& Renderer() { return *renderer_; }

    static constexpr int kColumns = 20;
    static constexpr int kRows = 15;
    static constexpr int kTurning = 6;  // boxes that turn every frame, never batched

private:
    std::unique_ptr<SceneRenderer> renderer_;
    std::vector<BatchMesh> cpuMeshes_;
};

// The screen atlas: four tiles of 64 by 64 texels (a checkerboard, stripes, rings and a
// gradient), RGBA.
std::vector<uint8_t> DemoScreenAtlas();

}  // namespace vesk
