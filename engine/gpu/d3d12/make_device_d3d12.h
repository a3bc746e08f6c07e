#pragma once
// Makes the Direct3D 12 device (Windows builds only); the factory calls Init on it.
#include <memory>

#include "engine/gpu/device.h"

namespace vesk::gpu {

std::unique_ptr<Device> MakeDeviceD3d12();

}  // namespace vesk::gpu
