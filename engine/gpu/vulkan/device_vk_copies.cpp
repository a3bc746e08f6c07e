// Copies and resolves between textures of the Vulkan device, the sample counts its
// targets support, and the interface's pastes into the window's pictures.
#include <algorithm>

#include "engine/gpu/vulkan/device_vk.h"

namespace vesk::gpu {
namespace {

// Records image copies and multisample resolves into the device's open command buffer. Texture
// references are first cast to the Vulkan type, and one that is empty or of another type makes the
// call do nothing. The copies between textures and the interface's paste all end in one shared
// rectangle copy, which closes rendering and brings both images into transfer layouts first. A
// paste also clips its rectangle and can hold back a pending clear so that it isn't made before
// the copy.
TextureVkRef AsVk(const TextureRef& texture) {
    return std::dynamic_pointer_cast<TextureVk>(texture);
}

VkSampleCountFlags SampleBit(int32_t n) {
    switch (n) {
        case 2: return VK_SAMPLE_COUNT_2_BIT;
        case 4: return VK_SAMPLE_COUNT_4_BIT;
        case 8: return VK_SAMPLE_COUNT_8_BIT;
        default: return VK_SAMPLE_COUNT_1_BIT;
    }
}

}  // namespace

int32_t DeviceVk::SupportedSamples(int32_t wanted) {
    int32_t n = std::clamp(wanted, 1, 8);
    const VkSampleCountFlags both = limits_.framebufferColorSampleCounts & limits_.framebufferDepthSampleCounts;
    // Halving walks 8, 4, 2: with 8 wanted and colour and depth targets that share only 1 and 4,
    // the 8 fails and 4 is returned. A count must suit both, since colour and depth are drawn to
    // together.
    for (; n > 1; n /= 2) {
        if (both & SampleBit(n)) return n;
    }
    return 1;
}

void DeviceVk::CopyTexture(const TextureRef& destination, const TextureRef& source) {
    TextureVkRef to = AsVk(destination);
    TextureVkRef from = AsVk(source);
    if (!to || !from) return;
    const int32_t width = std::min(to->width, from->width);
    const int32_t height = std::min(to->height, from->height);
    if (width < 1 || height < 1) return;
    CopyTextureRegion(destination, source, width, height);
}

void DeviceVk::CopyTextureRegion(const TextureRef& destination, const TextureRef& source, int32_t width,
                                 int32_t height) {
    TextureVkRef to = AsVk(destination);
    TextureVkRef from = AsVk(source);
    if (!to || !from || width <= 0 || height <= 0 || !running_) return;
    // A region beyond either texture would have the chip read or write outside the images.
    if (width > std::min(to->width, from->width) || height > std::min(to->height, from->height)) return;
    CopyRectangle(to, from, 0, 0, width, height);
}

void DeviceVk::CopyRectangle(const TextureVkRef& to, const TextureVkRef& from, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
    // Vulkan allows no image copy inside a rendering scope, so it is closed before anything is
    // recorded.
    FinishRendering();
    TransferTarget(to);
    Transition(from, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    // The destination decides the aspect for both sides, so a depth texture can only be paired
    // with a depth texture.
    const VkImageAspectFlags aspect = to->isDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageCopy copy{};
    copy.srcSubresource = {aspect, 0, 0, 1};
    copy.dstSubresource = {aspect, 0, 0, 1};
    copy.srcOffset = copy.dstOffset = {x, y, 0};
    copy.extent = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
    vkCmdCopyImage(recording_, from->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, to->image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
}

// The caller must pass a multisampled colour source and a single-sampled destination of the same
// format, as Vulkan asks of a resolve. Sizes may differ: the smaller width and height are used,
// from the top left corner.
void DeviceVk::ResolveTexture(const TextureRef& destination, const TextureRef& source) {
    TextureVkRef to = AsVk(destination);
    TextureVkRef from = AsVk(source);
    if (!to || !from || !running_) return;
    FinishRendering();
    TransferTarget(to);
    Transition(from, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkImageResolve resolve{};
    resolve.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    resolve.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    resolve.extent = {static_cast<uint32_t>(std::min(to->width, from->width)),
                      static_cast<uint32_t>(std::min(to->height, from->height)), 1};
    vkCmdResolveImage(recording_, from->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, to->image,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &resolve);
}

bool DeviceVk::PasteRectangle(const UiPaste& paste, VkRect2D& rect) const {
    TextureVkRef from = AsVk(paste.source);
    if (!from || !colourTarget_) return false;
    // The same coordinates serve source and target, so the rectangle is clipped to both. With x0
    // -10, x1 200, a source 150 wide and a window 1920 wide, it runs from 0 to 150.
    const int32_t x0 = std::max(paste.x0, 0), y0 = std::max(paste.y0, 0);
    const int32_t x1 = std::min({paste.x1, from->width, colourTarget_->width});
    const int32_t y1 = std::min({paste.y1, from->height, colourTarget_->height});
    if (x1 <= x0 || y1 <= y0) return false;
    rect = {{x0, y0}, {static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0)}};
    return true;
}

void DeviceVk::PasteUi(const UiPaste& paste) {
    VkRect2D rect{};
    if (!running_ || !PasteRectangle(paste, rect)) return;
    // Nothing has been drawn since the target's clear was asked for: the copy overwrites its
    // rectangle whole, so the clear is left to the pixels around it instead of being made
    // first (on a software chip a pass over every pixel of the window).
    const bool spare = pendingColourClear_ && !rendering_ && clearSpared_.extent.width == 0;
    // The flag is lowered only while the copy is recorded and raised again below, together with
    // the rectangle to leave out. clearSpared_ holds one rectangle, so a paste that finds it
    // filled leaves the flag alone.
    pendingColourClear_ = pendingColourClear_ && !spare;
    CopyRectangle(colourTarget_, AsVk(paste.source), rect.offset.x, rect.offset.y,
                  static_cast<int32_t>(rect.extent.width), static_cast<int32_t>(rect.extent.height));
    if (spare) {
        pendingColourClear_ = true;
        clearSpared_ = rect;
    }
    OpenRendering();
}

}  // namespace vesk::gpu
