#pragma once
#include <cstdint>
#include <vector>

#include "engine/gpu/device.h"

namespace vesk::gpu::probe {

// Reads the frame being drawn (the swap chain's current buffer) as RGBA, rows top to bottom,
// Width() by Height(); false with a message when the device has no such buffer to read.
bool ReadBackBuffer(Device& device, std::vector<uint8_t>& rgba);

}  // namespace vesk::gpu::probe
