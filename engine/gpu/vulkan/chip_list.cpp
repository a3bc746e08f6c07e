/*
 * Reads each chip of an instance into three parallel vectors and logs it on the way. One index
 * serves all three, so the index PickChip returns for the candidates also finds the chip's handle
 * and properties, which ChipInfo then turns into a device's report.
 */
#include "engine/gpu/vulkan/chip_list.h"

#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {

ChipList ListChips(VkInstance instance) {
    ChipList list;
    uint32_t count = 0;
    // The first call only asks for the count. The second fills the array and sets count to the
    // number written, which may be smaller, so the vector is cut to it before the loop uses the
    // handles.
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    list.chips.resize(count);
    vkEnumeratePhysicalDevices(instance, &count, list.chips.data());
    list.chips.resize(count);
    list.properties.resize(count);
    for (size_t i = 0; i < list.chips.size(); ++i) {
        vkGetPhysicalDeviceProperties(list.chips[i], &list.properties[i]);
        const VkPhysicalDeviceProperties& p = list.properties[i];
        // The temporary string from VulkanVersionText lives until the call returns, so its c_str()
        // stays valid while the line is written.
        VulkanLog("chip: %s (type %d, Vulkan %s, driver 0x%x, vendor 0x%04x, device 0x%04x)", p.deviceName,
                  static_cast<int>(p.deviceType), VulkanVersionText(p.apiVersion).c_str(), p.driverVersion,
                  p.vendorID, p.deviceID);
        ChipCandidate candidate;
        candidate.type = p.deviceType;
        candidate.apiVersion = p.apiVersion;
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(list.chips[i], &families, nullptr);
        std::vector<VkQueueFamilyProperties> familyProps(families);
        vkGetPhysicalDeviceQueueFamilyProperties(list.chips[i], &families, familyProps.data());
        // Keeps Vulkan's order, because the position in this vector is the queue family index that
        // PickChip hands back.
        for (uint32_t f = 0; f < families; ++f) candidate.families.push_back(familyProps[f].queueFlags);
        list.candidates.push_back(std::move(candidate));
    }
    return list;
}

DeviceInfo ChipInfo(const VkPhysicalDeviceProperties& properties, const VkPhysicalDeviceMemoryProperties& memory) {
    DeviceInfo info;
    info.api = Api::Vulkan;
    info.adapterName = properties.deviceName;
    info.software = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
    info.videoMemoryMB = VideoMemoryMB(memory, properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
    return info;
}

}  // namespace vesk::gpu
