#pragma once
// What the Direct3D 12 device's interface renderer keeps while it runs.
#include <array>
#include <map>
#include <utility>

#include "engine/gpu/d3d12/device12.h"

namespace vesk::gpu {

struct Device12::UiState {
    ComPtr<ID3D12RootSignature> rootSignature;
    std::vector<uint8_t> vertexCode;
    std::vector<uint8_t> pixelCode;
    // The normal, additive and multiply pipelines for each target format and sample count.
    std::map<std::pair<uint32_t, int32_t>, std::array<ComPtr<ID3D12PipelineState>, 3>> pipelines;
};

}  // namespace vesk::gpu
