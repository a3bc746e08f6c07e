/*
 * Brings up a bare Vulkan instance just long enough to list the chips, pick one and copy out its
 * description. The steps depend on each other: the loader first, then its version, the instance,
 * the instance's entry points and only then the chips. On failure error is set and info is left
 * alone.
 */
#include "engine/gpu/vulkan/chip_without_window.h"

#include "engine/gpu/vulkan/chip_list.h"
#include "engine/gpu/vulkan/vulkan_env.h"
#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {

bool DescribeChipWithoutWindow(DeviceInfo& info, std::string& error) {
    // The system's loader itself: without a window there is no SDL to ask for it.
    if (volkInitialize() != VK_SUCCESS) {
        error = "no Vulkan loader";
        return false;
    }
    uint32_t loaderVersion = 0;
    // A Vulkan 1.0 loader doesn't have this entry point, so a null pointer means 1.0, which the
    // next check turns down.
    if (!vkEnumerateInstanceVersion || vkEnumerateInstanceVersion(&loaderVersion) != VK_SUCCESS) {
        loaderVersion = VK_API_VERSION_1_0;
    }
    if (loaderVersion < VK_API_VERSION_1_3) {
        error = "Vulkan 1.3 isn't there (the loader has " + VulkanVersionText(loaderVersion) + ")";
        return false;
    }
    // Kept in a named variable because app holds only a pointer to its characters, which must last
    // until vkCreateInstance returns.
    const std::string appName = VulkanAppName();
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = appName.c_str();
    app.pEngineName = appName.c_str();
    app.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo create{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    create.pApplicationInfo = &app;
    VkInstance instance = VK_NULL_HANDLE;
    if (VkResult r = vkCreateInstance(&create, nullptr, &instance); r != VK_SUCCESS) {
        error = std::string("no Vulkan instance (") + VulkanResultName(r) + ")";
        return false;
    }
    // Loads the entry points that ListChips and the calls below go through, so it has to come
    // before them.
    volkLoadInstance(instance);
    const ChipList list = ListChips(instance);
    // Answering true for every family leaves the graphics bit, the version and the chip's type to
    // decide.
    const ChipPick pick = PickChip(list.candidates, [](int, uint32_t) { return true; });
    if (pick.chip >= 0) {
        VkPhysicalDeviceMemoryProperties memory{};
        vkGetPhysicalDeviceMemoryProperties(list.chips[pick.chip], &memory);
        info = ChipInfo(list.properties[pick.chip], memory);
        VulkanLog("without a window, the chip would be: %s", info.adapterName.c_str());
    } else {
        error = "no graphics chip with Vulkan 1.3";
    }
    // Reached with or without a chip. The handles in list die with the instance, but info was
    // filled before this.
    vkDestroyInstance(instance, nullptr);
    return pick.chip >= 0;
}

}  // namespace vesk::gpu
