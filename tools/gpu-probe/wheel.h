#pragma once
#include <cstdint>
#include <vector>

namespace vesk::gpu::probe {

// A picture made by the probe: a colour wheel with a soft edge, side by side texels of RGBA,
// so that blending and filtering show.
std::vector<uint8_t> Wheel(int side);

}  // namespace vesk::gpu::probe
