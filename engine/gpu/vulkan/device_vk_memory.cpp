// Memory, buffers and textures of the Vulkan device: buffer chunks for static buffers,
// staging and the upload command buffer for initial data, the frames' ring arenas for
// per-frame data, the default textures, and texture creation and updates.
#include <algorithm>
#include <cstring>

#include "engine/gpu/vulkan/device_vk.h"
#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {
namespace {

// Caps the target lines that CreateTexture logs. renderTargetsLogged_ counts them, and past the
// cap targets are still created, just without a line.
constexpr int kLoggedTargets = 40;

// BGRA8 is the one case that depends on the device: once the window's format is known the texture
// takes it, so both share one native format. A value outside the switch ends up as plain RGBA8.
VkFormat NativeFormat(Format format, VkFormat windowFormat) {
    switch (format) {
        case Format::RGBA8: return VK_FORMAT_R8G8B8A8_UNORM;
        case Format::RGBA8Srgb: return VK_FORMAT_R8G8B8A8_SRGB;
        case Format::BGRA8: return windowFormat != VK_FORMAT_UNDEFINED ? windowFormat : VK_FORMAT_B8G8R8A8_UNORM;
        case Format::Depth32F: return VK_FORMAT_D32_SFLOAT;
        case Format::R8UInt: return VK_FORMAT_R8_UINT;
        case Format::R16UInt: return VK_FORMAT_R16_UINT;
        case Format::R16SInt: return VK_FORMAT_R16_SINT;
        case Format::R32UInt: return VK_FORMAT_R32_UINT;
        case Format::RG32UInt: return VK_FORMAT_R32G32_UINT;
        case Format::RGBA32SInt: return VK_FORMAT_R32G32B32A32_SINT;
        case Format::RGBA32Float: return VK_FORMAT_R32G32B32A32_SFLOAT;
    }
    return VK_FORMAT_R8G8B8A8_UNORM;
}

// The order of the tests is the rule: sampled wins over the rest. A depth target that is also
// sampled therefore rests in the shader layout and must be moved to an attachment layout before it
// is drawn to.
VkImageLayout RestingLayout(const TextureVk& t) {
    if (t.sampled) return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    if (t.isDepth) return VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    if (t.renderTarget) return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    return VK_IMAGE_LAYOUT_GENERAL;
}

// Any count other than 2, 4 or 8 becomes a single sample.
VkSampleCountFlagBits SampleBits(int32_t samples) {
    switch (samples) {
        case 2: return VK_SAMPLE_COUNT_2_BIT;
        case 4: return VK_SAMPLE_COUNT_4_BIT;
        case 8: return VK_SAMPLE_COUNT_8_BIT;
        default: return VK_SAMPLE_COUNT_1_BIT;
    }
}

}  // namespace

// A negative chunk means the buffer holds no chunk range, so there is nothing to return. Otherwise
// the range is handed to DeferRelease instead of being freed here, since recorded commands may
// still use the bytes.
BufferVk::~BufferVk() {
    if (!link || chunk < 0) return;
    {
        // The device pointer is read and used under the link's mutex, so a buffer that outlives
        // its device finds null here and skips the release.
        std::lock_guard lock(link->mutex);
        if (DeviceVk* device = link->device) {
            const int32_t c = chunk;
            const uint64_t start = offset;
            const uint64_t length = allocatedSize;
            // The lambda captures copies of the three values, not this, because the buffer is gone
            // by the time a deferred release runs.
            device->DeferRelease([device, c, start, length] { device->ReleaseBufferRange(c, start, length); });
        }
    }
    // Dropped only after the lock's block has ended: the mutex lives in the link, and the last
    // reference must not destroy it while it is held.
    link.reset();
}

// The memory stays mapped for as long as the buffer lives, so the allocators below only hand out
// pointers into it. used is the offset of the first free byte and starts at zero.
bool DeviceVk::CreateMapped(uint64_t size, VkBufferUsageFlags usage, Mapped& out) {
    void* mapped = nullptr;
    if (!CreateMappedBuffer(size, usage, out.buffer, out.memory, mapped)) return false;
    out.mapped = static_cast<uint8_t*>(mapped);
    out.size = size;
    out.used = 0;
    return true;
}

// Freeing the memory also ends its mapping. The struct is cleared at the end, so a second call on
// it does nothing. The GPU must be done with the buffer before this is called.
void DeviceVk::DestroyMapped(Mapped& memory) {
    if (memory.buffer) vkDestroyBuffer(device_, memory.buffer, nullptr);
    if (memory.memory) vkFreeMemory(device_, memory.memory, nullptr);
    memory = Mapped{};
}

// Destroying the pool frees its command buffer too, so the struct is cleared as a whole to leave
// no stale handle in commands.
void DeviceVk::DestroyUploadPool(UploadPool& pool) {
    if (pool.pool) vkDestroyCommandPool(device_, pool.pool, nullptr);
    pool = UploadPool{};
}

// Finds room first-fit over the existing chunks. If the first pass finds none, it adds one chunk
// and searches a second time. It changes chunks_ without locking, so the caller must hold
// uploadMutex_, as CreateBuffer does.
bool DeviceVk::AllocChunkRange(uint64_t size, BufferVk& buffer) {
    // Ranges are kept in multiples of 16: a request for 100 bytes takes 112. The rounded length
    // goes into allocatedSize, since that is what must be freed later.
    const uint64_t bytes = RoundUp(size, 16);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < chunks_.size(); ++i) {
            if (std::optional<uint64_t> start = chunks_[i].free.Allocate(bytes)) {
                buffer.nativeBuffer = chunks_[i].buffer;
                buffer.offset = *start;
                // The buffer remembers its chunk by index, so chunks_ must not be reordered or
                // have entries removed while buffers are alive.
                buffer.chunk = static_cast<int32_t>(i);
                buffer.allocatedSize = bytes;
                return true;
            }
        }
        // The second pass has already searched the new chunk, so stopping here keeps a request
        // that still does not fit from adding chunks forever.
        if (pass == 1) break;
        Chunk chunk;
        chunk.size = ChunkSizeFor(bytes);
        VkBufferCreateInfo create{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        create.size = chunk.size;
        // One chunk serves vertex and index buffers alike, hence both usages. The transfer bit is
        // needed because CreateBuffer fills the range with a recorded copy.
        create.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                       VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
        create.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        if (vkCreateBuffer(device_, &create, nullptr, &chunk.buffer) != VK_SUCCESS) return false;
        VkMemoryRequirements needs{};
        vkGetBufferMemoryRequirements(device_, chunk.buffer, &needs);
        // Device-local memory need not be visible to the host, which is why the contents travel
        // through staging. If allocating or binding fails, the chunk is undone here and never
        // enters chunks_.
        if (!AllocateMemory(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, chunk.memory) ||
            vkBindBufferMemory(device_, chunk.buffer, chunk.memory, 0) != VK_SUCCESS) {
            vkDestroyBuffer(device_, chunk.buffer, nullptr);
            if (chunk.memory) vkFreeMemory(device_, chunk.memory, nullptr);
            return false;
        }
        chunk.free = RangeList(chunk.size);
        chunks_.push_back(std::move(chunk));
    }
    return false;
}

// Takes uploadMutex_ itself because the free lists are shared with AllocChunkRange, so it must not
// be called with that mutex held. The length has to be the rounded one from the allocation.
void DeviceVk::ReleaseBufferRange(int32_t chunk, uint64_t offset, uint64_t length) {
    std::lock_guard lock(uploadMutex_);
    if (chunk >= 0 && static_cast<size_t>(chunk) < chunks_.size()) chunks_[chunk].free.Free(offset, length);
}

// Only the newest staging buffer is tried, and space is never given back here, because recorded
// copies still read from it. With 100 bytes used, a request for 50 starts at 112 and leaves used
// at 162. The caller must hold uploadMutex_.
uint8_t* DeviceVk::AllocStaging(uint64_t size, VkBuffer& buffer, uint64_t& offset) {
    if (!staging_.empty()) {
        StagingBuffer& last = staging_.back();
        const uint64_t start = RoundUp(last.used, 16);
        if (start + size <= last.size) {
            last.used = start + size;
            buffer = last.buffer;
            offset = start;
            return last.mapped + start;
        }
    }
    StagingBuffer fresh;
    if (!CreateMapped(StagingSizeFor(size), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, fresh)) return nullptr;
    // The first request starts at offset 0, so used is simply its size. It is set before push_back
    // because staging_ stores a copy of the struct.
    fresh.used = size;
    staging_.push_back(fresh);
    buffer = fresh.buffer;
    offset = 0;
    return fresh.mapped;
}

// Hands out a slice of the current frame's arenas. room asks that this many bytes from the offset
// lie inside the arena, yet only size is consumed. With used 100, alignment 16, size 64 and room
// 256, the slice starts at 112, the arena must reach 368, and used becomes 176. No lock is taken,
// so calls must not overlap.
uint8_t* DeviceVk::AllocFrameMemory(uint64_t size, uint64_t alignment, uint64_t room, VkBuffer& buffer,
                                    uint64_t& offset) {
    Frame& frame = frames_[frameIndex_];
    const uint64_t needed = std::max(size, room);
    for (;;) {
        // The cursor only moves forward here: an arena too full for one request is passed over for
        // later ones as well, even if they are smaller.
        for (; frame.arenaCursor < frame.arenas.size(); ++frame.arenaCursor) {
            Arena& arena = frame.arenas[frame.arenaCursor];
            const uint64_t start = RoundUp(arena.used, alignment);
            if (arena.size >= start + needed) {
                arena.used = start + size;
                buffer = arena.buffer;
                offset = start;
                return arena.mapped + start;
            }
        }
        Arena arena;
        // The same arenas feed texture copies, uniforms, indices and vertices, so each carries all
        // four usages.
        const VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
                                         VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
        if (!CreateMapped(ArenaSizeFor(size, room), usage, arena)) return nullptr;
        // The cursor already equals the index of this new arena, so the next turn of the outer
        // loop tries it first.
        frame.arenas.push_back(arena);
    }
}

// Returns the open upload command buffer, or opens one, so that successive uploads are recorded
// into the same buffer. It changes shared state without locking: callers hold uploadMutex_ from
// this call until they finish recording.
VkCommandBuffer DeviceVk::UploadCommands() {
    if (uploadOpen_) return upload_.commands;
    if (!upload_.pool) {
        const uint64_t done = CompletedSubmit();
        auto reusable = std::find_if(reusePools_.begin(), reusePools_.end(),
                                     [&](const UploadPool& p) { return p.submit <= done; });
        if (reusable != reusePools_.end()) {
            upload_ = *reusable;
            reusePools_.erase(reusable);
            // Resetting the pool puts its command buffer back into the initial state, which
            // beginning it again requires.
            vkResetCommandPool(device_, upload_.pool, 0);
        } else {
            VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
            pool.queueFamilyIndex = queueFamily_;
            if (vkCreateCommandPool(device_, &pool, nullptr, &upload_.pool) != VK_SUCCESS) {
                upload_ = UploadPool{};
                return VK_NULL_HANDLE;
            }
            VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
            allocate.commandPool = upload_.pool;
            allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
            allocate.commandBufferCount = 1;
            if (vkAllocateCommandBuffers(device_, &allocate, &upload_.commands) != VK_SUCCESS) {
                // This also clears upload_, so the next call starts over instead of finding a pool
                // without a command buffer.
                DestroyUploadPool(upload_);
                return VK_NULL_HANDLE;
            }
        }
    }
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(upload_.commands, &begin);
    uploadOpen_ = true;
    return upload_.commands;
}

// A static buffer gets a chunk range and a recorded copy of its data. A dynamic one gets no memory
// here, and data is not read for it; MapBuffer supplies its memory later.
BufferRef DeviceVk::CreateBuffer(BufferKind, uint64_t size, const void* data, bool dynamic) {
    if (size == 0 || (!dynamic && !data) || !device_) return nullptr;
    auto buffer = std::make_shared<BufferVk>();
    buffer->link = link_;
    buffer->size = size;
    buffer->dynamic = dynamic;
    if (dynamic) return buffer;

    // Locked after the buffer is declared, so on a failed return the mutex is released before the
    // buffer's destructor runs and passes its range to DeferRelease.
    std::lock_guard lock(uploadMutex_);
    VkBuffer staging = VK_NULL_HANDLE;
    uint64_t stagingOffset = 0;
    if (!AllocChunkRange(size, *buffer)) return nullptr;
    uint8_t* memory = AllocStaging(size, staging, stagingOffset);
    // Without staging memory no command buffer is opened, so the single test below covers both
    // failures.
    VkCommandBuffer commands = memory ? UploadCommands() : VK_NULL_HANDLE;
    if (!commands) return nullptr;  // the range goes back through the buffer's release
    std::memcpy(memory, data, size);
    VkBufferCopy copy{stagingOffset, buffer->offset, size};
    vkCmdCopyBuffer(commands, staging, buffer->nativeBuffer, 1, &copy);
    return buffer;
}

// Each call takes a new slice of frame memory and points the buffer at it. Draws recorded earlier
// keep the slice they were given, and old contents are not carried over. On failure the buffer
// keeps its previous slice.
void* DeviceVk::MapBuffer(const BufferRef& handle, uint64_t bytes) {
    auto buffer = std::dynamic_pointer_cast<BufferVk>(handle);
    if (!buffer || !buffer->dynamic || !running_) return nullptr;
    // At least 16 bytes are asked for, but never more than the buffer's size. For a buffer of 1000
    // bytes, 4 gives 16 and 5000 gives 1000; a buffer of 8 bytes always gives 8.
    const uint64_t n = std::min(std::max<uint64_t>(16, bytes), buffer->size);
    VkBuffer native = VK_NULL_HANDLE;
    uint64_t offset = 0;
    // Vulkan lets no device demand more than 256 bytes of alignment for uniform buffer offsets, so
    // this offset suits every device.
    uint8_t* memory = AllocFrameMemory(n, 256, 0, native, offset);
    if (!memory) return nullptr;
    buffer->nativeBuffer = native;
    buffer->offset = offset;
    buffer->mappedSize = n;
    return memory;
}

// Creates image, memory and view, then records the first contents and the move to the resting
// layout in the upload commands. texels may be null. A rowPitch of 0 means tightly packed rows.
// Any failed step returns null.
TextureRef DeviceVk::CreateTexture(const TextureDesc& desc, const void* texels, uint32_t rowPitch) {
    if (!device_) return nullptr;
    const int32_t layers = std::max(desc.layers, 1);
    const int32_t volumeDepth = std::max(desc.volumeDepth, 1);
    const int32_t samples = std::max(desc.samples, 1);
    // Arrays, volumes and array views can be neither render targets, multisampled nor depth, and a
    // texture cannot be both array and volume.
    const bool many = layers > 1 || volumeDepth > 1 || desc.arrayView;
    if (many && (desc.renderTarget || samples > 1 || desc.format == Format::Depth32F ||
                 (layers > 1 && volumeDepth > 1))) {
        return nullptr;
    }
    // A texture beyond the chip's limits is refused here rather than by a failing driver.
    const uint32_t side = volumeDepth > 1 ? limits_.maxImageDimension3D : limits_.maxImageDimension2D;
    // Sizes are raised to at least 1 before the cast, as a negative int would otherwise turn into
    // a huge unsigned value.
    if (static_cast<uint32_t>(std::max(desc.width, 1)) > side || static_cast<uint32_t>(std::max(desc.height, 1)) > side ||
        static_cast<uint32_t>(volumeDepth) > limits_.maxImageDimension3D ||
        static_cast<uint32_t>(layers) > limits_.maxImageArrayLayers) {
        return nullptr;
    }
    auto texture = std::make_shared<TextureVk>();
    texture->link = link_;
    {
        std::lock_guard lock(link_->mutex);
        // The set holds a plain pointer and does not keep the texture alive. It is entered before
        // any Vulkan object exists, so a texture whose creation fails further down has been listed
        // too.
        link_->textures.insert(texture.get());
    }
    TextureVk& t = *texture;
    t.width = std::max(desc.width, 1);
    t.height = std::max(desc.height, 1);
    t.samples = samples;
    t.layers = layers;
    t.volumeDepth = volumeDepth;
    t.format = desc.format;
    t.isDepth = desc.format == Format::Depth32F;
    t.renderTarget = desc.renderTarget;
    t.sampled = desc.sampled;
    t.mipLevels = 1;
    t.vkFormat = NativeFormat(desc.format, windowFormat_);

    const bool volume = volumeDepth >= 2;
    VkImageCreateInfo image{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    image.imageType = volume ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    image.format = t.vkFormat;
    image.extent = {static_cast<uint32_t>(t.width), static_cast<uint32_t>(t.height),
                    static_cast<uint32_t>(volumeDepth)};
    image.mipLevels = 1;
    image.arrayLayers = static_cast<uint32_t>(layers);
    image.samples = SampleBits(samples);
    image.tiling = VK_IMAGE_TILING_OPTIMAL;
    image.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (t.sampled) image.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (t.renderTarget) {
        image.usage |= t.isDepth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    }
    image.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // On a software device a picture given with the texture is written straight into the
    // image's memory, laid out in rows: through a staging buffer it would be copied twice
    // more, into fresh memory each time.
    const uint64_t texel = static_cast<uint64_t>(BytesPerPixel(t.format));
    // Set up for the direct write first and put back below if that is ruled out. The
    // preinitialized layout matters: a transition from the undefined layout may discard what the
    // host has written.
    image.tiling = VK_IMAGE_TILING_LINEAR;
    image.initialLayout = VK_IMAGE_LAYOUT_PREINITIALIZED;
    const bool direct =
        texels && !t.isDepth && !t.renderTarget && samples == 1 && !many && texel > 0 && WritesDirectly(image);
    if (!direct) {
        image.tiling = VK_IMAGE_TILING_OPTIMAL;
        image.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    }
    if (vkCreateImage(device_, &image, nullptr, &t.image) != VK_SUCCESS) {
        t.image = VK_NULL_HANDLE;
        return nullptr;
    }
    VkMemoryRequirements needs{};
    vkGetImageMemoryRequirements(device_, t.image, &needs);
    // Coherent memory spares WriteRows an explicit flush.
    const VkMemoryPropertyFlags wanted =
        direct ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
               : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    if (!AllocateMemory(needs, wanted, t.memory)) {
        t.memory = VK_NULL_HANDLE;
        vkDestroyImage(device_, t.image, nullptr);
        t.image = VK_NULL_HANDLE;
        return nullptr;
    }
    if (vkBindImageMemory(device_, t.image, t.memory, 0) != VK_SUCCESS) return nullptr;

    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = t.image;
    // arrayView forces an array view even for a single layer, because a shader that declares an
    // array texture cannot use a plain 2D view.
    view.viewType = volume ? VK_IMAGE_VIEW_TYPE_3D
                           : (layers > 1 || desc.arrayView ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D);
    view.format = t.vkFormat;
    view.subresourceRange = {static_cast<VkImageAspectFlags>(t.isDepth ? VK_IMAGE_ASPECT_DEPTH_BIT
                                                                        : VK_IMAGE_ASPECT_COLOR_BIT),
                             0, 1, 0, static_cast<uint32_t>(layers)};
    if (vkCreateImageView(device_, &view, nullptr, &t.view) != VK_SUCCESS) {
        t.view = VK_NULL_HANDLE;
        return nullptr;
    }

    t.restingLayout = RestingLayout(t);
    {
        // Held until all commands are recorded: the upload command buffer and the staging buffers
        // are shared with CreateBuffer and other textures.
        std::lock_guard lock(uploadMutex_);
        VkCommandBuffer commands = UploadCommands();
        if (!commands) return nullptr;
        const uint64_t rowBytes = texel * static_cast<uint64_t>(t.width);
        if (direct) {
            if (!WriteRows(t, static_cast<const uint8_t*>(texels), rowBytes, rowPitch ? rowPitch : rowBytes)) {
                return nullptr;
            }
            Barrier(commands, t.image, false, VK_IMAGE_LAYOUT_PREINITIALIZED, t.restingLayout);
        } else if (texels && !t.isDepth && samples == 1 && texel > 0) {
            // Texels of a format whose size is unknown would not match the image: ignored.
            Barrier(commands, t.image, false, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            const uint64_t pitch = rowPitch ? rowPitch : rowBytes;
            // Slices and layers follow one another in the source with no gap beyond the row pitch:
            // 64 rows in 6 layers are 384 rows in one run.
            const uint64_t rows = static_cast<uint64_t>(t.height) * volumeDepth * layers;
            VkBuffer staging = VK_NULL_HANDLE;
            uint64_t offset = 0;
            uint8_t* memory = AllocStaging(rows * rowBytes, staging, offset);
            if (!memory) return nullptr;  // the recorded barrier does no harm
            const auto* source = static_cast<const uint8_t*>(texels);
            // Staging rows are packed whatever the source pitch. For RGBA8 at width 100 with a
            // pitch of 512, 400 bytes of each source row are copied. The smaller value also stops
            // a short pitch from reading past the source row.
            const uint64_t copied = std::min(pitch, rowBytes);
            for (uint64_t row = 0; row < rows; ++row) std::memcpy(memory + row * rowBytes, source + row * pitch, copied);
            // The zeroed row length and image height tell Vulkan that the buffer is tightly
            // packed, which matches the loop above.
            VkBufferImageCopy copy{};
            copy.bufferOffset = offset;
            copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, static_cast<uint32_t>(layers)};
            copy.imageExtent = image.extent;
            vkCmdCopyBufferToImage(commands, staging, t.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
            Barrier(commands, t.image, false, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, t.restingLayout);
        } else {
            // No texels are written here, so the contents stay undefined and only the layout is
            // settled.
            Barrier(commands, t.image, t.isDepth, VK_IMAGE_LAYOUT_UNDEFINED, t.restingLayout);
        }
    }
    // The barriers are only recorded so far. This value holds once the upload commands have run,
    // so they must be submitted ahead of commands that use the texture.
    t.currentLayout = t.restingLayout;

    if (t.renderTarget && renderTargetsLogged_ < kLoggedTargets) {
        ++renderTargetsLogged_;
        VulkanLog("target %dx%d, format %d, %d samples%s%s", t.width, t.height, static_cast<int>(t.vkFormat),
                  t.samples, t.isDepth ? ", depth" : "", t.sampled ? ", sampled" : "");
    }
    // Only plain single-sample 2D colour textures get a descriptor set for the UI. The result is
    // not checked: if no set can be allocated, the texture is still returned.
    const bool flatColour = t.format == Format::RGBA8 || t.format == Format::RGBA8Srgb || t.format == Format::BGRA8;
    if (t.sampled && samples == 1 && !t.isDepth && flatColour && layers == 1 && volumeDepth == 1 && !desc.arrayView) {
        WriteUiSet(t);
    }
    return texture;
}

// Allows the direct write only on a software device that has host-visible, coherent memory and
// supports this format, usage, size and sample count with linear tiling. Linear support is often
// narrower than optimal, hence the query.
bool DeviceVk::WritesDirectly(const VkImageCreateInfo& image) const {
    if (!info_.software || image.imageType != VK_IMAGE_TYPE_2D || image.mipLevels != 1 || image.arrayLayers != 1 ||
        FindMemoryType(~0u, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) < 0) {
        return false;
    }
    VkImageFormatProperties properties{};
    if (vkGetPhysicalDeviceImageFormatProperties(chip_, image.format, image.imageType, VK_IMAGE_TILING_LINEAR,
                                                 image.usage, image.flags, &properties) != VK_SUCCESS) {
        return false;
    }
    return image.extent.width <= properties.maxExtent.width && image.extent.height <= properties.maxExtent.height &&
           (properties.sampleCounts & image.samples) != 0;
}

// Copies the rows to where the driver expects them. Its row pitch may exceed the row's bytes: with
// 400 bytes per row and a driver pitch of 448, row 2 lands 896 bytes after layout.offset. The
// image must be linear and its memory host-visible.
bool DeviceVk::WriteRows(const TextureVk& texture, const uint8_t* rows, uint64_t rowBytes, uint64_t pitch) {
    VkImageSubresource subresource{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
    VkSubresourceLayout layout{};
    vkGetImageSubresourceLayout(device_, texture.image, &subresource, &layout);
    void* mapped = nullptr;
    if (vkMapMemory(device_, texture.memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) return false;
    auto* target = static_cast<uint8_t*>(mapped) + layout.offset;
    const uint64_t copied = std::min(pitch, rowBytes);
    for (int32_t row = 0; row < texture.height; ++row) {
        std::memcpy(target + static_cast<uint64_t>(row) * layout.rowPitch, rows + static_cast<uint64_t>(row) * pitch, copied);
    }
    vkUnmapMemory(device_, texture.memory);
    return true;
}

bool DeviceVk::WriteUiSet(TextureVk& texture) {
    // Vulkan requires allocations from one descriptor pool to be serialised by the application.
    std::lock_guard lock(uiSetMutex_);
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = uiPool_;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &uiLayout_;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (vkAllocateDescriptorSets(device_, &allocate, &set) != VK_SUCCESS) return false;
    // The layout named here is the resting layout of a sampled texture, so the texture must be in
    // it whenever the UI draws with this set. No sampler is given, as the descriptor type is an
    // image alone.
    VkDescriptorImageInfo image{VK_NULL_HANDLE, texture.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(device_, 1, &write, 0, nullptr);
    texture.uiSet = set;
    // The UI's texture id is the descriptor set handle itself, so it is valid only as long as the
    // set.
    texture.uiTexture = reinterpret_cast<ImTextureID>(set);
    return true;
}

// Copies the data into frame memory, then records the copy into the frame's command buffer, so it
// takes effect in order with the draws around it. Unlike the first contents, it does not go
// through the upload commands.
bool DeviceVk::UpdateTexture(const TextureRef& handle, const TextureRegion& region, const void* data,
                             uint32_t rowPitch, uint32_t slicePitch) {
    TextureVkRef t = std::dynamic_pointer_cast<TextureVk>(handle);
    if (!t || !data || t->samples != 1 || t->isDepth || t->swapImage || !t->image || !running_) return false;
    const int64_t texel = BytesPerPixel(t->format);
    if (texel == 0) return false;
    const int64_t x = region.x;
    const int64_t y = region.y;
    // A width, height or depth below 1 means the rest of the texture from the start point: x of 20
    // in a texture 64 wide gives 44. The sums are done in 64 bits so that large region values
    // cannot overflow the range test.
    const int64_t width = region.width >= 1 ? region.width : t->width - x;
    const int64_t height = region.height >= 1 ? region.height : t->height - y;
    const bool volume = t->volumeDepth >= 2;
    const int64_t z = volume ? region.z : 0;
    const int64_t slices = volume ? (region.volumeDepth >= 1 ? region.volumeDepth : t->volumeDepth - z) : 1;
    if (x < 0 || y < 0 || z < 0 || width <= 0 || height <= 0 || slices <= 0 || x + width > t->width ||
        y + height > t->height || z + slices > t->volumeDepth || region.layer < 0 || region.layer >= t->layers) {
        return false;
    }
    const uint64_t rowBytes = static_cast<uint64_t>(texel * width);
    const uint64_t pitch = rowPitch ? rowPitch : rowBytes;
    // Without a slice pitch, slices follow each other directly. An 8 by 4 RGBA8 region with no
    // pitches has rows of 32 bytes and slices of 128.
    const uint64_t slice = slicePitch ? slicePitch : pitch * static_cast<uint64_t>(height);
    VkBuffer buffer = VK_NULL_HANDLE;
    uint64_t offset = 0;
    // The copy's buffer offset must be a multiple of the texel size, and 16 covers the largest
    // format here. Allocating before any command is recorded means a failure leaves the frame's
    // commands untouched.
    uint8_t* memory = AllocFrameMemory(rowBytes * height * slices, 16, 0, buffer, offset);
    if (!memory) return false;
    const auto* source = static_cast<const uint8_t*>(data);
    for (int64_t s = 0; s < slices; ++s) {
        for (int64_t row = 0; row < height; ++row) {
            std::memcpy(memory + (s * height + row) * rowBytes, source + s * slice + row * pitch, rowBytes);
        }
    }
    // Buffer-to-image copies are not allowed inside a render pass, so any open one has to end
    // first.
    FinishRendering();
    const bool bound = std::find(slots_.begin(), slots_.end(), t) != slots_.end();
    TransferTarget(t);
    VkBufferImageCopy copy{};
    copy.bufferOffset = offset;
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, static_cast<uint32_t>(region.layer), 1};
    copy.imageOffset = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
    copy.imageExtent = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(slices)};
    vkCmdCopyBufferToImage(recording_, buffer, t->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    // A texture still in a slot can be read by the next draw without being bound again, so it
    // returns to the shader layout at once.
    if (bound) Transition(t, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    return true;
}

bool DeviceVk::CreateDefaultTextures() {
    const uint32_t whiteTexel = 0xFFFFFFFFu;
    TextureDesc desc;
    white_ = std::dynamic_pointer_cast<TextureVk>(CreateTexture(desc, &whiteTexel, 4));
    if (!white_) return false;
    // Enough texels for the largest default (a 1 by 1 by 2 volume of 16-byte texels).
    const std::vector<uint8_t> zeros(32, 0);
    const std::vector<uint8_t> whites(32, 0xFF);
    const Format formats[3] = {Format::RGBA8, Format::R32UInt, Format::RGBA32SInt};
    for (int shape = 0; shape < 3; ++shape) {
        for (int component = 0; component < 3; ++component) {
            const int kind = component + 3 * shape;
            if (kind == 0) {
                defaults_[0] = white_;
                continue;
            }
            TextureDesc d;
            d.format = formats[component];
            d.arrayView = shape == 1;
            d.volumeDepth = shape == 2 ? 2 : 1;
            // The RGBA8 defaults read as white, the integer ones as zero.
            const void* texels = component == 0 ? whites.data() : zeros.data();
            defaults_[kind] = std::dynamic_pointer_cast<TextureVk>(
                CreateTexture(d, texels, static_cast<uint32_t>(BytesPerPixel(d.format))));
        }
    }
    Mapped zero;
    if (!CreateMapped(16384, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, zero)) {
        return false;
    }
    // New memory has no defined contents, so it is cleared before zero_ takes it over.
    std::memset(zero.mapped, 0, zero.size);
    zero_ = zero;
    return true;
}

// Gives the layout as tracked while recording, which the GPU may not have reached yet. A null
// handle or a texture of another type gives undefined.
VkImageLayout DeviceVk::LayoutOf(const TextureRef& texture) const {
    auto t = std::dynamic_pointer_cast<TextureVk>(texture);
    return t ? t->currentLayout : VK_IMAGE_LAYOUT_UNDEFINED;
}

}  // namespace vesk::gpu
