#pragma once
// What a Vulkan device would report about its chip, found without a window, for tools
// asked about the chip where there is no display to open one on.
#include <string>

#include "engine/gpu/device.h"

namespace vesk::gpu {

// The chip is the one a device would pick among those that can draw; with no window to
// show, none is asked whether it can show one. Errors: "no Vulkan loader", "Vulkan 1.3
// isn't there (the loader has X)", "no Vulkan instance (RESULT)", "no graphics chip with
// Vulkan 1.3".
bool DescribeChipWithoutWindow(DeviceInfo& info, std::string& error);

}  // namespace vesk::gpu
