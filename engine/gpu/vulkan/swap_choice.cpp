/*
 * Picks a swap chain's format, present mode, extent and image count from what the surface reports,
 * and works out which submission a new frame has to wait for. The functions keep no state.
 */
#include "engine/gpu/vulkan/swap_choice.h"

#include <algorithm>

namespace vesk::gpu {

VkFormat ChooseSwapFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
    // The outer loop runs over our preference, so the surface's own order doesn't matter.
    for (VkFormat wanted : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
        for (const VkSurfaceFormatKHR& f : formats) {
            if (f.format == wanted && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) return wanted;
        }
    }
    return VK_FORMAT_UNDEFINED;
}

VkPresentModeKHR ChoosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool vsync) {
    // Vulkan requires FIFO of every surface that can present, so it needs no look-up.
    if (vsync) return VK_PRESENT_MODE_FIFO_KHR;
    for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}) {
        if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) return wanted;
    }
    return VK_PRESENT_MODE_FIFO_KHR;
}

VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& caps, int32_t width, int32_t height) {
    VkExtent2D extent = caps.currentExtent;
    // This width is Vulkan's mark for a surface whose size follows the swap chain.
    if (extent.width == 0xFFFFFFFFu) {
        extent.width = static_cast<uint32_t>(std::max(width, 0));
        extent.height = static_cast<uint32_t>(std::max(height, 0));
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // doesn't allow.
    extent.width = std::clamp(extent.width, caps.minImageExtent.width,
                              std::max(caps.minImageExtent.width, caps.maxImageExtent.width));
    extent.height = std::clamp(extent.height, caps.minImageExtent.height,
                               std::max(caps.minImageExtent.height, caps.maxImageExtent.height));
    return extent;
}

uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& caps) {
    uint32_t count = std::max(caps.minImageCount, 3u);
    if (caps.maxImageCount != 0) count = std::min(count, caps.maxImageCount);
    return count;
}

int32_t ClampFrameLatency(int32_t frames) {
    return std::clamp(frames, 1, 3);
}

uint64_t FrameWaitTarget(uint64_t lastPresented, int32_t latency) {
    const uint64_t l = static_cast<uint64_t>(ClampFrameLatency(latency));
    // After submission 10, latency 1 waits for 10 and latency 3 for 8; after submission 2, latency
    // 3 gives 0.
    return lastPresented >= l ? lastPresented - l + 1 : 0;
}

}  // namespace vesk::gpu
