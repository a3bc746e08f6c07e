#pragma once
// The graphics chips a Vulkan instance sees, read once for the chip choice and for what a
// device reports about the chip it runs on.
#include <vector>

#include "engine/gpu/device.h"
#include "engine/gpu/vulkan/chip_choice.h"
#include "engine/gpu/vulkan/vk.h"

namespace vesk::gpu {

struct ChipList {
    std::vector<VkPhysicalDevice> chips;
    std::vector<VkPhysicalDeviceProperties> properties;  // one for each chip
    std::vector<ChipCandidate> candidates;               // one for each chip, for PickChip
};

// Every chip of the instance, each one written to "vulkan.log".
ChipList ListChips(VkInstance instance);

// What a device on the chip reports: Vulkan, its name, whether it is a software one and
// its video memory.
DeviceInfo ChipInfo(const VkPhysicalDeviceProperties& properties, const VkPhysicalDeviceMemoryProperties& memory);

}  // namespace vesk::gpu
