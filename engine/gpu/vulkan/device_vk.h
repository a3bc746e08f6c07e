#pragma once
// The Vulkan 1.3 back end of the graphics device. Only the back end's own sources, the
// factory, the probe tool and the tests include this header; everything else reaches the
// device through vesk::gpu::Device.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/gpu/device.h"
#include "engine/gpu/vulkan/memory_rules.h"
#include "engine/gpu/vulkan/shader_reflection.h"
#include "engine/gpu/vulkan/vk.h"

namespace vesk::gpu {

class DeviceVk;
struct TextureVk;
struct PipelineVk;

// Shared by the device and every resource it made, so that a resource may outlive its
// device: once the device has shut down, `device` is null and releases queue nothing.
struct Link {
    std::mutex mutex;
    DeviceVk* device = nullptr;
    std::set<TextureVk*> textures;    // live textures made by CreateTexture
    std::set<PipelineVk*> pipelines;  // live pipelines made by CreatePipeline
};

struct BufferVk : Buffer {
    ~BufferVk() override;
    std::shared_ptr<Link> link;
    VkBuffer nativeBuffer = VK_NULL_HANDLE;  // its chunk's, or the arena of its last MapBuffer
    uint64_t offset = 0;
    int32_t chunk = -1;  // -1 for dynamic buffers
    uint64_t allocatedSize = 0;
    uint64_t mappedSize = 0;
};
using BufferVkRef = std::shared_ptr<BufferVk>;

struct TextureVk : Texture {
    ~TextureVk() override;
    std::shared_ptr<Link> link;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkFormat vkFormat = VK_FORMAT_UNDEFINED;
    VkImageLayout currentLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImageLayout restingLayout = VK_IMAGE_LAYOUT_GENERAL;
    VkDescriptorSet uiSet = VK_NULL_HANDLE;
    bool swapImage = false;
    bool touched = false;
};
using TextureVkRef = std::shared_ptr<TextureVk>;

struct PipelineVk : Pipeline {
    ~PipelineVk() override;
    struct Variant {
        VkFormat colour = VK_FORMAT_UNDEFINED;
        VkFormat depth = VK_FORMAT_UNDEFINED;
        int32_t samples = 1;
        VkPipeline pipeline = VK_NULL_HANDLE;
    };
    std::array<ImageKind, 17> imageKinds{};
    VkShaderModule vertexModule = VK_NULL_HANDLE;
    VkShaderModule fragmentModule = VK_NULL_HANDLE;
    std::vector<Variant> variants;
    std::shared_ptr<Link> link;
};

// The entry points the frame cycle waits on, and its clock. They call Vulkan and the
// steady clock unless replaced; tests wrap them to inject time-outs, failures and time.
struct VkWaitCalls {
    std::function<VkResult(VkDevice, VkSwapchainKHR, uint64_t timeoutNs, VkSemaphore, uint32_t* image)> acquire;
    std::function<VkResult(VkDevice, VkSemaphore timeline, uint64_t value, uint64_t timeoutNs)> waitTimeline;
    std::function<uint64_t(VkDevice, VkSemaphore timeline)> timelineValue;
    std::function<VkResult(VkQueue)> waitIdle;  // the wait after a stepped submission
    std::function<std::chrono::steady_clock::time_point()> now;
};

class DeviceVk final : public Device {
public:
    DeviceVk();
    ~DeviceVk() override;
    DeviceVk(const DeviceVk&) = delete;
    DeviceVk& operator=(const DeviceVk&) = delete;

    bool Init(const WindowTarget& target, std::string& error) override;
    void Shutdown() override;
    const DeviceInfo& Info() const override { return info_; }
    void Resize(int32_t width, int32_t height) override;
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    void WaitForFrame() override;
    void SetFrameLatency(int32_t frames) override;
    void BeginFrame(const float clearColour[4]) override;
    void Present(bool vsync) override;
    void Flush() override;
    void* NativeDevice() override { return nullptr; }
    void* NativeContext() override { return nullptr; }
    bool IsLost(std::string* reason = nullptr) override;
    BufferRef CreateBuffer(BufferKind kind, uint64_t size, const void* data, bool dynamic) override;
    TextureRef CreateTexture(const TextureDesc& desc, const void* texels, uint32_t rowPitch) override;
    PipelineRef CreatePipeline(const PipelineDesc& desc) override;
    int32_t SupportedSamples(int32_t wanted) override;
    void* MapBuffer(const BufferRef& buffer, uint64_t bytes) override;
    void UnmapBuffer(const BufferRef& buffer) override {}
    void SetRenderTarget(const TextureRef& colour, const TextureRef& depth) override;
    void ClearColor(const TextureRef& texture, const float colour[4]) override;
    void ClearDepth(const TextureRef& texture, float depth) override;
    void SetViewport(int32_t width, int32_t height) override;
    void SetPipeline(const PipelineRef& pipeline) override;
    void SetVertexBuffers(const BufferRef& vertices, uint32_t vertexStride, const BufferRef& instances,
                          uint32_t instanceStride) override;
    void SetIndexBuffer(const BufferRef& buffer) override;
    void SetConstants(int32_t slot, const void* data, size_t size) override;
    void SetTexture(int32_t slot, const TextureRef& texture) override;
    int32_t TextureSlotCount() const override { return kTextureSlots; }
    bool UpdateTexture(const TextureRef& texture, const TextureRegion& region, const void* data, uint32_t rowPitch,
                       uint32_t slicePitch) override;
    void SetBlendFactor(float factor) override;
    void Draw(uint32_t vertexCount) override;
    void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t firstInstance,
                              int32_t baseVertex) override;
    void DrawIndexed(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex) override;
    void DrawIndexedInstancedRange(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex,
                                   uint32_t instanceCount, uint32_t firstInstance) override;
    void CopyTexture(const TextureRef& destination, const TextureRef& source) override;
    void CopyTextureRegion(const TextureRef& destination, const TextureRef& source, int32_t width,
                           int32_t height) override;
    void ResolveTexture(const TextureRef& destination, const TextureRef& source) override;
    void GenerateMips(const TextureRef&) override {}
    bool ReadPixels(const TextureRef& texture, int32_t width, int32_t height, std::vector<uint8_t>& out) override;
    void BeginGpuTimer() override;
    void EndGpuTimer() override;
    float GpuMilliseconds() const override { return gpuMilliseconds_; }
    bool InitUi() override;
    void ShutdownUi() override;
    void NewUiFrame() override {}
    void RenderUi(ImDrawData* drawData) override;
    void UpdateUiTexture(UiTextureData& texture) override;
    ImDrawCallback UiBlendCallback() override;
    ImDrawCallback UiPasteCallback() override;

    // Back-end operations.
    bool ChooseChip(std::string& error);
    bool CreateLogicalDevice(std::string& error);
    bool CreateFixedObjects();
    void ReleaseInstance();
    bool CreateSwapChain(std::string& error);
    void DestroySwapChain();
    void RecreateSwapChain();
    bool AcquireImage();
    uint64_t Submit(VkSemaphore presentSemaphore);
    void WaitForSubmit(uint64_t n);
    uint64_t CompletedSubmit();
    bool GiveUp(const std::string& reason);
    // On a device given up on: lets the chip finish what it was sent, for as long as a frame
    // waits before giving up at most, before objects that work may use are destroyed.
    void SettleAfterLoss();
    void DeferRelease(std::function<void()> release);
    void RunReleases(bool force);
    void BeginCommands(bool frameReset);
    bool OpenRendering();
    void FinishRendering();
    void Barrier(VkCommandBuffer commands, VkImage image, bool depth, VkImageLayout from, VkImageLayout to);
    void Transition(const TextureVkRef& texture, VkImageLayout layout);
    void RestoreLayouts(bool all);
    // Copies a paste's rectangle into the current colour target, between two parts of the
    // interface's drawing. Into a target that holds nothing but its pending clear, the copy
    // comes first and the clear is left to the pixels around the rectangle.
    void PasteUi(const UiPaste& paste);
    // The part of the current colour target a paste covers (clamped to the target and its
    // source); false when it covers nothing.
    bool PasteRectangle(const UiPaste& paste, VkRect2D& rect) const;
    // Copies the rectangle at x, y of one texture to the same place of the other, outside
    // any rendering.
    void CopyRectangle(const TextureVkRef& to, const TextureVkRef& from, int32_t x, int32_t y, int32_t width,
                       int32_t height);
    // Readies a texture to be written by a transfer.
    void TransferTarget(const TextureVkRef& texture);
    bool CreateMappedBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory,
                            void*& mapped);
    int FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags wanted) const;
    // Allocates memory of the first type that fits the requirements and has the wanted
    // properties into memory; false when no type fits or the allocation fails.
    bool AllocateMemory(const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted, VkDeviceMemory& memory);
    // Destroys a texture's native objects; run from the release queue.
    void ReleaseTextureObjects(VkImage image, VkDeviceMemory memory, VkImageView view, VkDescriptorSet uiSet);
    void ReleasePipelineObjects(std::vector<PipelineVk::Variant> variants, VkShaderModule vertex,
                                VkShaderModule fragment);
    // Forgets a pipeline that is being destroyed when it is the current one.
    void PipelineGone(const PipelineVk* pipeline);
    void ReleaseBufferRange(int32_t chunk, uint64_t offset, uint64_t length);
    bool AllocChunkRange(uint64_t size, BufferVk& buffer);
    uint8_t* AllocStaging(uint64_t size, VkBuffer& buffer, uint64_t& offset);
    uint8_t* AllocFrameMemory(uint64_t size, uint64_t alignment, uint64_t room, VkBuffer& buffer, uint64_t& offset);
    VkCommandBuffer UploadCommands();
    bool CreateDefaultTextures();
    VkPipeline GetPipelineVariant(PipelineVk& pipeline);
    bool PrepareDraw();
    VkDescriptorSet BuildDescriptorSet();

    // For the probe tool and the tests: the entry points the frame cycle waits on, the
    // swap image taken by BeginFrame (empty outside a frame) and the counters.
    VkWaitCalls& WaitCalls() { return calls_; }
    TextureRef CurrentSwapImage() const;
    uint64_t LastSubmit() const { return lastSubmit_.load(); }
    uint64_t LastPresentedSubmit() const { return lastPresented_.load(); }
    uint64_t PicturesShown() const { return picturesShown_; }
    uint64_t SwapChainsMade() const { return swapChainsMade_; }
    bool HasSwapChain() const { return swapchain_ != VK_NULL_HANDLE; }
    bool Running() const { return running_; }
    size_t ChunkCount() const { return chunks_.size(); }
    size_t PendingReleases() {
        std::lock_guard lock(releaseMutex_);
        return releases_.size();
    }
    uint64_t ChunkSize(size_t i) const { return chunks_[i].size; }
    uint32_t DrawsSinceSubmit() const { return drawsSinceSubmit_; }
    // Descriptor sets bound for draws since the device started.
    uint64_t DescriptorSetBinds() const { return descriptorSetBinds_; }
    // Pixels that colour clears have written since the device started: on a software chip
    // each is a write of memory, and a whole window's worth costs about as much as a copy.
    uint64_t ColourPixelsCleared() const { return colourPixelsCleared_; }
    VkImageLayout LayoutOf(const TextureRef& texture) const;
    VkFormat WindowFormat() const { return windowFormat_; }

    static constexpr int kFrames = 3;
    static constexpr int kTextureSlots = 17;

    static constexpr uint64_t kConstantSlotBytes = 16384;

    // Host-visible memory the processor writes, mapped for its whole life.
    struct Mapped {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint8_t* mapped = nullptr;
        uint64_t size = 0;
        uint64_t used = 0;
    };
    using Arena = Mapped;
    using StagingBuffer = Mapped;
    struct Chunk {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint64_t size = 0;
        RangeList free;
    };
    struct UploadPool {
        VkCommandPool pool = VK_NULL_HANDLE;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        uint64_t submit = 0;
    };
    struct ConstantSlot {
        std::vector<uint8_t> data;
        VkBuffer buffer = VK_NULL_HANDLE;
        uint64_t offset = 0;
        uint64_t stamp = 0;
    };
    struct Frame {
        VkCommandPool pool = VK_NULL_HANDLE;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkSemaphore acquireSemaphore = VK_NULL_HANDLE;
        std::vector<Arena> arenas;
        size_t arenaCursor = 0;
        std::vector<VkDescriptorPool> pools;
        size_t poolCursor = 0;
        uint64_t submit = 0;
        bool timerWritten = false;
    };
    struct UiState;
    struct ReleaseEntry {
        uint64_t tag = 0;
        std::function<void()> release;
    };

private:
    bool CreateSurface(const WindowTarget& target, bool vulkanWindow, std::string& error);
    bool CreateFrames();
    void ReadGpuTimer(Frame& frame);
    void FreeTextureNow(TextureVk& texture);
    void FreePipelineNow(PipelineVk& pipeline);
    void DestroyMapped(Mapped& memory);
    bool CreateMapped(uint64_t size, VkBufferUsageFlags usage, Mapped& out);
    void DestroyUploadPool(UploadPool& pool);
    bool WriteUiSet(TextureVk& texture);
    // Whether a picture of this image's kind can live in a linear image the processor writes
    // itself: on a software device only, where every image is in the processor's memory.
    bool WritesDirectly(const VkImageCreateInfo& image) const;
    // Writes the rows into a linear image's memory (mapped for this).
    bool WriteRows(const TextureVk& texture, const uint8_t* rows, uint64_t rowBytes, uint64_t pitch);
    // The interface pipelines for the targets rendering is open on.
    const std::array<VkPipeline, 3>* UiPipelines();

    // The window.
    SDL_Window* window_ = nullptr;
    bool libraryLoaded_ = false;
    // Instance level.
    VkInstance instance_ = VK_NULL_HANDLE;
    VkSurfaceKHR surface_ = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
    VkPhysicalDevice chip_ = VK_NULL_HANDLE;
    VkPhysicalDeviceLimits limits_{};
    VkPhysicalDeviceMemoryProperties memory_{};
    float timestampPeriod_ = 1.0f;
    uint32_t queueFamily_ = 0;
    // Device level.
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
    VkSemaphore timeline_ = VK_NULL_HANDLE;
    VkQueryPool timestamps_ = VK_NULL_HANDLE;
    bool depthBiasClampSupported_ = false;
    // Fixed binding objects.
    std::array<VkSampler, 3> samplers_{};
    VkDescriptorSetLayout mainLayout_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout uiLayout_ = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout_ = VK_NULL_HANDLE;
    VkDescriptorPool uiPool_ = VK_NULL_HANDLE;
    // Locks.
    std::mutex uiSetMutex_;
    std::mutex uploadMutex_;
    std::mutex releaseMutex_;
    bool uiStarted_ = false;
    // Frames.
    std::array<Frame, kFrames> frames_{};
    int32_t frameIndex_ = 0;
    uint64_t frameCounter_ = 1;
    // Counters.
    std::atomic<uint64_t> lastPresented_{0};
    uint64_t picturesShown_ = 0;
    uint64_t submitsMade_ = 0;
    uint32_t drawsSinceSubmit_ = 0;
    int32_t extraSubmitsToLog_ = 0;
    uint64_t swapChainsMade_ = 0;
    // Lost state.
    std::atomic<bool> lost_{false};
    std::mutex lostMutex_;
    std::string lostReason_;
    // Submissions and releases.
    std::atomic<uint64_t> lastSubmit_{0};
    std::vector<ReleaseEntry> releases_;
    VkCommandBuffer recording_ = VK_NULL_HANDLE;
    // Uploads.
    UploadPool upload_;
    bool uploadOpen_ = false;
    std::vector<UploadPool> reusePools_;
    std::vector<StagingBuffer> staging_;
    std::vector<Chunk> chunks_;
    Mapped zero_;
    // Default textures, kind 0 being the white texture.
    TextureVkRef white_;
    std::array<TextureVkRef, kImageKinds> defaults_{};
    std::shared_ptr<Link> link_;
    // Swap chain.
    VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
    VkFormat windowFormat_ = VK_FORMAT_UNDEFINED;
    bool swapTransferDst_ = false;  // the window's pictures may be written by copies
    std::vector<TextureVkRef> swapImages_;
    std::vector<VkSemaphore> renderDone_;
    uint32_t imageIndex_ = 0;
    uint32_t imageCount_ = 0;
    bool imageAcquired_ = false;
    bool acquireWaitPending_ = false;
    bool vsync_ = true;
    bool running_ = false;
    int32_t width_ = 1;
    int32_t height_ = 1;
    std::atomic<int32_t> frameLatency_{1};  // set by the render thread, read by WaitForFrame
    DeviceInfo info_;
    // Drawing state.
    TextureVkRef colourTarget_;
    TextureVkRef depthTarget_;
    std::array<TextureVkRef, kTextureSlots> slots_{};
    std::vector<TextureVkRef> awayFromRest_;
    int32_t viewportWidth_ = 1;
    int32_t viewportHeight_ = 1;
    float blendFactor_ = 1.0f;
    bool rendering_ = false;
    bool pendingColourClear_ = false;
    // The rectangle a paste has filled since the pending colour clear was asked for, which the
    // clear leaves alone; empty when there is none.
    VkRect2D clearSpared_{};
    bool pendingDepthClear_ = false;
    bool pipelineDirty_ = true;
    bool viewportDirty_ = true;
    bool descriptorsDirty_ = true;
    bool vertexBuffersDirty_ = true;
    bool indexBufferDirty_ = true;
    std::array<float, 4> clearColour_{};
    float clearDepth_ = 1.0f;
    VkFormat colourFormat_ = VK_FORMAT_UNDEFINED;
    VkFormat depthFormat_ = VK_FORMAT_UNDEFINED;
    int32_t targetSamples_ = 1;
    PipelineVk* currentPipeline_ = nullptr;
    VkPipeline boundPipeline_ = VK_NULL_HANDLE;
    std::array<ConstantSlot, 6> constants_{};
    std::array<VkBuffer, 6> writtenUniforms_{};
    VkDescriptorSet currentSet_ = VK_NULL_HANDLE;
    // The set and dynamic offsets bound in the command buffer being recorded.
    bool setBound_ = false;
    VkDescriptorSet boundSet_ = VK_NULL_HANDLE;
    std::array<uint32_t, 6> boundOffsets_{};
    uint64_t descriptorSetBinds_ = 0;
    uint64_t colourPixelsCleared_ = 0;
    std::array<VkBuffer, 2> vertexBuffers_{};
    std::array<uint64_t, 2> vertexOffsets_{};
    VkBuffer indexBuffer_ = VK_NULL_HANDLE;
    uint64_t indexOffset_ = 0;
    int32_t renderTargetsLogged_ = 0;
    int32_t pipelinesLogged_ = 0;
    std::unique_ptr<UiState> ui_;
    bool timerRunning_ = false;
    float gpuMilliseconds_ = 0;

    VkWaitCalls calls_;
};

}  // namespace vesk::gpu
