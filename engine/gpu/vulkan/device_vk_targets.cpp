// Targets, layouts and clears of the Vulkan device: the dynamic-rendering scope, image
// layout tracking, clears, the GPU timer and reading texels back.
#include <algorithm>
#include <cstring>

#include "engine/foundation/large_pages.h"
#include "engine/gpu/vulkan/device_vk.h"
#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {
namespace {

// Records target changes, clears and copies into the open command buffer while keeping each
// texture's currentLayout in step with the barriers recorded for it. A clear of a bound target
// outside a rendering scope is noted as pending; OpenRendering carries it out, and FinishRendering
// opens a scope for that purpose alone if no drawing did. Barriers, copies and target changes call
// FinishRendering first, because they must stand outside the scope. Transition lists textures that
// leave their resting layout, and RestoreLayouts takes them back. ReadPixels breaks into this
// flow: it submits what is recorded, waits, and starts recording again.
TextureVkRef AsVk(const TextureRef& texture) {
    return std::dynamic_pointer_cast<TextureVk>(texture);
}

// Counts other than 2, 4 and 8 become 1, so 0, 3 and 16 all mean a target without multisampling.
int SampleCount(int32_t samples) {
    return samples == 2 || samples == 4 || samples == 8 ? samples : 1;
}

// The width is widened before multiplying: 65536 by 65536 is 2^32, which would wrap to 0 in 32
// bits. An empty extent gives 0, which OpenRendering reads as "no rectangle is spared".
uint64_t Area(const VkExtent2D& extent) {
    return uint64_t(extent.width) * extent.height;
}

// The parts of a width by height target outside `hole` (which lies inside it): the bands
// above and below it across the whole width, and those left and right of it. Returns how
// many of `out` it filled; empty parts are left out.
uint32_t RectanglesAround(const VkRect2D& hole, uint32_t width, uint32_t height, VkClearRect (&out)[4]) {
    // The hole must have offsets of at least 0 and end within the target, because the unsigned
    // subtractions below would otherwise wrap to huge extents.
    const uint32_t x0 = uint32_t(hole.offset.x), y0 = uint32_t(hole.offset.y);
    const uint32_t x1 = x0 + hole.extent.width, y1 = y0 + hole.extent.height;
    // For a 30 by 40 hole at (10, 20) in a 100 by 100 target, x1 is 40 and y1 is 60. The parts are
    // 100x20 above, 100x40 below, 10x40 left and 60x40 right: 8800 pixels, which is 10000 less the
    // hole's 1200. The side bands span just the hole's rows, so no pixel is cleared twice.
    const VkRect2D parts[4] = {{{0, 0}, {width, y0}},
                               {{0, int32_t(y1)}, {width, height - y1}},
                               {{0, int32_t(y0)}, {x0, y1 - y0}},
                               {{int32_t(x1), int32_t(y0)}, {width - x1, y1 - y0}}};
    uint32_t n = 0;
    for (const VkRect2D& part : parts) {
        // Vulkan does not accept a clear rectangle of zero width or height, so a hole touching an
        // edge yields fewer parts, and one covering the whole target yields none.
        if (part.extent.width > 0 && part.extent.height > 0) out[n++] = VkClearRect{part, 0, 1};
    }
    return n;
}

}  // namespace

// Gives the first memory type that the resource accepts and that has every wanted property, or -1.
// With typeBits 0b1010, types 1 and 3 are candidates; if type 1 lacks a wanted flag, 3 is
// returned.
int DeviceVk::FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags wanted) const {
    for (uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
        if ((typeBits & (1u << i)) && (memory_.memoryTypes[i].propertyFlags & wanted) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// On success the caller owns the memory and has to free it; false means nothing was allocated. The
// memory is handed over unmapped.
bool DeviceVk::AllocateMemory(const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted,
                              VkDeviceMemory& memory) {
    const int type = FindMemoryType(needs.memoryTypeBits, wanted);
    if (type < 0) return false;
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.allocationSize = needs.size;
    allocate.memoryTypeIndex = static_cast<uint32_t>(type);
    if (vkAllocateMemory(device_, &allocate, nullptr, &memory) != VK_SUCCESS) return false;
    // On a software device every memory is the process's own and nothing has written to it
    // yet: large pages spare it most of the page faults its first drawing or copy would cost.
    void* mapped = nullptr;
    // The threshold is 2 << 20 bytes, 2 MiB. This step is optional: a mapping that fails skips it
    // and the allocation still succeeds.
    if (info_.software && needs.size >= (VkDeviceSize(2) << 20) &&
        (memory_.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0 &&
        vkMapMemory(device_, memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS) {
        AskForLargePages(mapped, needs.size);
        // Vulkan allows one mapping of a memory object at a time, so this one must end before
        // CreateMappedBuffer makes its own.
        vkUnmapMemory(device_, memory);
    }
    return true;
}

// Makes a buffer that stays mapped, in coherent memory, so neither side needs explicit flushes or
// invalidation. The caller owns both the buffer and its memory. When a later step fails, what was
// already made is destroyed and its handle is nulled.
bool DeviceVk::CreateMappedBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                                  VkDeviceMemory& memory, void*& mapped) {
    VkBufferCreateInfo create{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    create.size = size;
    create.usage = usage;
    create.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(device_, &create, nullptr, &buffer) != VK_SUCCESS) return false;
    VkMemoryRequirements needs{};
    vkGetBufferMemoryRequirements(device_, buffer, &needs);
    if (!AllocateMemory(needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, memory)) {
        vkDestroyBuffer(device_, buffer, nullptr);
        buffer = VK_NULL_HANDLE;
        return false;
    }
    // A buffer whose memory cannot be bound or mapped is of no use: both are given back.
    if (vkBindBufferMemory(device_, buffer, memory, 0) != VK_SUCCESS ||
        vkMapMemory(device_, memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) {
        vkDestroyBuffer(device_, buffer, nullptr);
        vkFreeMemory(device_, memory, nullptr);
        buffer = VK_NULL_HANDLE;
        memory = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Records a full barrier over all mip levels and layers, which is what lets a texture describe its
// whole image with one currentLayout. It does not update that field; callers do so when the layout
// changes.
void DeviceVk::Barrier(VkCommandBuffer commands, VkImage image, bool depth, VkImageLayout from, VkImageLayout to) {
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    // Earlier writes are the accesses that must be made available; earlier reads need just the
    // execution order that the ALL_COMMANDS stages already give.
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {static_cast<VkImageAspectFlags>(depth ? VK_IMAGE_ASPECT_DEPTH_BIT
                                                                       : VK_IMAGE_ASPECT_COLOR_BIT),
                                0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
}

// A null texture or one already in the wanted layout is ignored, so OpenRendering can pass an
// absent target without checking. The rendering scope must be closed when a barrier is needed.
void DeviceVk::Transition(const TextureVkRef& texture, VkImageLayout layout) {
    if (!texture || texture->currentLayout == layout) return;
    Barrier(recording_, texture->image, texture->isDepth, texture->currentLayout, layout);
    texture->currentLayout = layout;
    // The touched flag keeps a texture from entering the list twice, however many layouts it
    // passes through before RestoreLayouts clears it.
    if (!texture->touched && layout != texture->restingLayout) {
        texture->touched = true;
        awayFromRest_.push_back(texture);
    }
}

void DeviceVk::TransferTarget(const TextureVkRef& texture) {
    // Two transfer writes in a row need a barrier between them even though the layout stays.
    if (texture && texture->currentLayout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL) {
        Barrier(recording_, texture->image, texture->isDepth, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        return;
    }
    Transition(texture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
}

// Takes listed textures back to their resting layouts. With `all` false the bound targets are left
// as they are, since the next OpenRendering would have to move them back again. Window images stay
// listed in either case. Call it outside a rendering scope.
void DeviceVk::RestoreLayouts(bool all) {
    std::vector<TextureVkRef> kept;
    for (TextureVkRef& texture : awayFromRest_) {
        const bool target = texture == colourTarget_ || texture == depthTarget_;
        if (texture->swapImage || (!all && target)) {
            kept.push_back(std::move(texture));
            continue;
        }
        // A listed texture may have returned to its resting layout through Transition already;
        // then it needs no barrier and just leaves the list.
        if (texture->currentLayout != texture->restingLayout) {
            Barrier(recording_, texture->image, texture->isDepth, texture->currentLayout, texture->restingLayout);
            texture->currentLayout = texture->restingLayout;
        }
        texture->touched = false;
    }
    awayFromRest_ = std::move(kept);
}

// Opens the rendering scope on the bound targets and performs their pending clears. It returns
// true at once when a scope is open, and false without a target or when the device is not running.
bool DeviceVk::OpenRendering() {
    if (rendering_) return true;
    if ((!colourTarget_ && !depthTarget_) || !running_) return false;
    // Both layout changes come before vkCmdBeginRendering, as image barriers like these may not be
    // recorded inside the scope.
    Transition(colourTarget_, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    Transition(depthTarget_, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);

    // The colour target decides the area and sample count when there is one; the depth target does
    // so in a depth-only pass.
    const TextureVk& sized = colourTarget_ ? *colourTarget_ : *depthTarget_;
    VkRenderingAttachmentInfo colour{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    info.renderArea = {{0, 0}, {static_cast<uint32_t>(sized.width), static_cast<uint32_t>(sized.height)}};
    info.layerCount = 1;
    // A clear that spares a pasted rectangle is made inside the rendering, around it.
    const bool clearAround = pendingColourClear_ && Area(clearSpared_.extent) > 0;
    if (colourTarget_) {
        colour.imageView = colourTarget_->view;
        colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // A clearing load would wipe the whole area, pasted pixels included, so a clear with a
        // spared rectangle loads the old contents and clears around the rectangle afterwards.
        colour.loadOp = pendingColourClear_ && !clearAround ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        std::memcpy(colour.clearValue.color.float32, clearColour_.data(), sizeof(float) * 4);
        info.colorAttachmentCount = 1;
        info.pColorAttachments = &colour;
    }
    if (depthTarget_) {
        depth.imageView = depthTarget_->view;
        depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        depth.loadOp = pendingDepthClear_ ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        depth.clearValue.depthStencil = {clearDepth_, 0};
        info.pDepthAttachment = &depth;
    }
    vkCmdBeginRendering(recording_, &info);
    if (colourTarget_ && pendingColourClear_) {
        if (clearAround) {
            VkClearAttachment clear{VK_IMAGE_ASPECT_COLOR_BIT, 0, {}};
            std::memcpy(clear.clearValue.color.float32, clearColour_.data(), sizeof(float) * 4);
            VkClearRect rects[4];
            const uint32_t n = RectanglesAround(clearSpared_, info.renderArea.extent.width,
                                                info.renderArea.extent.height, rects);
            if (n > 0) vkCmdClearAttachments(recording_, 1, &clear, n, rects);
            // Counts the pixels actually cleared: a 1920 by 1080 target sparing 400 by 300 adds
            // 2073600 - 120000 = 1953600.
            colourPixelsCleared_ += Area(info.renderArea.extent) - Area(clearSpared_.extent);
        } else {
            colourPixelsCleared_ += Area(info.renderArea.extent);
        }
    }
    // The clears are now recorded. Leaving them pending would wipe the drawing when the scope is
    // closed and opened again within the same pass.
    pendingColourClear_ = false;
    clearSpared_ = {};
    pendingDepthClear_ = false;
    rendering_ = true;
    // Pipelines must match the formats and sample count of the scope they draw in; UiPipelines
    // uses these three values as its key.
    colourFormat_ = colourTarget_ ? colourTarget_->vkFormat : VK_FORMAT_UNDEFINED;
    depthFormat_ = depthTarget_ ? depthTarget_->vkFormat : VK_FORMAT_UNDEFINED;
    targetSamples_ = SampleCount(sized.samples);
    viewportDirty_ = true;
    return true;
}

// Closes the scope if one is open. A clear still pending is carried out first by opening a scope,
// so clearing a target and drawing nothing still clears it.
void DeviceVk::FinishRendering() {
    if (!rendering_ && (pendingColourClear_ || pendingDepthClear_) && (colourTarget_ || depthTarget_)) {
        OpenRendering();
    }
    if (rendering_) {
        vkCmdEndRendering(recording_);
        rendering_ = false;
    }
}

void DeviceVk::SetRenderTarget(const TextureRef& colour, const TextureRef& depth) {
    // This must come before the targets change, so that pending clears reach the old targets and
    // not the new ones.
    FinishRendering();
    // Bound textures are dropped with the old targets, so they have to be set again after each
    // call.
    for (TextureVkRef& slot : slots_) slot.reset();
    descriptorsDirty_ = true;
    colourTarget_ = AsVk(colour);
    depthTarget_ = AsVk(depth);
    // FinishRendering has normally used these up, but it leaves them when the device is not
    // running; resetting them keeps an old clear from landing on the new targets.
    pendingColourClear_ = false;
    clearSpared_ = {};
    pendingDepthClear_ = false;
    pipelineDirty_ = true;
}

// Takes one of three ways: a clear command inside the open scope, a pending clear for a bound
// target with no scope open, or a transfer clear for any other colour texture. Depth textures and
// null are ignored.
void DeviceVk::ClearColor(const TextureRef& texture, const float colour[4]) {
    TextureVkRef target = AsVk(texture);
    if (!target || target->isDepth || !running_) return;
    if (target == colourTarget_) {
        std::copy(colour, colour + 4, clearColour_.begin());
        if (rendering_) {
            // Inside a scope the clear has to be an attachment clear, because vkCmdClearColorImage
            // is not allowed there. It overwrites what was drawn before it.
            VkClearAttachment clear{VK_IMAGE_ASPECT_COLOR_BIT, 0, {}};
            std::memcpy(clear.clearValue.color.float32, colour, sizeof(float) * 4);
            VkClearRect rect{{{0, 0}, {static_cast<uint32_t>(target->width), static_cast<uint32_t>(target->height)}},
                             0, 1};
            vkCmdClearAttachments(recording_, 1, &clear, 1, &rect);
            colourPixelsCleared_ += Area(rect.rect.extent);
        } else {
            pendingColourClear_ = true;
            // A new clear covers the whole target, so a rectangle spared from an earlier one no
            // longer counts.
            clearSpared_ = {};
        }
        return;
    }
    // A texture that is not the bound colour target is cleared as a transfer, which ends the
    // current scope; the next drawing reopens it with its contents loaded.
    FinishRendering();
    TransferTarget(target);
    VkClearColorValue value;
    std::memcpy(value.float32, colour, sizeof(float) * 4);
    VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(recording_, target->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
    colourPixelsCleared_ += uint64_t(target->width) * uint64_t(target->height);
}

// Chooses among the same three ways as ClearColor, for depth textures. A pending depth clear has
// no spared rectangle: it is always a clearing load of the whole area.
void DeviceVk::ClearDepth(const TextureRef& texture, float depth) {
    TextureVkRef target = AsVk(texture);
    if (!target || !target->isDepth || !running_) return;
    if (target == depthTarget_) {
        clearDepth_ = depth;
        if (rendering_) {
            VkClearAttachment clear{VK_IMAGE_ASPECT_DEPTH_BIT, 0, {}};
            clear.clearValue.depthStencil = {depth, 0};
            VkClearRect rect{{{0, 0}, {static_cast<uint32_t>(target->width), static_cast<uint32_t>(target->height)}},
                             0, 1};
            vkCmdClearAttachments(recording_, 1, &clear, 1, &rect);
        } else {
            pendingDepthClear_ = true;
        }
        return;
    }
    FinishRendering();
    TransferTarget(target);
    VkClearDepthStencilValue value{depth, 0};
    VkImageSubresourceRange range{VK_IMAGE_ASPECT_DEPTH_BIT, 0, 1, 0, 1};
    vkCmdClearDepthStencilImage(recording_, target->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
}

// Sizes below 1 become 1, as Vulkan requires a viewport width above zero. The size is just stored
// and marked for a later draw to apply.
void DeviceVk::SetViewport(int32_t width, int32_t height) {
    viewportWidth_ = std::max(width, 1);
    viewportHeight_ = std::max(height, 1);
    viewportDirty_ = true;
}

void DeviceVk::SetBlendFactor(float factor) {
    blendFactor_ = std::clamp(factor, 0.0f, 1.0f);
    // Outside a scope the factor is stored without recording a command.
    if (rendering_ && running_) {
        const float constants[4] = {blendFactor_, blendFactor_, blendFactor_, blendFactor_};
        vkCmdSetBlendConstants(recording_, constants);
    }
}

void DeviceVk::SetTexture(int32_t slot, const TextureRef& texture) {
    if (slot < 0 || slot >= kTextureSlots || !running_) return;
    TextureVkRef bound = AsVk(texture);
    // A texture that was not made for sampling empties the slot instead of being bound.
    if (bound && !bound->sampled) bound.reset();
    // The same texture is skipped only while it is still in the shader layout. One that was moved
    // meanwhile, for instance by ReadPixels, goes on to get its barrier.
    if (slots_[slot] == bound && (!bound || bound->currentLayout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)) return;
    if (bound && bound->currentLayout != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
        // The barrier cannot be recorded inside the scope, so binding a texture that is in another
        // layout splits the rendering in two.
        FinishRendering();
        Transition(bound, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
    slots_[slot] = std::move(bound);
    descriptorsDirty_ = true;
}

void DeviceVk::BeginGpuTimer() {
    if (!timestamps_ || rendering_ || !running_) return;
    // Each frame owns two neighbouring queries, start at 2 * frameIndex_ and end one after it:
    // frame 1 uses 2 and 3.
    vkCmdWriteTimestamp(recording_, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, timestamps_, 2 * frameIndex_);
    timerRunning_ = true;
}

void DeviceVk::EndGpuTimer() {
    if (!timerRunning_ || !running_) return;
    // Closing first puts the pending clears and the end of the scope inside the measured time.
    FinishRendering();
    timerRunning_ = false;
    vkCmdWriteTimestamp(recording_, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, timestamps_, 2 * frameIndex_ + 1);
    frames_[frameIndex_].timerWritten = true;
}

// Takes a frame's pair of timestamps into the running average. Clearing timerWritten first means
// each pair is tried once, even if it turns out unusable.
void DeviceVk::ReadGpuTimer(Frame& frame) {
    if (!frame.timerWritten || !timestamps_) return;
    frame.timerWritten = false;
    const int index = static_cast<int>(&frame - frames_.data());
    uint64_t stamps[2] = {};
    // Without the wait flag the query returns at once; results that are not ready, or stamps that
    // do not increase, leave the average as it was.
    if (vkGetQueryPoolResults(device_, timestamps_, 2 * index, 2, sizeof(stamps), stamps, sizeof(uint64_t),
                              VK_QUERY_RESULT_64_BIT) != VK_SUCCESS ||
        stamps[0] >= stamps[1]) {
        return;
    }
    // The period is in nanoseconds per tick, so 1500000 ticks at 1 ns are 1.5 ms. The first value
    // is taken whole, later ones move the average by a tenth of the difference: 10 ms followed by
    // 20 ms gives 11.
    const float ms = static_cast<float>(static_cast<double>(stamps[1] - stamps[0]) * timestampPeriod_ / 1e6);
    gpuMilliseconds_ = gpuMilliseconds_ <= 0 ? ms : gpuMilliseconds_ + (ms - gpuMilliseconds_) * 0.1f;
}

// Copies the top left width by height texels into `out`, stalling until the device has finished
// everything recorded so far. `out` is untouched when it returns false. Depth and multisampled
// textures are refused.
bool DeviceVk::ReadPixels(const TextureRef& texture, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    TextureVkRef source = AsVk(texture);
    if (!source || !source->image || width < 1 || height < 1 || width > source->width || height > source->height ||
        source->isDepth || source->samples > 1 || !running_) {
        return false;
    }
    // The read-back is four bytes a texel; a texture with other texels would not fit it.
    if (BytesPerPixel(source->format) != 4) {
        VulkanLog("ReadPixels refused: format %d has %d-byte texels, only 4-byte texels can be read",
                  static_cast<int>(source->format), BytesPerPixel(source->format));
        return false;
    }
    const VkDeviceSize bytes = static_cast<VkDeviceSize>(width) * static_cast<VkDeviceSize>(height) * 4;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    if (!CreateMappedBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, buffer, memory, mapped)) return false;

    FinishRendering();
    Transition(source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    // The row length and image height left at zero mean tightly packed rows, which is why the
    // buffer holds exactly width * height * 4 bytes.
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
    vkCmdCopyImageToBuffer(recording_, source->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &copy);
    const uint64_t n = Submit(VK_NULL_HANDLE);
    WaitForSubmit(n);
    const bool done = n != 0 && !lost_;
    // Submitting ended the current command buffer, so recording starts again here for the rest of
    // the frame.
    if (done) BeginCommands(false);
    if (!done) {
        // The buffer holds nothing to give. When the copy was sent, the chip that stopped
        // answering may still be writing into it, so it goes the way of every release.
        if (n == 0) {
            vkDestroyBuffer(device_, buffer, nullptr);
            vkFreeMemory(device_, memory, nullptr);
        } else {
            DeferRelease([this, buffer, memory] {
                vkDestroyBuffer(device_, buffer, nullptr);
                vkFreeMemory(device_, memory, nullptr);
            });
        }
        return false;
    }

    out.resize(static_cast<size_t>(bytes));
    std::memcpy(out.data(), mapped, out.size());
    // Swaps blue and red so the caller gets RGBA order: bytes 10, 20, 30, 255 become 30, 20, 10,
    // 255.
    if (source->format == Format::BGRA8 &&
        (windowFormat_ == VK_FORMAT_B8G8R8A8_UNORM || windowFormat_ == VK_FORMAT_B8G8R8A8_SRGB)) {
        for (size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    }
    vkDestroyBuffer(device_, buffer, nullptr);
    // Freeing mapped memory also ends its mapping, so no unmap is needed.
    vkFreeMemory(device_, memory, nullptr);
    return true;
}

// Works on bare handles and skips null ones, so it does not need the texture object itself. The
// device must have finished using them.
void DeviceVk::ReleaseTextureObjects(VkImage image, VkDeviceMemory memory, VkImageView view, VkDescriptorSet uiSet) {
    if (uiSet) {
        // Vulkan requires access to a descriptor pool to be serialised, hence the lock around the
        // free.
        std::lock_guard lock(uiSetMutex_);
        vkFreeDescriptorSets(device_, uiPool_, 1, &uiSet);
    }
    if (view) vkDestroyImageView(device_, view, nullptr);
    if (image) vkDestroyImage(device_, image, nullptr);
    if (memory) vkFreeMemory(device_, memory, nullptr);
}

// Destroys the objects at once instead of deferring, so the device must no longer be using them.
// The handles are nulled, which makes a second call harmless.
void DeviceVk::FreeTextureNow(TextureVk& texture) {
    if (texture.view) vkDestroyImageView(device_, texture.view, nullptr);
    if (texture.image) vkDestroyImage(device_, texture.image, nullptr);
    if (texture.memory) vkFreeMemory(device_, texture.memory, nullptr);
    texture.view = VK_NULL_HANDLE;
    texture.image = VK_NULL_HANDLE;
    texture.memory = VK_NULL_HANDLE;
    texture.uiSet = VK_NULL_HANDLE;
    texture.uiTexture = nullptr;
}

}  // namespace vesk::gpu
