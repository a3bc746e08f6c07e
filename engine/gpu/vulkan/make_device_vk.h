#pragma once
#include <memory>

#include "engine/gpu/device.h"

namespace vesk::gpu {

// A Vulkan device with no native objects yet; Init starts it.
std::unique_ptr<Device> MakeDeviceVk();

}  // namespace vesk::gpu
