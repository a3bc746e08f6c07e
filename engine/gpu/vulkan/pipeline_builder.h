#pragma once
// One graphics pipeline for dynamic rendering: triangle lists, one dynamic viewport and
// scissor, filled polygons. Callers give what differs between their pipelines.
#include <vector>

#include "engine/gpu/vulkan/vk.h"

namespace vesk::gpu {

struct PipelineParts {
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    const VkPipelineColorBlendAttachmentState* blend = nullptr;  // null: no colour attachment
    std::vector<VkDynamicState> dynamics = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkFormat colourFormat = VK_FORMAT_UNDEFINED;
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;
    int samples = 1;
    VkPipelineLayout layout = VK_NULL_HANDLE;
};

// A shader stage with entry "main".
VkPipelineShaderStageCreateInfo ShaderStage(VkShaderStageFlagBits stage, VkShaderModule module);

// Makes the pipeline; its result code says why when `pipeline` stays null.
VkResult MakeGraphicsPipeline(VkDevice device, const PipelineParts& parts, VkPipeline& pipeline);

}  // namespace vesk::gpu
