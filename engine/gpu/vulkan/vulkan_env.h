#pragma once
// What the Vulkan back end needs of its surroundings: where its log goes and the
// switches it reads from the environment.
#include <string>

namespace vesk::gpu {

// The folder that holds "vulkan.log".
std::string VulkanLogFolder();

// The name the instance is made with: the series' name, else the product's title.
std::string VulkanAppName();

// Whether an environment switch (new name, old name) is on: set, not empty and not
// starting with "0". `value` receives the text when it is set.
bool VulkanSwitch(const char* name, const char* oldName, std::string* value = nullptr);

}  // namespace vesk::gpu
