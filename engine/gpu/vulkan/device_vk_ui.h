#pragma once
// The interface renderer's objects on the Vulkan device (internal to the back end).
#include <array>
#include <map>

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
    // The normal, additive and multiply pipelines, by the format of the target drawn into.
    std::map<VkFormat, std::array<VkPipeline, 3>> pipelines;
};

}  // namespace vesk::gpu
