#pragma once
#include <memory>

#include "engine/gpu/device.h"

namespace vesk::gpu {

// A Direct3D 11 device with no native objects yet; Init starts it.
std::unique_ptr<Device> MakeDevice11();

}  // namespace vesk::gpu
