#pragma once
#include <string>

#include "engine/gpu/vulkan/device_vk.h"

namespace vesk::gpu::probe {

// Reads back the swap image taken for the frame being drawn and writes it as a PNG.
// Prints the file, its size and its first texel; false with a message when it cannot.
bool SaveSwapImage(DeviceVk& device, const std::string& path);

}  // namespace vesk::gpu::probe
