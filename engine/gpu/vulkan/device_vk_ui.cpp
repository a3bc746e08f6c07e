// The interface renderer of the Vulkan device: draws the interface library's draw lists
// with dynamic rendering into the current target, each texture one sampled image in a
// descriptor set, with a normal alpha-blended pipeline and the additive and multiply ones
// that the blend callback selects.
#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/gpu/shaders.h"
#include "engine/gpu/ui_draw_walk.h"
#include "engine/gpu/ui_texture_request.h"
#include "engine/gpu/vulkan/device_vk_ui.h"
#include "engine/gpu/vulkan/pipeline_builder.h"
#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {
namespace {

// Turns the interface library's draw data into Vulkan commands inside the current target's
// rendering scope. InitUi builds the parts that do not depend on a target, and UiPipelines adds
// three blend pipelines per kind of target when first needed. RenderUi makes an early paste if it
// can, opens the scope, uploads the geometry and walks the draw commands. Callbacks met during the
// walk find the recording state through a thread-local pointer that RenderUi sets just for that
// time. Afterwards the device's own bindings are marked stale, so its next draw sets them again.
enum UiPipeline { kNormal = 0, kAdditive = 1, kMultiply = 2 };

// What the blend callback works on while RenderUi records a draw list.
struct UiDrawing {
    // These are borrowed pointers to RenderUi's locals and the device, valid just while the walk
    // runs.
    VkCommandBuffer commands = VK_NULL_HANDLE;
    const std::array<VkPipeline, 3>* pipelines = nullptr;
    DeviceVk* device = nullptr;
    const std::function<void()>* setUp = nullptr;  // binds the interface's state again
    const ImDrawCmd* pasted = nullptr;             // a paste made before the drawing began
};
// The library hands a callback just the draw list and the command, so everything else reaches it
// through this pointer. It is null outside the walk, which turns the callbacks into no-ops.
thread_local UiDrawing* currentUiDrawing = nullptr;

// Switches the blend pipeline for the draws that follow, until another callback or a set-up
// changes it.
void UiBlend(const ImDrawList*, const ImDrawCmd* cmd) {
    UiDrawing* drawing = currentUiDrawing;
    if (!drawing || !drawing->pipelines || !cmd) return;
    // The callback data is a number carried in the pointer, not an address: 1 is additive, 2 is
    // multiply, and anything else, null included, is normal.
    const auto choice = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cmd->UserCallbackData));
    const int index = choice == 1 ? kAdditive : choice == 2 ? kMultiply : kNormal;
    // A pipeline that could not be made is null here; the one bound before then stays in use.
    if (VkPipeline pipeline = (*drawing->pipelines)[index]) {
        vkCmdBindPipeline(drawing->commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    }
}

// Makes the paste at its place in the draw order, with the draws before it under it and those
// after it on top.
void UiPasteHere(const ImDrawList*, const ImDrawCmd* cmd) {
    UiDrawing* drawing = currentUiDrawing;
    if (!drawing || !drawing->device || !cmd || !cmd->UserCallbackData) return;
    // The opening paste was made before the walk, and repeating it here would cover what has been
    // drawn since. The state is bound again in either case, so the following draws start from the
    // normal pipeline.
    if (cmd != drawing->pasted) drawing->device->PasteUi(*static_cast<const UiPaste*>(cmd->UserCallbackData));
    (*drawing->setUp)();
}

// The draw data's first paste, when nothing drawn before it reaches into the rectangle it
// covers (`rectangle` gives that, false for none): the paste can then be made before them,
// into a target that holds only its clear, and spare the clear those pixels. Null when there
// is no paste, or something before it draws there or is a callback that could.
const ImDrawCmd* PasteThatCanOpen(const ImDrawData& data, float width, float height,
                                  const std::function<bool(const UiPaste&, VkRect2D&)>& rectangle) {
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
            if (cmd.UserCallback != UiPasteHere) continue;
            VkRect2D rect{};
            if (!cmd.UserCallbackData || !rectangle(*static_cast<const UiPaste*>(cmd.UserCallbackData), rect)) {
                // The first paste settles the answer: if it has no usable rectangle, later ones
                // are not tried.
                return nullptr;
            }
            const int32_t x1 = rect.offset.x + int32_t(rect.extent.width);
            const int32_t y1 = rect.offset.y + int32_t(rect.extent.height);
            // Looks again at the commands from the start of the data up to the paste itself, which
            // is recognised by its address.
            for (int m = 0; m <= n; ++m) {
                for (const ImDrawCmd& before : data.CmdLists[m]->CmdBuffer) {
                    if (&before == &cmd) return &cmd;
                    const ImDrawCallback call = before.UserCallback;
                    // These two callbacks change state and draw nothing, so they cannot touch the
                    // rectangle.
                    if (call == UiBlend || call == ImDrawCallback_ResetRenderState) continue;
                    if (call != nullptr) return nullptr;
                    UiDraw s;
                    // The edges are half open, so rectangles that merely touch do not overlap: a
                    // paste over x 100 to 300 and a draw starting at x 300 give 300 < 300, false.
                    // The test uses the scissor and not the triangles, so it may refuse a paste
                    // that would have fitted.
                    const bool reaches = UiScissor(data, before, width, height, s) && s.x0 < x1 &&
                                         rect.offset.x < s.x1 && s.y0 < y1 && rect.offset.y < s.y1;
                    if (reaches) return nullptr;
                }
            }
        }
    }
    return nullptr;
}

VkPipelineColorBlendAttachmentState UiBlendState(int which) {
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                           VK_COLOR_COMPONENT_A_BIT;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
    switch (which) {
        case kAdditive:
            // Adds the source, scaled by its alpha, to the target: 0.5 at alpha 0.5 over 0.4 gives
            // 0.25 + 0.4 = 0.65.
            blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
            blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE;
            blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
            blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
            break;
        case kMultiply:
            // Multiplies source and target: 0.5 at alpha 1 over 0.8 gives 0.4. The alpha factors
            // cancel out and keep the target's alpha: source 0.6 over 0.8 gives 0.48 + 0.32 = 0.8.
            blend.srcColorBlendFactor = VK_BLEND_FACTOR_DST_COLOR;
            blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
            blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_DST_ALPHA;
            blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
            break;
        default:
            // Colour is ordinary blending with straight alpha. Alpha accumulates coverage, so 0.5
            // over 0.5 gives 0.5 + 0.25 = 0.75.
            blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
            blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
            blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
            blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
            break;
    }
    return blend;
}

}  // namespace

// Creates the parts in order of dependence, with `ok` stopping later creations after a failure. A
// second call on a started renderer returns true without making anything.
bool DeviceVk::InitUi() {
    if (uiStarted_) return true;
    if (!running_) return false;
    ui_ = std::make_unique<UiState>();
    UiState& ui = *ui_;
    VkSamplerCreateInfo sampler{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sampler.magFilter = sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    // Keeps sampling on the first mip level.
    sampler.maxLod = 0;
    bool ok = vkCreateSampler(device_, &sampler, nullptr, &ui.sampler) == VK_SUCCESS;

    // The sampler is built into the layout as an immutable one, so the set allocated below needs
    // no descriptor write before it is bound.
    VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, &ui.sampler};
    VkDescriptorSetLayoutCreateInfo layout{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    layout.bindingCount = 1;
    layout.pBindings = &binding;
    ok = ok && vkCreateDescriptorSetLayout(device_, &layout, nullptr, &ui.samplerLayout) == VK_SUCCESS;

    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_SAMPLER, 1};
    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pool.maxSets = 1;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    ok = ok && vkCreateDescriptorPool(device_, &pool, nullptr, &ui.samplerPool) == VK_SUCCESS;
    if (ok) {
        VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        allocate.descriptorPool = ui.samplerPool;
        allocate.descriptorSetCount = 1;
        allocate.pSetLayouts = &ui.samplerLayout;
        ok = vkAllocateDescriptorSets(device_, &allocate, &ui.samplerSet) == VK_SUCCESS;
    }

    // The order gives the set numbers: 0 is the texture, bound for each draw, and 1 is the shared
    // sampler, bound once per set-up.
    const VkDescriptorSetLayout sets[2] = {uiLayout_, ui.samplerLayout};
    // Four floats for the vertex stage: a scale in x and y, then an offset in x and y, filled in
    // by RenderUi.
    VkPushConstantRange push{VK_SHADER_STAGE_VERTEX_BIT, 0, 4 * sizeof(float)};
    VkPipelineLayoutCreateInfo pipelineLayout{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    pipelineLayout.setLayoutCount = 2;
    pipelineLayout.pSetLayouts = sets;
    pipelineLayout.pushConstantRangeCount = 1;
    pipelineLayout.pPushConstantRanges = &push;
    ok = ok && vkCreatePipelineLayout(device_, &pipelineLayout, nullptr, &ui.layout) == VK_SUCCESS;

    auto module = [&](const char* name, VkShaderModule& out) {
        const ShaderCode code = EmbeddedShader(name);
        VkShaderModuleCreateInfo create{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
        create.codeSize = code.bytes;
        create.pCode = code.words;
        // A shader name that yields no code counts as a failure like any other.
        return code.words && vkCreateShaderModule(device_, &create, nullptr, &out) == VK_SUCCESS;
    };
    ok = ok && module("ui.vert", ui.vertex) && module("ui.frag", ui.fragment);
    uiStarted_ = ok;
    if (!ok) {
        VulkanLog("the interface renderer couldn't start");
        // uiStarted_ is already false here, so the shutdown skips submitting and just destroys
        // whatever was made.
        ShutdownUi();
    }
    return ok;
}

// Destroys the renderer's objects once the device has finished with them. The null checks let it
// also clear up after an InitUi that stopped halfway.
void DeviceVk::ShutdownUi() {
    if (!ui_) return;
    if (uiStarted_ && running_) {
        // Commands recorded earlier may still use these pipelines, so they are sent and waited for
        // before anything is destroyed.
        WaitForSubmit(Submit(VK_NULL_HANDLE));
        if (!lost_) {
            // Recording resumes because the submit ended the command buffer; a lost device gets no
            // new one.
            BeginCommands(false);
            RunReleases(false);
        }
    }
    SettleAfterLoss();
    UiState& ui = *ui_;
    for (auto& [kind, pipelines] : ui.pipelines) {
        for (VkPipeline pipeline : pipelines) {
            if (pipeline) vkDestroyPipeline(device_, pipeline, nullptr);
        }
    }
    if (ui.vertex) vkDestroyShaderModule(device_, ui.vertex, nullptr);
    if (ui.fragment) vkDestroyShaderModule(device_, ui.fragment, nullptr);
    if (ui.layout) vkDestroyPipelineLayout(device_, ui.layout, nullptr);
    if (ui.samplerPool) vkDestroyDescriptorPool(device_, ui.samplerPool, nullptr);
    if (ui.samplerLayout) vkDestroyDescriptorSetLayout(device_, ui.samplerLayout, nullptr);
    if (ui.sampler) vkDestroySampler(device_, ui.sampler, nullptr);
    ui_.reset();
    uiStarted_ = false;
}

// Needs an open rendering scope, since OpenRendering sets the formats and sample count that form
// the key. The sets are kept until ShutdownUi, so switching between known kinds of target creates
// nothing.
const std::array<VkPipeline, 3>* DeviceVk::UiPipelines() {
    UiState& ui = *ui_;
    const UiState::TargetKind kind{colourFormat_, depthFormat_, targetSamples_};
    if (auto found = ui.pipelines.find(kind); found != ui.pipelines.end()) return &found->second;
    std::array<VkPipeline, 3> made{};
    PipelineParts parts;
    parts.stages = {ShaderStage(VK_SHADER_STAGE_VERTEX_BIT, ui.vertex),
                    ShaderStage(VK_SHADER_STAGE_FRAGMENT_BIT, ui.fragment)};
    parts.bindings = {{0, sizeof(ImDrawVert), VK_VERTEX_INPUT_RATE_VERTEX}};
    parts.attributes = {{0, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<uint32_t>(offsetof(ImDrawVert, pos))},
                        {1, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<uint32_t>(offsetof(ImDrawVert, uv))},
                        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, static_cast<uint32_t>(offsetof(ImDrawVert, col))}};
    parts.raster.polygonMode = VK_POLYGON_MODE_FILL;
    parts.raster.cullMode = VK_CULL_MODE_NONE;
    parts.raster.lineWidth = 1.0f;
    parts.colourFormat = colourFormat_;
    parts.depthFormat = depthFormat_;
    parts.samples = targetSamples_;
    parts.layout = ui.layout;
    for (int which = 0; which < 3; ++which) {
        const VkPipelineColorBlendAttachmentState attachment = UiBlendState(which);
        // The attachment lives for this turn of the loop, which is long enough because the
        // pipeline is made before it ends.
        parts.blend = &attachment;
        if (VkResult r = MakeGraphicsPipeline(device_, parts, made[which]); r != VK_SUCCESS) {
            VulkanLog("a pipeline couldn't be made: %s", VulkanResultName(r));
        }
    }
    // The set is stored even if one failed, so a failed pipeline is not tried again for this kind
    // of target. Users must check for null.
    return &(ui.pipelines[kind] = made);
}

void DeviceVk::RenderUi(ImDrawData* data) {
    if (!data || !uiStarted_ || !running_) return;
    // Size in target pixels: 1280 units at a framebuffer scale of 1.5 are 1920 pixels.
    const float width = data->DisplaySize.x * data->FramebufferScale.x;
    const float height = data->DisplaySize.y * data->FramebufferScale.y;
    const bool drawn = colourTarget_ && width > 0 && height > 0 && data->TotalVtxCount > 0;
    // A paste that nothing drawn before it reaches into goes first: the target's clear then
    // leaves its pixels alone instead of being overwritten by it.
    const ImDrawCmd* pasted =
        drawn ? PasteThatCanOpen(*data, width, height,
                                 [this](const UiPaste& paste, VkRect2D& rect) { return PasteRectangle(paste, rect); })
              : nullptr;
    if (pasted) PasteUi(*static_cast<const UiPaste*>(pasted->UserCallbackData));
    // The scope is closed so that RestoreLayouts can record barriers that return pictures drawn
    // earlier to their resting layouts before the interface samples them. The current targets are
    // left alone.
    FinishRendering();
    RestoreLayouts(false);
    // This comes before the check of `drawn`, so a pending clear is made even when the interface
    // is empty.
    if (!colourTarget_ || !OpenRendering()) return;
    if (!drawn) return;

    const std::array<VkPipeline, 3>* pipelines = UiPipelines();
    // The normal pipeline is indispensable; a missing additive or multiply one is skipped by
    // UiBlend.
    if (!(*pipelines)[kNormal]) return;
    const uint64_t vertexBytes = static_cast<uint64_t>(data->TotalVtxCount) * sizeof(ImDrawVert);
    const uint64_t indexBytes = static_cast<uint64_t>(data->TotalIdxCount) * sizeof(ImDrawIdx);
    VkBuffer vertexBuffer = VK_NULL_HANDLE;
    VkBuffer indexBuffer = VK_NULL_HANDLE;
    uint64_t vertexOffset = 0;
    uint64_t indexOffset = 0;
    uint8_t* vertices = AllocFrameMemory(vertexBytes, 16, 0, vertexBuffer, vertexOffset);
    // At least 4 bytes are requested, so draw data without indices does not ask for an empty block
    // and null can be treated as a failure.
    uint8_t* indices = vertices ? AllocFrameMemory(std::max<uint64_t>(indexBytes, 4), 16, 0, indexBuffer, indexOffset)
                                : nullptr;
    if (!indices) return;
    PackUiGeometry(*data, vertices, indices);

    UiState& ui = *ui_;
    // Binds everything that the draws share. It runs before the walk, is handed to WalkUiCommands,
    // and runs again after each paste callback.
    const std::function<void()> setUp = [&] {
        vkCmdBindPipeline(recording_, VK_PIPELINE_BIND_POINT_GRAPHICS, (*pipelines)[kNormal]);
        vkCmdBindDescriptorSets(recording_, VK_PIPELINE_BIND_POINT_GRAPHICS, ui.layout, 1, 1, &ui.samplerSet, 0,
                                nullptr);
        const VkDeviceSize offset = vertexOffset;
        vkCmdBindVertexBuffers(recording_, 0, 1, &vertexBuffer, &offset);
        vkCmdBindIndexBuffer(recording_, indexBuffer, indexOffset,
                             sizeof(ImDrawIdx) == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
        const VkViewport viewport{0, 0, width, height, 0, 1};
        vkCmdSetViewport(recording_, 0, 1, &viewport);
        // Maps display units to clip space by scale and offset. With a width of 1920 and a
        // position of 0, x = 960 gives 960 * 2 / 1920 - 1 = 0, the middle. Y is not flipped,
        // because Vulkan's clip space has -1 at the top.
        const float placement[4] = {2.0f / data->DisplaySize.x, 2.0f / data->DisplaySize.y,
                                    -1.0f - data->DisplayPos.x * 2.0f / data->DisplaySize.x,
                                    -1.0f - data->DisplayPos.y * 2.0f / data->DisplaySize.y};
        vkCmdPushConstants(recording_, ui.layout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(placement), placement);
    };
    setUp();

    UiDrawing drawing{recording_, pipelines, this, &setUp, pasted};
    currentUiDrawing = &drawing;
    WalkUiCommands(*data, width, height, setUp, [&](const UiDraw& d) {
        const VkRect2D scissor{{d.x0, d.y0}, {static_cast<uint32_t>(d.x1 - d.x0), static_cast<uint32_t>(d.y1 - d.y0)}};
        vkCmdSetScissor(recording_, 0, 1, &scissor);
        // The texture value of a draw is itself the descriptor set, so binding it needs no lookup.
        auto set = reinterpret_cast<VkDescriptorSet>(d.texture);
        vkCmdBindDescriptorSets(recording_, VK_PIPELINE_BIND_POINT_GRAPHICS, ui.layout, 0, 1, &set, 0, nullptr);
        vkCmdDrawIndexed(recording_, d.indexCount, 1, d.firstIndex, d.baseVertex, 0);
    });
    // `drawing` is about to go out of scope, so the pointer must not outlive it.
    currentUiDrawing = nullptr;
    // The interface replaced the pipeline, buffers, sets and viewport in this command buffer.
    // Without these marks the device's next draw would trust bindings that are gone.
    viewportDirty_ = descriptorsDirty_ = vertexBuffersDirty_ = indexBufferDirty_ = pipelineDirty_ = true;
    boundPipeline_ = VK_NULL_HANDLE;
    setBound_ = false;  // the interface bound its own sets with its own layout
}

void DeviceVk::UpdateUiTexture(UiTextureData& texture) {
    if (uiStarted_) ApplyUiTextureRequest(*this, texture);
}

ImDrawCallback DeviceVk::UiBlendCallback() {
    return UiBlend;
}

ImDrawCallback DeviceVk::UiPasteCallback() {
    // Off-screen targets can always be written by copies; the window's pictures only when
    // the window system allows it.
    return swapchain_ == VK_NULL_HANDLE || swapTransferDst_ ? UiPasteHere : nullptr;
}

}  // namespace vesk::gpu
