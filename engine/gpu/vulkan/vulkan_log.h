#pragma once
// The Vulkan back end's own log, "vulkan.log" in the user folder, and the texts its
// lines are made of. The log survives a crash or a hang: every line is flushed.
#include <cstdint>
#include <string>

#include "engine/gpu/vulkan/vk.h"

namespace vesk::gpu {

// Writes one line, stamped with the seconds since the process's first line. Safe from
// any thread; a log that cannot be opened (one that isn't a plain file, or any while this
// copy saves nothing) drops the line and tries again at the next.
void VulkanLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The full path of "vulkan.log".
std::string VulkanLogPath();

// The name of a result code, for messages ("an error" for codes without one).
const char* VulkanResultName(VkResult result);

// "major.minor" of a packed Vulkan version; the patch number is not shown.
std::string VulkanVersionText(uint32_t version);

// The validation messenger's callback: logs the first 300 messages, then stops.
VKAPI_ATTR VkBool32 VKAPI_CALL VulkanDebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT types,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                   void* user);

}  // namespace vesk::gpu
