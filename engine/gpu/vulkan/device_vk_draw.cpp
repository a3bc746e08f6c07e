// Pipelines and drawing on the Vulkan device: pipelines from SPIR-V with the image kinds
// their fragment shader declares, native pipelines made per target combination, the
// render state with its dirty flags, and the preparation of each draw.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/gpu/vulkan/device_vk.h"
#include "engine/gpu/vulkan/pipeline_builder.h"
#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {
namespace {

// Turns the state set between draws into Vulkan commands as late as possible. The setters store
// what they are given and mark what has to be recorded again; each draw first goes through
// PrepareDraw, which opens rendering, records the state that changed, uploads constants into the
// frame's memory and binds a descriptor set. A draw whose preparation fails is skipped. A native
// pipeline is made when its shaders first meet a combination of target formats and sample count,
// then found again. Pipelines share a link with the device, so either may go first, and native
// handles are released through the deferred queue.
constexpr int kLoggedPipelines = 40;
constexpr uint64_t kLoggedSubmitsBeforeLatePipelines = 12;

// The shader location is not stored: it is the entry's index in the list that VertexInput fills.
struct Attribute {
    uint32_t binding;
    VkFormat format;
    uint32_t offset;
};

// The vertex input of each layout: attributes in location order, and the two strides.
void VertexInput(VertexLayout layout, std::vector<Attribute>& attributes,
                 std::vector<VkVertexInputBindingDescription>& bindings) {
    const VkFormat f2 = VK_FORMAT_R32G32_SFLOAT;
    const VkFormat f3 = VK_FORMAT_R32G32B32_SFLOAT;
    const VkFormat f4 = VK_FORMAT_R32G32B32A32_SFLOAT;
    switch (layout) {
        case VertexLayout::Mesh:
            attributes = {{0, f3, 0}, {0, f3, 12}, {0, f4, 24}, {0, f2, 40}};
            // Eleven four-float attributes, at offsets 0, 16 and so on up to 160, take locations 4
            // to 14 and fill the instance stride of 176 bytes (11 x 16). The vertex part adds up
            // likewise: 12 + 12 + 16 + 8 = 48. Callers must lay out their buffers to these offsets
            // and strides.
            for (uint32_t offset = 0; offset <= 160; offset += 16) attributes.push_back({1, f4, offset});
            bindings = {{0, 48, VK_VERTEX_INPUT_RATE_VERTEX}, {1, 176, VK_VERTEX_INPUT_RATE_INSTANCE}};
            break;
        case VertexLayout::Flat:
            attributes = {{0, f2, 0}, {0, f2, 8}, {0, VK_FORMAT_R8G8B8A8_UNORM, 16}};
            bindings = {{0, 20, VK_VERTEX_INPUT_RATE_VERTEX}};
            break;
        case VertexLayout::Segment:
            attributes = {{0, f2, 0}, {1, f4, 0}, {1, f4, 16}, {1, f4, 32}};
            bindings = {{0, 8, VK_VERTEX_INPUT_RATE_VERTEX}, {1, 48, VK_VERTEX_INPUT_RATE_INSTANCE}};
            break;
        // No vertex input: both lists stay empty, and PrepareDraw binds no vertex buffers for
        // VertexLayout::None.
        default:
            break;
    }
}

// Value-initialisation leaves blendEnable off, so a mode without a case of its own overwrites all
// four channels of the target.
VkPipelineColorBlendAttachmentState BlendState(BlendMode mode) {
    VkPipelineColorBlendAttachmentState blend{};
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                           VK_COLOR_COMPONENT_A_BIT;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
    auto set = [&](VkBlendFactor cs, VkBlendFactor cd, VkBlendFactor as, VkBlendFactor ad) {
        blend.blendEnable = VK_TRUE;
        blend.srcColorBlendFactor = cs;
        blend.dstColorBlendFactor = cd;
        blend.srcAlphaBlendFactor = as;
        blend.dstAlphaBlendFactor = ad;
    };
    switch (mode) {
        // Alpha adds up as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 x (1 - 0.5) = 0.75, where
        // the colour factors would give 0.5.
        case BlendMode::Alpha:
            set(VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_ONE,
                VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
            break;
        // The draw still runs, so depth can be written while the colour target keeps its pixels.
        case BlendMode::NoColor:
            blend.colorWriteMask = 0;
            break;
        // PrepareDraw sets the constant from blendFactor_. Alpha is not mixed: the source's value
        // replaces the target's.
        case BlendMode::Factor:
            set(VK_BLEND_FACTOR_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE,
                VK_BLEND_FACTOR_ZERO);
            break;
        case BlendMode::Additive:
            set(VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE);
            break;
        default:
            break;
    }
    return blend;
}

}  // namespace

// Queues the native handles for release instead of destroying them, as the chip may still use
// them. The link's mutex is held throughout, so Shutdown can't clear link->device between the test
// and its use. The handles are copied into the closure because this object is gone by the time it
// runs.
PipelineVk::~PipelineVk() {
    if (!link) return;
    {
        std::lock_guard lock(link->mutex);
        link->pipelines.erase(this);
        if (DeviceVk* device = link->device) {
            device->PipelineGone(this);
            device->DeferRelease([device, variants = variants, vertex = vertexModule, fragment = fragmentModule] {
                device->ReleasePipelineObjects(variants, vertex, fragment);
            });
        }
    }
    // Dropped after the lock's scope has ended: this may be the last reference, and the mutex
    // lives in the link.
    link.reset();
}

void DeviceVk::ReleasePipelineObjects(std::vector<PipelineVk::Variant> variants, VkShaderModule vertex,
                                      VkShaderModule fragment) {
    for (const PipelineVk::Variant& v : variants) {
        if (v.pipeline) vkDestroyPipeline(device_, v.pipeline, nullptr);
    }
    if (vertex) vkDestroyShaderModule(device_, vertex, nullptr);
    if (fragment) vkDestroyShaderModule(device_, fragment, nullptr);
}

void DeviceVk::PipelineGone(const PipelineVk* pipeline) {
    // The current pipeline is not owned by the device: a caller that drops it while it is
    // bound must not leave the device pointing at freed memory.
    if (currentPipeline_ == pipeline) {
        currentPipeline_ = nullptr;
        pipelineDirty_ = true;
    }
}

// Used at shut-down for pipelines that callers still hold. The object lives on without native
// handles, and its destructor later finds link->device null and releases nothing.
void DeviceVk::FreePipelineNow(PipelineVk& pipeline) {
    ReleasePipelineObjects(pipeline.variants, pipeline.vertexModule, pipeline.fragmentModule);
    pipeline.variants.clear();
    pipeline.vertexModule = VK_NULL_HANDLE;
    pipeline.fragmentModule = VK_NULL_HANDLE;
}

PipelineRef DeviceVk::CreatePipeline(const PipelineDesc& desc) {
    if (!desc.vertexSpirv || !desc.vertexSpirvSize || !device_) return nullptr;
    auto pipeline = std::make_shared<PipelineVk>();
    pipeline->desc = desc;
    pipeline->link = link_;
    {
        // Registered before any native object exists, so that Shutdown can find whatever gets
        // made. The scope ends before the failure returns below, because they destroy the pipeline
        // and its destructor takes this same mutex.
        std::lock_guard lock(link_->mutex);
        link_->pipelines.insert(pipeline.get());
    }
    auto module = [&](const void* code, size_t bytes, VkShaderModule& out) {
        VkShaderModuleCreateInfo create{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
        // The size is in bytes although pCode points to 32-bit words, so Vulkan needs it to be a
        // multiple of 4.
        create.codeSize = bytes;
        create.pCode = static_cast<const uint32_t*>(code);
        if (vkCreateShaderModule(device_, &create, nullptr, &out) != VK_SUCCESS) {
            out = VK_NULL_HANDLE;
            return false;
        }
        return true;
    };
    if (!module(desc.vertexSpirv, desc.vertexSpirvSize, pipeline->vertexModule)) return nullptr;
    if (desc.fragmentSpirv && desc.fragmentSpirvSize) {
        if (!module(desc.fragmentSpirv, desc.fragmentSpirvSize, pipeline->fragmentModule)) return nullptr;
        // The kinds tell BuildDescriptorSet which default picture to put in a slot that is left
        // empty.
        ReflectImageKinds(desc.fragmentSpirv, desc.fragmentSpirvSize, pipeline->imageKinds.data());
    }
    // The code was borrowed for this call only; the modules hold what the pipeline needs.
    pipeline->desc.vertexSpirv = nullptr;
    pipeline->desc.fragmentSpirv = nullptr;
    pipeline->desc.vertexCode = nullptr;
    pipeline->desc.pixelCode = nullptr;
    return pipeline;
}

// Returns the native pipeline for the current target formats and sample count, making and keeping
// it on first use. A pipeline drawn once to a target without depth and once to a 4-sample target
// with depth ends up with two variants. A failure stores nothing, so the next draw tries again.
VkPipeline DeviceVk::GetPipelineVariant(PipelineVk& p) {
    for (const PipelineVk::Variant& v : p.variants) {
        if (v.colour == colourFormat_ && v.depth == depthFormat_ && v.samples == targetSamples_) return v.pipeline;
    }
    const PipelineDesc& d = p.desc;
    const bool colour = colourFormat_ != VK_FORMAT_UNDEFINED;
    const bool depth = depthFormat_ != VK_FORMAT_UNDEFINED;

    PipelineParts parts;
    parts.stages.push_back(ShaderStage(VK_SHADER_STAGE_VERTEX_BIT, p.vertexModule));
    // Without a colour target the fragment stage is left out even if the pipeline has one, so
    // depth-only passes run the vertex shader alone.
    if (p.fragmentModule && colour) parts.stages.push_back(ShaderStage(VK_SHADER_STAGE_FRAGMENT_BIT, p.fragmentModule));

    std::vector<Attribute> attributes;
    VertexInput(d.layout, attributes, parts.bindings);
    for (uint32_t i = 0; i < attributes.size(); ++i) {
        parts.attributes.push_back({i, attributes[i].binding, attributes[i].format, attributes[i].offset});
    }

    VkPipelineRasterizationStateCreateInfo& raster = parts.raster;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = d.cull == CullMode::Back    ? VK_CULL_MODE_BACK_BIT
                      : d.cull == CullMode::Front ? VK_CULL_MODE_FRONT_BIT
                                                  : VK_CULL_MODE_NONE;
    raster.frontFace = d.frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    raster.depthBiasEnable = (d.depthBias != 0 || d.slopeScaledDepthBias != 0 || std::isnan(d.slopeScaledDepthBias))
                                 ? VK_TRUE
                                 : VK_FALSE;
    raster.depthBiasConstantFactor = static_cast<float>(d.depthBias);
    // Vulkan wants a clamp of 0, meaning none, unless the depthBiasClamp feature is there.
    raster.depthBiasClamp = depthBiasClampSupported_ ? d.depthBiasClamp : 0.0f;
    raster.depthBiasSlopeFactor = d.slopeScaledDepthBias;
    raster.lineWidth = 1.0f;

    // Testing and writing are forced off when no depth target is bound, whatever the pipeline asks
    // for.
    parts.depth.depthTestEnable = depth && d.depthMode != DepthMode::Off ? VK_TRUE : VK_FALSE;
    parts.depth.depthWriteEnable = depth && d.depthMode == DepthMode::TestWrite ? VK_TRUE : VK_FALSE;
    parts.depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;

    const VkPipelineColorBlendAttachmentState attachment = BlendState(d.blend);
    // parts keeps a pointer to the local attachment, so that variable must live until
    // MakeGraphicsPipeline returns.
    parts.blend = colour ? &attachment : nullptr;
    // Being dynamic, the blend factor can change between draws without a new variant.
    parts.dynamics.push_back(VK_DYNAMIC_STATE_BLEND_CONSTANTS);
    parts.colourFormat = colourFormat_;
    parts.depthFormat = depthFormat_;
    parts.samples = targetSamples_;
    parts.layout = pipelineLayout_;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (VkResult r = MakeGraphicsPipeline(device_, parts, pipeline); r != VK_SUCCESS) {
        VulkanLog("a pipeline couldn't be made: %s", VulkanResultName(r));
        return VK_NULL_HANDLE;
    }
    ++pipelinesLogged_;
    if (pipelinesLogged_ <= kLoggedPipelines) {
        VulkanLog("pipeline %d: colour format %d, depth format %d, %d samples (blend %d, depth %d, cull %d, layout %d%s)",
                  pipelinesLogged_, static_cast<int>(colourFormat_), static_cast<int>(depthFormat_), targetSamples_,
                  static_cast<int>(d.blend), static_cast<int>(d.depthMode), static_cast<int>(d.cull),
                  static_cast<int>(d.layout), d.fragmentSpirvSize == 0 ? ", depth only" : "");
    }
    // A pipeline first needed after more than 12 submissions gets the next 8 submissions logged as
    // well. The max keeps a longer run already asked for, such as the 12 of a re-created swap
    // chain.
    if (submitsMade_ > kLoggedSubmitsBeforeLatePipelines) extraSubmitsToLog_ = std::max(extraSubmitsToLog_, 8);
    p.variants.push_back({colourFormat_, depthFormat_, targetSamples_, pipeline});
    return pipeline;
}

// The device borrows the pipeline and has no share in its ownership; PipelineGone clears the
// pointer when the object dies. An empty handle clears it too, and draws are then skipped.
void DeviceVk::SetPipeline(const PipelineRef& handle) {
    auto* pipeline = dynamic_cast<PipelineVk*>(handle.get());
    if (pipeline && currentPipeline_) {
        // PrepareDraw binds one stream for Flat and two for the other layouts with vertices, so
        // what was bound under the old layout may not be enough.
        if (pipeline->desc.layout != currentPipeline_->desc.layout) vertexBuffersDirty_ = true;
        // Empty texture slots are filled by image kind, so a set built for other kinds may hold
        // the wrong defaults.
        if (pipeline->imageKinds != currentPipeline_->imageKinds) descriptorsDirty_ = true;
    } else if (pipeline) {
        descriptorsDirty_ = true;
    }
    currentPipeline_ = pipeline;
    pipelineDirty_ = true;
}

// The unnamed arguments are ignored: the strides come from the pipeline's layout in VertexInput.
void DeviceVk::SetVertexBuffers(const BufferRef& vertices, uint32_t, const BufferRef& instances, uint32_t) {
    const BufferRef* streams[2] = {&vertices, &instances};
    for (int i = 0; i < 2; ++i) {
        auto* buffer = dynamic_cast<BufferVk*>(streams[i]->get());
        const bool usable = buffer && buffer->nativeBuffer;
        // A missing stream gets the zero_ buffer, since a binding that the pipeline declares must
        // have a buffer behind it.
        vertexBuffers_[i] = usable ? buffer->nativeBuffer : zero_.buffer;
        vertexOffsets_[i] = usable ? buffer->offset : 0;
    }
    vertexBuffersDirty_ = true;
}

void DeviceVk::SetIndexBuffer(const BufferRef& handle) {
    auto* buffer = dynamic_cast<BufferVk*>(handle.get());
    // An unusable buffer leaves the previous index buffer in place.
    if (!buffer || !buffer->nativeBuffer) return;
    indexBuffer_ = buffer->nativeBuffer;
    indexOffset_ = buffer->offset;
    indexBufferDirty_ = true;
}

// Copies the data, so the caller may reuse its memory on return. Bytes past kConstantSlotBytes are
// cut off, and null data empties the slot, which is then pointed at the zero_ buffer. The upload
// itself waits for the next draw.
void DeviceVk::SetConstants(int32_t slot, const void* data, size_t size) {
    if (slot < 0 || slot > 5) return;
    ConstantSlot& c = constants_[slot];
    const size_t bytes = data ? std::min<size_t>(size, kConstantSlotBytes) : 0;
    const auto* source = static_cast<const uint8_t*>(data);
    c.data.assign(source, source + bytes);
    // A stamp that differs from frameCounter_ makes PrepareDraw upload the slot again.
    c.stamp = 0;
}

// Takes a fresh set on each call instead of changing the current one, which draws already recorded
// may still use. Sets aren't freed singly: BeginCommands resets the frame's pools as a whole.
VkDescriptorSet DeviceVk::BuildDescriptorSet() {
    Frame& frame = frames_[frameIndex_];
    VkDescriptorSet set = VK_NULL_HANDLE;
    for (;;) {
        if (frame.poolCursor == frame.pools.size()) {
            // Room for 4096 sets with 6 uniform buffers, 17 images and 3 samplers each.
            const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 6 * 4096},
                                                  {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 17 * 4096},
                                                  {VK_DESCRIPTOR_TYPE_SAMPLER, 3 * 4096}};
            VkDescriptorPoolCreateInfo create{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
            create.maxSets = 4096;
            create.poolSizeCount = 3;
            create.pPoolSizes = sizes;
            VkDescriptorPool pool = VK_NULL_HANDLE;
            if (vkCreateDescriptorPool(device_, &create, nullptr, &pool) != VK_SUCCESS) return VK_NULL_HANDLE;
            frame.pools.push_back(pool);
        }
        VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        allocate.descriptorPool = frame.pools[frame.poolCursor];
        allocate.descriptorSetCount = 1;
        allocate.pSetLayouts = &mainLayout_;
        if (vkAllocateDescriptorSets(device_, &allocate, &set) == VK_SUCCESS) break;
        // A pool that can't give another set is passed over until the frame's reset, and the loop
        // goes on to the next one or makes it.
        ++frame.poolCursor;
    }
    std::array<VkDescriptorBufferInfo, 6> uniforms{};
    std::array<VkDescriptorImageInfo, kTextureSlots> images{};
    for (int i = 0; i < 6; ++i) {
        const VkBuffer buffer = constants_[i].buffer ? constants_[i].buffer : zero_.buffer;
        // The offset is 0 because the real position is given as a dynamic offset at bind time,
        // which lets a slot move within its buffer without a new set.
        uniforms[i] = {buffer, 0, kConstantSlotBytes};
        // Remembered so that PrepareDraw can tell when a slot has moved to another buffer.
        writtenUniforms_[i] = buffer;
    }
    for (int i = 0; i < kTextureSlots; ++i) {
        const TextureVk* texture = slots_[i].get();
        if (!texture) {
            // An empty slot still needs a view of the kind the shader declares. white_ is the last
            // resort, so it must exist before the first draw.
            const ImageKind kind = currentPipeline_ ? currentPipeline_->imageKinds[i] : 0;
            texture = kind < kImageKinds && defaults_[kind] ? defaults_[kind].get() : white_.get();
        }
        images[i] = {VK_NULL_HANDLE, texture->view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    }
    VkWriteDescriptorSet writes[2] = {{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET}, {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET}};
    writes[0].dstSet = set;
    writes[0].dstBinding = 0;
    writes[0].descriptorCount = 6;
    writes[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    writes[0].pBufferInfo = uniforms.data();
    writes[1].dstSet = set;
    writes[1].dstBinding = 16;
    writes[1].descriptorCount = kTextureSlots;
    writes[1].descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    writes[1].pImageInfo = images.data();
    vkUpdateDescriptorSets(device_, 2, writes, 0, nullptr);
    currentSet_ = set;
    return set;
}

// Records what has changed since the last draw and returns false when the draw can't be made. Each
// flag is lowered only after its state was recorded, so a failure part-way leaves the rest to be
// tried at the next draw.
bool DeviceVk::PrepareDraw() {
    if (!running_ || !currentPipeline_ || !OpenRendering()) return false;
    if (pipelineDirty_) {
        VkPipeline pipeline = GetPipelineVariant(*currentPipeline_);
        if (!pipeline) return false;
        // The flag can be raised without the variant changing, for example when the same pipeline
        // is set again, so the handle is compared before binding.
        if (pipeline != boundPipeline_) vkCmdBindPipeline(recording_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        boundPipeline_ = pipeline;
        pipelineDirty_ = false;
    }
    if (viewportDirty_) {
        // The negative height turns the picture over so that clip-space y points up: at a height
        // of 1080, y = 1 lands on row 0 and y = -1 on row 1080.
        const VkViewport viewport{0, static_cast<float>(viewportHeight_), static_cast<float>(viewportWidth_),
                                  -static_cast<float>(viewportHeight_), 0, 1};
        const VkRect2D scissor{{0, 0}, {static_cast<uint32_t>(viewportWidth_), static_cast<uint32_t>(viewportHeight_)}};
        // blendFactor_ is recorded along with the viewport, so a change to it must raise
        // viewportDirty_ to take effect.
        const float constants[4] = {blendFactor_, blendFactor_, blendFactor_, blendFactor_};
        vkCmdSetViewport(recording_, 0, 1, &viewport);
        vkCmdSetScissor(recording_, 0, 1, &scissor);
        vkCmdSetBlendConstants(recording_, constants);
        viewportDirty_ = false;
    }
    const VertexLayout layout = currentPipeline_->desc.layout;
    if (layout != VertexLayout::None) {
        if (vertexBuffersDirty_) {
            for (int i = 0; i < 2; ++i) {
                if (!vertexBuffers_[i]) vertexBuffers_[i] = zero_.buffer;
            }
            const VkDeviceSize offsets[2] = {vertexOffsets_[0], vertexOffsets_[1]};
            vkCmdBindVertexBuffers(recording_, 0, layout == VertexLayout::Flat ? 1 : 2, vertexBuffers_.data(), offsets);
            vertexBuffersDirty_ = false;
        }
        if (indexBufferDirty_ && indexBuffer_) {
            vkCmdBindIndexBuffer(recording_, indexBuffer_, indexOffset_, VK_INDEX_TYPE_UINT32);
            indexBufferDirty_ = false;
        }
    }
    const uint64_t alignment = std::max<uint64_t>(16, limits_.minUniformBufferOffsetAlignment);
    for (int i = 0; i < 6; ++i) {
        ConstantSlot& c = constants_[i];
        // An equal stamp says the slot already lies in this frame's memory. Present moves
        // frameCounter_ on, so slots are copied again in a new frame and don't point into memory
        // that has been handed out anew.
        if (c.stamp == frameCounter_) continue;
        if (c.data.empty()) {
            c.buffer = zero_.buffer;
            c.offset = 0;
        } else {
            // 300 bytes round up to 304, and 40 become 256. The bytes after the data are zeroed,
            // so a shader whose block is longer than what was set reads zeros up to that size, not
            // leftovers.
            const uint64_t bytes = std::max<uint64_t>(256, RoundUp(c.data.size(), 16));
            VkBuffer buffer = VK_NULL_HANDLE;
            uint64_t offset = 0;
            uint8_t* memory = AllocFrameMemory(bytes, alignment, kConstantSlotBytes, buffer, offset);
            if (!memory) return false;
            std::memcpy(memory, c.data.data(), c.data.size());
            std::memset(memory + c.data.size(), 0, bytes - c.data.size());
            c.buffer = buffer;
            c.offset = offset;
        }
        c.stamp = frameCounter_;
        // Only a change of buffer needs a new set; a new offset in the same buffer goes into the
        // dynamic offsets below.
        if (c.buffer != writtenUniforms_[i]) descriptorsDirty_ = true;
    }
    if (descriptorsDirty_) {
        if (!BuildDescriptorSet()) return false;
        descriptorsDirty_ = false;
    }
    std::array<uint32_t, 6> offsets;
    for (int i = 0; i < 6; ++i) offsets[i] = static_cast<uint32_t>(constants_[i].offset);
    // Every pipeline shares one layout, so a bound set stays bound across pipeline changes.
    // Binding it again before each draw costs some drivers (lavapipe) milliseconds a draw.
    if (!setBound_ || boundSet_ != currentSet_ || boundOffsets_ != offsets) {
        vkCmdBindDescriptorSets(recording_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout_, 0, 1, &currentSet_, 6,
                                offsets.data());
        setBound_ = true;
        boundSet_ = currentSet_;
        boundOffsets_ = offsets;
        ++descriptorSetBinds_;
    }
    return true;
}

void DeviceVk::Draw(uint32_t vertexCount) {
    if (!PrepareDraw()) return;
    // Counts draws that were really recorded. Submit logs the number and uses it to choose which
    // submissions to step.
    ++drawsSinceSubmit_;
    vkCmdDraw(recording_, vertexCount, 1, 0, 0);
}

void DeviceVk::DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t firstInstance,
                                    int32_t baseVertex) {
    if (!PrepareDraw()) return;
    ++drawsSinceSubmit_;
    vkCmdDrawIndexed(recording_, indexCount, instanceCount, 0, baseVertex, firstInstance);
}

void DeviceVk::DrawIndexed(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex) {
    if (!PrepareDraw()) return;
    ++drawsSinceSubmit_;
    vkCmdDrawIndexed(recording_, indexCount, 1, firstIndex, baseVertex, 0);
}

// baseVertex is added to each index before the vertex is fetched, and firstInstance picks the
// first entry of the per-instance stream. vkCmdDrawIndexed takes its arguments in another order
// than this method does.
void DeviceVk::DrawIndexedInstancedRange(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex,
                                         uint32_t instanceCount, uint32_t firstInstance) {
    if (!PrepareDraw()) return;
    ++drawsSinceSubmit_;
    vkCmdDrawIndexed(recording_, indexCount, instanceCount, firstIndex, baseVertex, firstInstance);
}

}  // namespace vesk::gpu
