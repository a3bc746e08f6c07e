#pragma once
// The interface renderer's objects on the Vulkan device (internal to the back end).
#include <array>
#include <map>
#include <tuple>

#include "engine/gpu/vulkan/device_vk.h"

namespace vesk::gpu {

struct DeviceVk::UiState {
    VkSampler sampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout samplerLayout = VK_NULL_HANDLE;
    VkDescriptorPool samplerPool = VK_NULL_HANDLE;
    VkDescriptorSet samplerSet = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkShaderModule vertex = VK_NULL_HANDLE;
    VkShaderModule fragment = VK_NULL_HANDLE;
    // The normal, additive and multiply pipelines, by what they draw into: the colour
    // format, the depth format (none: 0) and the sample count.
    using TargetKind = std::tuple<VkFormat, VkFormat, int32_t>;
    std::map<TargetKind, std::array<VkPipeline, 3>> pipelines;
};

}  // namespace vesk::gpu
