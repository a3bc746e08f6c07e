#pragma once

namespace vesk::gpu {

// Keeps the Vulkan loader, the software driver and the validation layer loaded until the
// process ends, even after the last instance is gone.
void KeepVulkanLoaded();

}  // namespace vesk::gpu
