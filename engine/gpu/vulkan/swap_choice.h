#pragma once
// The choices a Vulkan swap chain is made with, and the frame-pacing arithmetic, apart
// from the calls that read the surface, so that they can be checked with made-up surfaces.
#include <cstdint>
#include <vector>

#include "engine/gpu/vulkan/vk.h"

namespace vesk::gpu {

// B8G8R8A8 then R8G8B8A8 (UNORM, sRGB non-linear colour space); VK_FORMAT_UNDEFINED when
// the surface lists neither.
VkFormat ChooseSwapFormat(const std::vector<VkSurfaceFormatKHR>& formats);

// FIFO with vsync; without it mailbox, else immediate, else FIFO.
VkPresentModeKHR ChoosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool vsync);

// The surface's extent, or the window's size when the surface lets the swap chain decide,
// clamped to the surface's limits. A zero side means the window is minimised.
VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& caps, int32_t width, int32_t height);

// The larger of the surface's minimum and 3, at most its maximum when it has one.
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& caps);

// Frame latency clamped to 1..3.
int32_t ClampFrameLatency(int32_t frames);

// The submission WaitForFrame waits for, given the last presented submission and the
// frame latency; 0 when there is nothing to wait for.
uint64_t FrameWaitTarget(uint64_t lastPresented, int32_t latency);

}  // namespace vesk::gpu
