// The Vulkan device's frame cycle: the swap chain, taking and showing pictures, numbered
// submissions on the timeline semaphore, waiting with its warning and give-up, the sticky
// lost state, deferred releases and shut-down.
#include <algorithm>
#include <chrono>

#include "engine/gpu/vulkan/device_vk.h"
#include "engine/gpu/vulkan/swap_choice.h"
#include "engine/gpu/vulkan/vulkan_env.h"
#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {
namespace {

// Runs the cycle in which a picture is taken from the swap chain, drawn, submitted and shown.
// BeginFrame acquires an image; Present submits the commands, queues the image, moves to the next
// frame slot and waits for that slot's earlier work before reusing its memory. Submissions carry
// rising numbers that the timeline semaphore reaches in turn, and waits and deferred releases
// compare against them. A wait that fails or lasts too long marks the device lost for good:
// running_ falls and later frame calls return early. Shutdown then settles what was sent and frees
// everything in dependency order.
constexpr uint64_t kOneSecondNs = 1'000'000'000ull;
// Waits are made in one-second slices, so their loops can check this limit, and log, between
// slices.
constexpr auto kGiveUpAfter = std::chrono::seconds(20);
constexpr uint64_t kLoggedSubmits = 12;
// With stepping on, submissions that hold draws are waited for one by one up to this number;
// logged ones are stepped whatever their number.
constexpr uint64_t kSteppedSubmits = 600;

bool SteppingOn() {
    // The switch is read once, at the first call, and kept for the rest of the run.
    static const bool on = VulkanSwitch("VESK_VULKAN_STEP", "JX_VULKAN_STEP");
    return on;
}

// Lets through 1, 2, 3, 100, 1000, then 10000, 20000 and so on, so a long run adds few lines.
bool PictureWorthLogging(uint64_t count) {
    return count <= 3 || count == 100 || count == 1000 || count % 10000 == 0;
}

}  // namespace

TextureVk::~TextureVk() {
    // The images of the swap chain belong to it, and DestroySwapChain destroys their views.
    if (!link || swapImage) return;
    {
        std::lock_guard lock(link->mutex);
        link->textures.erase(this);
        if (DeviceVk* device = link->device) {
            // Copied to locals because the closure runs after this object is gone.
            VkImage image = this->image;
            VkDeviceMemory memory = this->memory;
            VkImageView view = this->view;
            VkDescriptorSet set = uiSet;
            device->DeferRelease([device, image, memory, view, set] { device->ReleaseTextureObjects(image, memory, view, set); });
        }
    }
    link.reset();
}

bool DeviceVk::CreateSwapChain(std::string& error) {
    VkSurfaceCapabilitiesKHR caps{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(chip_, surface_, &caps);
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(chip_, surface_, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(chip_, surface_, &count, formats.data());
    // The count may have shrunk between the two calls, so the list is cut to what was filled in.
    formats.resize(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(chip_, surface_, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(chip_, surface_, &count, modes.data());
    modes.resize(count);

    const VkFormat format = ChooseSwapFormat(formats);
    if (format == VK_FORMAT_UNDEFINED) {
        error = "no window format to draw in";
        return false;
    }
    if (windowFormat_ != VK_FORMAT_UNDEFINED && windowFormat_ != format) {
        error = "the window's format changed";
        return false;
    }
    windowFormat_ = format;
    const VkPresentModeKHR mode = ChoosePresentMode(modes, vsync_);
    const VkExtent2D extent = ChooseSwapExtent(caps, width_, height_);
    // A window with no area, such as a minimised one, is not an error: swapchain_ stays null, and
    // AcquireImage tries again at a later frame.
    if (extent.width == 0 || extent.height == 0) return true;
    const uint32_t images = ChooseImageCount(caps);

    VkSwapchainCreateInfoKHR create{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    create.surface = surface_;
    create.minImageCount = images;
    create.imageFormat = format;
    create.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    create.imageExtent = extent;
    create.imageArrayLayers = 1;
    // Drawing needs only the attachment use. The transfer uses are added where the surface offers
    // them, and swapTransferDst_ records whether the pictures can be copied into.
    create.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                        (caps.supportedUsageFlags & (VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT));
    create.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    create.preTransform = caps.currentTransform;
    if (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) {
        create.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    } else {
        const uint32_t bits = caps.supportedCompositeAlpha;
        // bits & (~bits + 1) keeps the lowest set bit: 0110 gives 0010. Vulkan wants exactly one
        // mode here, and this picks a supported one.
        create.compositeAlpha = static_cast<VkCompositeAlphaFlagBitsKHR>(bits & (~bits + 1));
    }
    create.presentMode = mode;
    create.clipped = VK_TRUE;
    if (VkResult r = vkCreateSwapchainKHR(device_, &create, nullptr, &swapchain_); r != VK_SUCCESS) {
        swapchain_ = VK_NULL_HANDLE;
        error = std::string("no swap chain (") + VulkanResultName(r) + ")";
        return false;
    }
    ++swapChainsMade_;
    swapTransferDst_ = (create.imageUsage & VK_IMAGE_USAGE_TRANSFER_DST_BIT) != 0;
    // The surface may impose another size than the one asked for; viewports and the comparison in
    // Resize use the real one.
    width_ = static_cast<int32_t>(extent.width);
    height_ = static_cast<int32_t>(extent.height);
    VulkanLog("swap chain: %ux%u, %u pictures asked (min %u, max %u), present mode %d, format %d", extent.width,
              extent.height, images, caps.minImageCount, caps.maxImageCount, static_cast<int>(mode),
              static_cast<int>(format));

    // The driver may make more pictures than the minimum asked for, so the count is read back.
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, nullptr);
    std::vector<VkImage> handles(count);
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, handles.data());
    imageCount_ = count;
    swapImages_.clear();
    for (VkImage handle : handles) {
        auto image = std::make_shared<TextureVk>();
        image->link = link_;
        image->swapImage = true;
        image->image = handle;
        image->width = width_;
        image->height = height_;
        image->format = Format::BGRA8;
        image->renderTarget = true;
        image->sampled = false;
        image->vkFormat = format;
        image->currentLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        image->restingLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        view.image = handle;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = format;
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        if (vkCreateImageView(device_, &view, nullptr, &image->view) != VK_SUCCESS) image->view = VK_NULL_HANDLE;
        swapImages_.push_back(std::move(image));
        VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        VkSemaphore done = VK_NULL_HANDLE;
        if (vkCreateSemaphore(device_, &semaphore, nullptr, &done) != VK_SUCCESS) done = VK_NULL_HANDLE;
        // Pushed even when null, so that renderDone_ and swapImages_ share an index. There is one
        // semaphore per picture, not per frame slot, because showing may still be waiting on it
        // until that picture is acquired again.
        renderDone_.push_back(done);
    }
    return true;
}

// The chip must be done with the pictures, as nothing here is deferred. Views go before the swap
// chain that owns their images, and the handles are nulled because a caller may still hold the
// TextureVk.
void DeviceVk::DestroySwapChain() {
    for (const TextureVkRef& image : swapImages_) {
        if (image->view) vkDestroyImageView(device_, image->view, nullptr);
        image->view = VK_NULL_HANDLE;
        image->image = VK_NULL_HANDLE;
    }
    swapImages_.clear();
    for (VkSemaphore done : renderDone_) {
        if (done) vkDestroySemaphore(device_, done, nullptr);
    }
    renderDone_.clear();
    if (swapchain_) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
    swapchain_ = VK_NULL_HANDLE;
    imageCount_ = 0;
}

void DeviceVk::RecreateSwapChain() {
    if (lost_) return;
    VulkanLog("making the window's pictures again (%ux%u)", static_cast<unsigned>(width_),
              static_cast<unsigned>(height_));
    extraSubmitsToLog_ = 12;
    FinishRendering();
    // What is recorded so far may use the old pictures, so it is sent and waited for before they
    // are destroyed. On a lost device Submit returns 0 and the wait ends at once, hence the check
    // that follows.
    WaitForSubmit(Submit(VK_NULL_HANDLE));
    if (lost_) return;
    vkDeviceWaitIdle(device_);
    colourTarget_.reset();
    depthTarget_.reset();
    // Entries for the old pictures must go, or the list would keep textures whose image handles
    // have been nulled.
    awayFromRest_.erase(std::remove_if(awayFromRest_.begin(), awayFromRest_.end(),
                                       [](const TextureVkRef& t) { return t->swapImage; }),
                        awayFromRest_.end());
    DestroySwapChain();
    std::string ignored;
    // The message is dropped: a failure shows as a null swapchain_, which AcquireImage tests.
    CreateSwapChain(ignored);
    imageAcquired_ = false;
    // Opens the command buffer again without the frame reset, since the same frame goes on.
    BeginCommands(false);
}

bool DeviceVk::AcquireImage() {
    if (imageAcquired_) {
        static std::once_flag once;
        std::call_once(once, [] { VulkanLog("BeginFrame twice without Present: kept the image already taken"); });
        return true;
    }
    if (!swapchain_) {
        RecreateSwapChain();
        if (!swapchain_) return false;
    }
    // The second attempt is for pictures that were out of date and have just been made again. If
    // that happens twice, the result is false and BeginFrame skips its work.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto start = calls_.now();
        for (;;) {
            VkResult r = calls_.acquire(device_, swapchain_, kOneSecondNs, frames_[frameIndex_].acquireSemaphore,
                                        &imageIndex_);
            // A suboptimal picture can still be drawn and shown; Present makes a new swap chain if
            // showing it gives the same answer.
            if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) {
                imageAcquired_ = true;
                // Whichever call submits next must wait on the acquire semaphore, or the chip
                // could draw into a picture that is still being shown.
                acquireWaitPending_ = true;
                // The undefined layout says that the old contents needn't be kept.
                swapImages_[imageIndex_]->currentLayout = VK_IMAGE_LAYOUT_UNDEFINED;
                return true;
            }
            if (r == VK_NOT_READY || r == VK_TIMEOUT) {
                if (calls_.now() - start > kGiveUpAfter) {
                    GiveUp("the window's next picture never came (20 s)");
                    return false;
                }
                continue;
            }
            if (r == VK_ERROR_OUT_OF_DATE_KHR) {
                VulkanLog("the window's pictures are out of date: made again");
                RecreateSwapChain();
                if (!swapchain_) return false;
                break;
            }
            if (r == VK_ERROR_SURFACE_LOST_KHR || r == VK_ERROR_DEVICE_LOST) {
                GiveUp(std::string("taking the window's picture: ") + VulkanResultName(r));
                return false;
            }
            // Other errors cost this frame only; the device is not given up.
            VulkanLog("taking the window's picture: %s", VulkanResultName(r));
            return false;
        }
    }
    return false;
}

void DeviceVk::BeginFrame(const float clearColour[4]) {
    if (!running_ || !AcquireImage()) return;
    FinishRendering();
    // Textures bound in the last frame are let go, so the slots don't keep them alive.
    for (TextureVkRef& slot : slots_) slot.reset();
    descriptorsDirty_ = true;
    colourTarget_ = swapImages_[imageIndex_];
    depthTarget_.reset();
    // Clears still pending belong to earlier targets and must not land on the new one. ClearColor
    // then asks for this frame's own.
    pendingColourClear_ = false;
    pendingDepthClear_ = false;
    pipelineDirty_ = true;
    viewportDirty_ = true;
    viewportWidth_ = std::max(width_, 1);
    viewportHeight_ = std::max(height_, 1);
    ClearColor(colourTarget_, clearColour);
}

// Null outside the span between a successful acquire and Present.
TextureRef DeviceVk::CurrentSwapImage() const {
    return imageAcquired_ && imageIndex_ < swapImages_.size() ? swapImages_[imageIndex_] : nullptr;
}

// Ends and sends the open command buffer and returns its number, or 0 when the device is lost or
// becomes so here. recording_ is closed afterwards, so a caller that goes on recording must call
// BeginCommands first.
uint64_t DeviceVk::Submit(VkSemaphore presentSemaphore) {
    FinishRendering();
    RestoreLayouts(true);
    vkEndCommandBuffer(recording_);

    // Held to the end, so that an upload taking the same mutex can't slip in between the end of
    // the upload commands and their hand-over.
    std::lock_guard upload(uploadMutex_);
    const bool withUploads = uploadOpen_;
    VkCommandBuffer buffers[2] = {recording_, VK_NULL_HANDLE};
    if (withUploads) {
        // Initial data reaches every later command through one transfer-to-everything barrier.
        VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        vkCmdPipelineBarrier(upload_.commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                             1, &barrier, 0, nullptr, 0, nullptr);
        vkEndCommandBuffer(upload_.commands);
        // Uploads go first, so the frame's commands in the same submission find their data in
        // place.
        buffers[0] = upload_.commands;
        buffers[1] = recording_;
    }
    // lastSubmit_ takes this number only after the queue has accepted the work, so a refused
    // submission uses none up.
    const uint64_t n = lastSubmit_.load() + 1;
    // The 0 belongs to the present semaphore, which is binary: Vulkan ignores its value. The same
    // goes for waitValue below.
    const uint64_t signalValues[2] = {n, 0};
    VkSemaphore signals[2] = {timeline_, presentSemaphore};
    VkTimelineSemaphoreSubmitInfo values{VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO};
    values.signalSemaphoreValueCount = presentSemaphore ? 2 : 1;
    values.pSignalSemaphoreValues = signalValues;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.pNext = &values;
    submit.commandBufferCount = withUploads ? 2 : 1;
    submit.pCommandBuffers = buffers;
    submit.signalSemaphoreCount = presentSemaphore ? 2 : 1;
    submit.pSignalSemaphores = signals;
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    const uint64_t waitValue = 0;
    // Only the first submission after an acquire waits. The wait uses up the binary semaphore's
    // signal, so a second wait, after a Flush in mid-frame, would have nothing to end it.
    if (acquireWaitPending_) {
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &frames_[frameIndex_].acquireSemaphore;
        submit.pWaitDstStageMask = &waitStage;
        values.waitSemaphoreValueCount = 1;
        values.pWaitSemaphoreValues = &waitValue;
        acquireWaitPending_ = false;
    }
    // Nothing recorded reaches the chip any more once the device is lost; the upload
    // command buffer is set aside so that nothing records into it after it was ended.
    auto dropUploads = [&] {
        if (!withUploads) return;
        uploadOpen_ = false;
        // The chip never got these commands, so the pool carries no submission number.
        upload_.submit = 0;
        reusePools_.push_back(upload_);
        upload_ = UploadPool{};
    };
    if (lost_) {
        dropUploads();
        return 0;
    }

    ++submitsMade_;
    // The extra submissions to log count from the moment they were asked for, so a
    // re-creation among the first 12 submissions still logs 12 from its own on.
    bool logged = submitsMade_ <= kLoggedSubmits;
    if (extraSubmitsToLog_ > 0) {
        --extraSubmitsToLog_;
        logged = true;
    }
    const uint32_t draws = drawsSinceSubmit_;
    if (logged) {
        VulkanLog("submit %llu: %d draws%s%s", static_cast<unsigned long long>(n), static_cast<int>(draws),
                  withUploads ? ", with uploads" : "", presentSemaphore ? ", to show" : "");
    }
    const bool step = SteppingOn() && (logged || (draws > 0 && submitsMade_ <= kSteppedSubmits));
    drawsSinceSubmit_ = 0;
    const auto start = std::chrono::steady_clock::now();
    if (VkResult r = vkQueueSubmit(queue_, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS) {
        GiveUp(std::string("sending to the chip: ") + VulkanResultName(r));
        dropUploads();
        return 0;
    }
    VkResult stepped = VK_SUCCESS;
    if (step) {
        // Waiting after each stepped submission ties a hang or an error to the one that caused it.
        stepped = calls_.waitIdle(queue_);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        VulkanLog("  step: submit %llu (%d draws) %s in %.1f ms", static_cast<unsigned long long>(n),
                  static_cast<int>(draws), stepped == VK_SUCCESS ? "done" : VulkanResultName(stepped), ms);
    }
    // The submission was made: its upload pool and staging buffers stay the chip's until it
    // has passed n, even when the chip stopped answering on it.
    lastSubmit_ = n;
    if (withUploads) {
        uploadOpen_ = false;
        upload_.submit = n;
        reusePools_.push_back(upload_);
        upload_ = UploadPool{};
        if (!staging_.empty()) {
            // The staging buffers may go once n is done. The entry is pushed here directly because
            // DeferRelease would tag it lastSubmit_ + 1, which is now n + 1.
            std::vector<StagingBuffer> carried = std::move(staging_);
            staging_.clear();
            std::lock_guard lock(releaseMutex_);
            releases_.push_back({n, [this, carried]() mutable {
                                     for (StagingBuffer& buffer : carried) DestroyMapped(buffer);
                                 }});
        }
    }
    if (stepped != VK_SUCCESS) {
        GiveUp("the chip stopped on submit " + std::to_string(n) + ": " + VulkanResultName(stepped));
        return 0;
    }
    return n;
}

uint64_t DeviceVk::CompletedSubmit() {
    return timeline_ ? calls_.timelineValue(device_, timeline_) : 0;
}

void DeviceVk::WaitForSubmit(uint64_t n) {
    // Number 0 is what Submit returns when it fails, and there is nothing to wait for then.
    if (lost_ || n == 0 || CompletedSubmit() >= n) return;
    const auto start = calls_.now();
    int waits = 1;
    VkResult r = calls_.waitTimeline(device_, timeline_, n, kOneSecondNs);
    while (r == VK_TIMEOUT) {
        // Logged once, when the third one-second wait has timed out.
        if (waits == 3) {
            VulkanLog("still waiting for submit %llu (the chip has done %llu) after 3 s",
                      static_cast<unsigned long long>(n), static_cast<unsigned long long>(CompletedSubmit()));
        }
        if (calls_.now() - start > kGiveUpAfter) {
            GiveUp("the graphics chip stopped answering (submit " + std::to_string(n) + " not done in 20 s)");
            return;
        }
        r = calls_.waitTimeline(device_, timeline_, n, kOneSecondNs);
        ++waits;
    }
    if (r == VK_SUCCESS) {
        // waits includes the wait that succeeded, so work that ends during the fourth second is
        // logged as 4 s.
        if (waits > 2) {
            VulkanLog("the chip finished submit %llu after %d s", static_cast<unsigned long long>(n), waits);
        }
        return;
    }
    GiveUp(std::string("waiting for the chip: ") + VulkanResultName(r));
}

// Marks the device lost; nothing in the frame cycle takes that back. Returns false for the call
// that did it and true when the device was lost already.
bool DeviceVk::GiveUp(const std::string& reason) {
    // A quick test without the lock. It is repeated under the lock, as another thread may have
    // given up in between.
    if (lost_) return true;
    {
        // The render thread and the main thread may give up at the same moment: the one
        // that takes the lost mutex first is the one whose reason stays and is logged.
        std::lock_guard lock(lostMutex_);
        if (lost_) return true;
        VulkanLog("GIVING UP: %s", reason.c_str());
        // Stored before lost_ is raised, so a thread that sees the loss finds the reason in place.
        lostReason_ = reason;
        lost_.exchange(true);
    }
    // From here on BeginFrame, Present, Flush, Resize and the draws return at once.
    running_ = false;
    return false;
}

void DeviceVk::SettleAfterLoss() {
    // A chip that really stopped answers at once (or never); one that was only given up on
    // (a time-out, a failed wait) may still be running what it was sent, and a chip that is
    // merely slow, such as a software one on a busy machine, can need more than a second to
    // end it: destroying what that work uses under it would have the driver read freed
    // memory. It gets as long as a frame waits before giving up. The wait goes to the driver
    // itself, not through the calls the frame cycle can have replaced.
    const uint64_t last = lastSubmit_.load();
    // A device that isn't lost is left to vkDeviceWaitIdle in Shutdown, and one that was never
    // sent anything has nothing to finish.
    if (!lost_ || !device_ || !timeline_ || last == 0) return;
    VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    wait.semaphoreCount = 1;
    wait.pSemaphores = &timeline_;
    wait.pValues = &last;
    const auto start = std::chrono::steady_clock::now();
    int waits = 1;
    VkResult r = vkWaitSemaphores(device_, &wait, kOneSecondNs);
    while (r == VK_TIMEOUT && std::chrono::steady_clock::now() - start < kGiveUpAfter) {
        r = vkWaitSemaphores(device_, &wait, kOneSecondNs);
        ++waits;
    }
    if (waits > 1) {
        VulkanLog("shut-down: the chip %s submit %llu after %d s", r == VK_SUCCESS ? "finished" : "still hasn't finished",
                  static_cast<unsigned long long>(last), waits);
    }
}

bool DeviceVk::IsLost(std::string* reason) {
    const bool lost = lost_.load();
    if (lost && reason) {
        std::lock_guard lock(lostMutex_);
        *reason = lostReason_;
    }
    return lost;
}

// Commands still being recorded may use the object, and they go out as the next submission. With
// 41 sent last the tag is 42, and the release can run once the timeline reaches 42.
void DeviceVk::DeferRelease(std::function<void()> release) {
    std::lock_guard lock(releaseMutex_);
    releases_.push_back({lastSubmit_.load() + 1, std::move(release)});
}

void DeviceVk::RunReleases(bool force) {
    std::vector<ReleaseEntry> taken;
    {
        std::lock_guard lock(releaseMutex_);
        const uint64_t threshold = force ? UINT64_MAX : CompletedSubmit();
        // Entries tagged above the threshold stay in front and the rest move behind them, both in
        // their old order, so releases run in the order they were queued. A forced run takes them
        // all, as no tag exceeds UINT64_MAX.
        auto keep = std::stable_partition(releases_.begin(), releases_.end(),
                                          [&](const ReleaseEntry& e) { return e.tag > threshold; });
        taken.assign(std::make_move_iterator(keep), std::make_move_iterator(releases_.end()));
        releases_.erase(keep, releases_.end());
    }
    // Run outside the lock, so that a release which queues another one doesn't lock releaseMutex_
    // twice.
    for (ReleaseEntry& entry : taken) entry.release();
}

void DeviceVk::BeginCommands(bool frameReset) {
    Frame& frame = frames_[frameIndex_];
    // Vulkan allows this reset only when the chip has finished the pool's commands, so Present,
    // Flush and RecreateSwapChain wait first.
    vkResetCommandPool(device_, frame.pool, 0);
    // Without the frame reset, constants uploaded earlier in the frame keep their memory. That is
    // needed because their stamps still equal frameCounter_ and PrepareDraw won't copy them again.
    if (frameReset) {
        for (Arena& arena : frame.arenas) arena.used = 0;
        frame.arenaCursor = 0;
        for (VkDescriptorPool pool : frame.pools) vkResetDescriptorPool(device_, pool, 0);
        frame.poolCursor = 0;
    }
    recording_ = frame.commands;
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(recording_, &begin);
    // Each frame slot owns two queries: slot 1 has numbers 2 and 3.
    if (frameReset && timestamps_) vkCmdResetQueryPool(recording_, timestamps_, 2 * frameIndex_, 2);
    rendering_ = false;
    // A newly begun command buffer inherits no state, so everything counts as unbound and the next
    // draw records it again.
    boundPipeline_ = VK_NULL_HANDLE;
    pipelineDirty_ = viewportDirty_ = descriptorsDirty_ = vertexBuffersDirty_ = indexBufferDirty_ = true;
    writtenUniforms_.fill(VK_NULL_HANDLE);
    setBound_ = false;
}

void DeviceVk::Present(bool vsync) {
    if (!running_) return;
    FinishRendering();
    colourTarget_.reset();
    depthTarget_.reset();
    VkSemaphore presentSemaphore = VK_NULL_HANDLE;
    TextureVkRef image = imageAcquired_ ? swapImages_[imageIndex_] : nullptr;
    if (image) {
        // Vulkan shows a picture only from the present layout, so the change is recorded before
        // the commands are sent. The image then leaves awayFromRest_, as it is already at rest.
        if (image->currentLayout != VK_IMAGE_LAYOUT_PRESENT_SRC_KHR) {
            Barrier(recording_, image->image, false, image->currentLayout, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
            image->currentLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        }
        image->touched = false;
        awayFromRest_.erase(std::remove(awayFromRest_.begin(), awayFromRest_.end(), image), awayFromRest_.end());
        presentSemaphore = renderDone_[imageIndex_];
    }
    const uint64_t n = Submit(presentSemaphore);
    frames_[frameIndex_].submit = n;
    lastPresented_ = n;
    bool recreate = false;
    // Showing waits on the semaphore that Submit signals. With n at 0 there is no work to rely on
    // for that signal, so the picture isn't queued.
    if (image && n != 0) {
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &presentSemaphore;
        present.swapchainCount = 1;
        present.pSwapchains = &swapchain_;
        present.pImageIndices = &imageIndex_;
        const VkResult r = vkQueuePresentKHR(queue_, &present);
        if (r == VK_SUBOPTIMAL_KHR || r == VK_ERROR_OUT_OF_DATE_KHR) {
            recreate = true;
        } else if (r == VK_ERROR_SURFACE_LOST_KHR || r == VK_ERROR_DEVICE_LOST) {
            GiveUp(std::string("showing the picture: ") + VulkanResultName(r));
        } else if (r != VK_SUCCESS) {
            VulkanLog("showing the picture: %s", VulkanResultName(r));
        }
        ++picturesShown_;
        if (PictureWorthLogging(picturesShown_)) {
            VulkanLog("picture %llu shown (%ux%u)", static_cast<unsigned long long>(picturesShown_),
                      static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        }
    }
    // A picture taken but not shown because the device was lost stays with the swap chain;
    // nothing more is drawn on a lost device.
    imageAcquired_ = false;
    // The present mode is fixed when a swap chain is made, so a change of vsync needs a new one.
    if (vsync != vsync_) {
        vsync_ = vsync;
        recreate = true;
    }
    frameIndex_ = (frameIndex_ + 1) % kFrames;
    // The slot's previous submission must be done before its command pool and arenas are reused.
    // This also limits how many frames the chip can be behind.
    WaitForSubmit(frames_[frameIndex_].submit);
    // Given up on: the frame's command pool and arenas may still be the chip's, and
    // nothing is recorded any more, so nothing is reset or begun.
    if (lost_) return;
    // Must come before BeginCommands, which resets this slot's queries.
    ReadGpuTimer(frames_[frameIndex_]);
    RunReleases(false);
    // Makes the constant slots' stamps stale, because the frame reset in BeginCommands hands the
    // arenas out from the start again.
    ++frameCounter_;
    BeginCommands(true);
    // Comes last because re-creation ends and submits the command buffer itself, so one must be
    // open.
    if (recreate) RecreateSwapChain();
}

void DeviceVk::WaitForFrame() {
    // A target of 0 means there is no submission to wait for.
    const uint64_t target = FrameWaitTarget(lastPresented_.load(), frameLatency_.load());
    if (target) WaitForSubmit(target);
}

void DeviceVk::SetFrameLatency(int32_t frames) {
    frameLatency_ = ClampFrameLatency(frames);
}

// Sends what has been recorded and blocks until the chip has done it. The frame slot stays the
// same, so its arenas and descriptor pools are not reset.
void DeviceVk::Flush() {
    if (!running_) return;
    WaitForSubmit(Submit(VK_NULL_HANDLE));
    if (lost_) return;  // what was sent may still be the chip's
    BeginCommands(false);
    RunReleases(false);
}

void DeviceVk::Resize(int32_t width, int32_t height) {
    // An empty size is ignored, so a minimised window keeps its present size here until it has an
    // area again.
    if (!running_ || width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    RecreateSwapChain();
}

void DeviceVk::Shutdown() {
    if (!device_) {
        ReleaseInstance();
        return;
    }
    // Comes before anything is destroyed, since work sent before the loss may still be running.
    SettleAfterLoss();
    ShutdownUi();
    // Left out on a lost device, where SettleAfterLoss has already made its own wait with a time
    // limit.
    if (!lost_) vkDeviceWaitIdle(device_);
    // Dropping the device's own references queues their native objects for release. It has to
    // happen before link_->mutex is taken below, because the texture destructor locks that mutex.
    colourTarget_.reset();
    depthTarget_.reset();
    for (TextureVkRef& slot : slots_) slot.reset();
    awayFromRest_.clear();
    currentPipeline_ = nullptr;
    white_.reset();
    for (TextureVkRef& texture : defaults_) texture.reset();
    if (link_) {
        std::lock_guard lock(link_->mutex);
        if (!link_->textures.empty() || !link_->pipelines.empty()) {
            VulkanLog("Vulkan: %zu textures and %zu pipelines still held at shutdown, freed", link_->textures.size(),
                      link_->pipelines.size());
        }
        // Objects that callers still hold lose their native parts here. With link_->device null,
        // their destructors later make no call on the destroyed device.
        for (TextureVk* texture : link_->textures) FreeTextureNow(*texture);
        for (PipelineVk* pipeline : link_->pipelines) FreePipelineNow(*pipeline);
        link_->device = nullptr;
    }
    DestroySwapChain();
    // Runs what is still queued, whatever its tag, while the device and its pools exist.
    RunReleases(true);
    for (Frame& frame : frames_) {
        for (Arena& arena : frame.arenas) DestroyMapped(arena);
        for (VkDescriptorPool pool : frame.pools) vkDestroyDescriptorPool(device_, pool, nullptr);
        if (frame.pool) vkDestroyCommandPool(device_, frame.pool, nullptr);
        if (frame.acquireSemaphore) vkDestroySemaphore(device_, frame.acquireSemaphore, nullptr);
        frame = Frame{};
    }
    recording_ = VK_NULL_HANDLE;
    DestroyUploadPool(upload_);
    uploadOpen_ = false;
    for (UploadPool& pool : reusePools_) DestroyUploadPool(pool);
    reusePools_.clear();
    for (StagingBuffer& buffer : staging_) DestroyMapped(buffer);
    staging_.clear();
    for (Chunk& chunk : chunks_) {
        vkDestroyBuffer(device_, chunk.buffer, nullptr);
        vkFreeMemory(device_, chunk.memory, nullptr);
    }
    chunks_.clear();
    DestroyMapped(zero_);
    if (timestamps_) vkDestroyQueryPool(device_, timestamps_, nullptr);
    if (uiPool_) vkDestroyDescriptorPool(device_, uiPool_, nullptr);
    if (uiLayout_) vkDestroyDescriptorSetLayout(device_, uiLayout_, nullptr);
    if (pipelineLayout_) vkDestroyPipelineLayout(device_, pipelineLayout_, nullptr);
    if (mainLayout_) vkDestroyDescriptorSetLayout(device_, mainLayout_, nullptr);
    for (VkSampler& sampler : samplers_) {
        if (sampler) vkDestroySampler(device_, sampler, nullptr);
        sampler = VK_NULL_HANDLE;
    }
    if (timeline_) vkDestroySemaphore(device_, timeline_, nullptr);
    timestamps_ = VK_NULL_HANDLE;
    uiPool_ = VK_NULL_HANDLE;
    uiLayout_ = VK_NULL_HANDLE;
    pipelineLayout_ = VK_NULL_HANDLE;
    mainLayout_ = VK_NULL_HANDLE;
    timeline_ = VK_NULL_HANDLE;
    // Vulkan wants everything made from the device destroyed before it.
    vkDestroyDevice(device_, nullptr);
    // With device_ null, a second Shutdown takes the short path at the top.
    device_ = VK_NULL_HANDLE;
    queue_ = VK_NULL_HANDLE;
    ReleaseInstance();
    running_ = false;
}

}  // namespace vesk::gpu
