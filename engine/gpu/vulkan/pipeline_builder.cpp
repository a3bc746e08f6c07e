/*
 * Turns a PipelineParts into one Vulkan graphics pipeline. MakeGraphicsPipeline fills the fixed
 * state itself, takes the rest from the parts, and links it all by pointer into a single create
 * call. ShaderStage prepares the entries for the parts' stage list.
 */
#include "engine/gpu/vulkan/pipeline_builder.h"

namespace vesk::gpu {

VkPipelineShaderStageCreateInfo ShaderStage(VkShaderStageFlagBits stage, VkShaderModule module) {
    VkPipelineShaderStageCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage = stage;
    info.module = module;
    info.pName = "main";
    return info;
}

VkResult MakeGraphicsPipeline(VkDevice device, const PipelineParts& parts, VkPipeline& pipeline) {
    VkPipelineVertexInputStateCreateInfo input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    input.vertexBindingDescriptionCount = static_cast<uint32_t>(parts.bindings.size());
    input.pVertexBindingDescriptions = parts.bindings.data();
    input.vertexAttributeDescriptionCount = static_cast<uint32_t>(parts.attributes.size());
    input.pVertexAttributeDescriptions = parts.attributes.data();
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Only the counts are given, since viewport and scissor are dynamic. A caller that replaces
    // `dynamics` must keep both in it and set them while recording.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    // Vulkan's sample flags have the value of their count, so 4 becomes VK_SAMPLE_COUNT_4_BIT; the
    // count must be a power of two.
    multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(parts.samples);
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    // The blend pointer and the colour format are read separately, here and for the rendering info
    // below, and Vulkan wants the two counts equal: give both or neither.
    blend.attachmentCount = parts.blend ? 1 : 0;
    blend.pAttachments = parts.blend;
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = static_cast<uint32_t>(parts.dynamics.size());
    dynamic.pDynamicStates = parts.dynamics.data();
    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = parts.colourFormat != VK_FORMAT_UNDEFINED ? 1 : 0;
    rendering.pColorAttachmentFormats = &parts.colourFormat;
    rendering.depthAttachmentFormat = parts.depthFormat;

    VkGraphicsPipelineCreateInfo create{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    // With dynamic rendering there is no render pass, so the attachment formats reach the pipeline
    // through this chain. The chained structs are locals, which is enough because Vulkan reads
    // them only during the call.
    create.pNext = &rendering;
    create.stageCount = static_cast<uint32_t>(parts.stages.size());
    create.pStages = parts.stages.data();
    create.pVertexInputState = &input;
    create.pInputAssemblyState = &assembly;
    create.pViewportState = &viewport;
    create.pRasterizationState = &parts.raster;
    create.pMultisampleState = &multisample;
    create.pDepthStencilState = &parts.depth;
    create.pColorBlendState = &blend;
    create.pDynamicState = &dynamic;
    create.layout = parts.layout;
    const VkResult result = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &create, nullptr, &pipeline);
    if (result != VK_SUCCESS) pipeline = VK_NULL_HANDLE;
    return result;
}

}  // namespace vesk::gpu
