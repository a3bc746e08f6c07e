/*
 * Creates the Vulkan device behind the general Device interface, owned by the caller.
 */
#include "engine/gpu/vulkan/make_device_vk.h"

#include "engine/gpu/vulkan/device_vk.h"

namespace vesk::gpu {

std::unique_ptr<Device> MakeDeviceVk() {
    return std::make_unique<DeviceVk>();
}

}  // namespace vesk::gpu
