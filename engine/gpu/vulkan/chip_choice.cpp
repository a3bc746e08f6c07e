/*
 * Ranks made-up or real chips by plain data, leaving the question of presenting to a callback, and
 * works out the video memory figure to report.
 */
#include "engine/gpu/vulkan/chip_choice.h"

#include <algorithm>

namespace vesk::gpu {
namespace {

// Every score is above the 0 that PickChip starts from, so a chip of any type, a software one
// included, can win when nothing better qualifies.
int Score(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 3;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 2;
        default: return 1;
    }
}

}  // namespace

ChipPick PickChip(const std::vector<ChipCandidate>& chips,
                  const std::function<bool(int chip, uint32_t family)>& canPresent) {
    ChipPick best;
    int bestScore = 0;
    for (int i = 0; i < static_cast<int>(chips.size()); ++i) {
        const ChipCandidate& chip = chips[i];
        if (chip.apiVersion < VK_API_VERSION_1_3) continue;
        int family = -1;
        for (uint32_t f = 0; f < chip.families.size(); ++f) {
            // Asked before the graphics bit is looked at, so families without it are asked too, up
            // to the first that fits.
            const bool present = canPresent(i, f);
            if ((chip.families[f] & VK_QUEUE_GRAPHICS_BIT) && present) {
                family = static_cast<int>(f);
                break;
            }
        }
        if (family < 0) continue;
        const int score = Score(chip.type);
        // Strictly greater, so an integrated chip followed by two discrete ones scores 2, 3, 3 and
        // index 1 is kept.
        if (score > bestScore) {
            bestScore = score;
            best.chip = i;
            best.family = static_cast<uint32_t>(family);
        }
    }
    return best;
}

uint64_t VideoMemoryMB(const VkPhysicalDeviceMemoryProperties& memory, bool discrete) {
    uint64_t largest = 0;
    for (uint32_t i = 0; i < memory.memoryHeapCount && i < VK_MAX_MEMORY_HEAPS; ++i) {
        if (memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            // The shift turns bytes into whole MiB: 8589934592 becomes 8192.
            largest = std::max<uint64_t>(largest, memory.memoryHeaps[i].size >> 20);
        }
    }
    return discrete ? largest : std::min<uint64_t>(largest, 256);
}

}  // namespace vesk::gpu
