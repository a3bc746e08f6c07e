#pragma once
// The choice of the graphics chip a Vulkan device runs on, apart from the calls that
// list the chips, so that the rules can be checked with made-up chips.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/gpu/vulkan/vk.h"

namespace vesk::gpu {

struct ChipCandidate {
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    uint32_t apiVersion = 0;
    std::vector<VkQueueFlags> families;  // the flags of each queue family, in order
};

struct ChipPick {
    int chip = -1;        // index into the candidates, -1 when none qualifies
    uint32_t family = 0;  // the queue family that draws and shows
};

// Takes the best chip with Vulkan 1.3 and a family that has the graphics bit and can
// present (asked of `canPresent` family by family, in order). Discrete beats integrated
// beats anything else; among equals the first listed wins.
ChipPick PickChip(const std::vector<ChipCandidate>& chips,
                  const std::function<bool(int chip, uint32_t family)>& canPresent);

// The largest device-local heap in MiB; at most 256 for a chip that is not discrete.
uint64_t VideoMemoryMB(const VkPhysicalDeviceMemoryProperties& memory, bool discrete);

}  // namespace vesk::gpu
