#pragma once
// The engine's one abstract graphics device. Everything that draws goes through it;
// the back ends (Vulkan here) implement it and nothing outside them names a native
// graphics object. Failures are values: Init returns false with a short reason,
// creation returns an empty handle, state operations given an empty handle do nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

struct SDL_Window;

namespace vesk::gpu {

// The graphics APIs, in the factory's order of fall-back.
enum class Api : uint8_t { Direct3D12 = 0, Direct3D11 = 1, Vulkan = 2 };

// What Init is given: the SDL window and its native handle (an X11 window id here).
struct WindowTarget {
    SDL_Window* window = nullptr;
    void* hwnd = nullptr;
};

struct DeviceInfo {
    Api api = Api::Direct3D11;  // meaningful after a successful Init
    bool software = false;      // the device runs on a software adapter
    uint64_t videoMemoryMB = 0; // dedicated video memory in MiB
    std::string adapterName;    // UTF-8
};

enum class Format : uint8_t {
    RGBA8 = 0,
    RGBA8Srgb = 1,
    BGRA8 = 2,
    Depth32F = 3,
    R8UInt = 4,
    R16UInt = 5,
    R16SInt = 6,
    R32UInt = 7,
    RG32UInt = 8,
    RGBA32SInt = 9,
    RGBA32Float = 10,
};

// Bytes per texel of a format; 0 for a code outside the table.
int BytesPerPixel(Format format);

// Any value other than Index is a vertex buffer. Index buffers hold 32-bit indices.
enum class BufferKind : uint8_t { Vertex = 0, Index = 1 };

struct TextureDesc {
    int32_t width = 1;   // below 1 becomes 1
    int32_t height = 1;  // below 1 becomes 1
    Format format = Format::RGBA8;
    int32_t samples = 1;  // below 1 becomes 1
    bool renderTarget = false;
    bool sampled = true;
    bool mips = false;
    int32_t layers = 1;  // below 1 becomes 1
    bool arrayView = false;
    int32_t volumeDepth = 1;  // 2 or more makes a volume texture
};

struct TextureRegion {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;   // below 1: up to the texture's edge
    int32_t height = 0;  // below 1: up to the texture's edge
    int32_t layer = 0;
    int32_t z = 0;            // volume textures only: first slice
    int32_t volumeDepth = 0;  // volume textures only: slice count, below 1 up to the last
};

// Handles of shared ownership; each back end derives its own record from these.
struct Buffer {
    virtual ~Buffer() = default;
    uint64_t size = 0;
    bool dynamic = false;
};

struct Texture {
    virtual ~Texture() = default;
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    int32_t mipLevels = 1;
    Format format = Format::RGBA8;
    bool renderTarget = false;
    bool isDepth = false;
    bool sampled = true;
    int32_t layers = 1;
    int32_t volumeDepth = 1;
    ImTextureID uiTexture = nullptr;  // what the interface draws this texture under
};

enum class VertexLayout : uint8_t { None = 0, Mesh = 1, Flat = 2, Segment = 3 };
enum class CullMode : uint8_t { Back = 0, None = 1, Front = 2 };
enum class DepthMode : uint8_t { Off = 0, TestWrite = 1, Test = 2 };
enum class BlendMode : uint8_t { Opaque = 0, Alpha = 1, NoColor = 2, Factor = 3, Additive = 4 };

struct PipelineDesc {
    const void* vertexCode = nullptr;
    size_t vertexCodeSize = 0;
    const void* vertexSpirv = nullptr;
    size_t vertexSpirvSize = 0;
    const void* pixelCode = nullptr;
    size_t pixelCodeSize = 0;
    const void* fragmentSpirv = nullptr;
    size_t fragmentSpirvSize = 0;
    VertexLayout layout = VertexLayout::None;
    CullMode cull = CullMode::Back;
    bool frontCounterClockwise = true;
    bool multisample = true;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0;
    float depthBiasClamp = 0;
    DepthMode depthMode = DepthMode::TestWrite;
    BlendMode blend = BlendMode::Opaque;
};

struct Pipeline {
    virtual ~Pipeline() = default;
    PipelineDesc desc;
};

using BufferRef = std::shared_ptr<Buffer>;
using TextureRef = std::shared_ptr<Texture>;
using PipelineRef = std::shared_ptr<Pipeline>;

// An interface texture the interface library asks the device to make, change or drop
// (the font atlas and the pictures the interface draws). The library of this build has
// no texture record of its own, so the engine keeps this one.
struct UiTextureData {
    enum class Status : uint8_t { Ok, WantCreate, WantUpdates, WantDestroy };
    Status status = Status::WantCreate;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // RGBA, 4 bytes a texel, rows top to bottom
    TextureRegion update;         // the part to write for WantUpdates
    TextureRef texture;           // what the device made
    ImTextureID texId = nullptr;  // what the interface draws it under
};

// A picture already drawn on the device that the interface puts back in place of drawing
// it again: where the paste callback stands in a draw list, the source's pixels of the
// rectangle (target pixels, x1 and y1 past the end) are copied to the same place of the
// target. The source is a render target of the window's format and at least the target's size.
struct UiPaste {
    TextureRef source;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

// The device. The 51 operations keep this order in every back end.
class Device {
public:
    virtual ~Device() = default;
    virtual bool Init(const WindowTarget& target, std::string& error) = 0;
    virtual void Shutdown() = 0;
    virtual const DeviceInfo& Info() const = 0;
    virtual void Resize(int32_t width, int32_t height) = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void WaitForFrame() = 0;
    virtual void SetFrameLatency(int32_t frames) = 0;
    virtual void BeginFrame(const float clearColour[4]) = 0;
    virtual void Present(bool vsync) = 0;
    virtual void Flush() = 0;
    virtual void* NativeDevice() = 0;
    virtual void* NativeContext() = 0;
    virtual bool IsLost(std::string* reason = nullptr) = 0;
    virtual BufferRef CreateBuffer(BufferKind kind, uint64_t size, const void* data, bool dynamic) = 0;
    virtual TextureRef CreateTexture(const TextureDesc& desc, const void* texels, uint32_t rowPitch) = 0;
    virtual PipelineRef CreatePipeline(const PipelineDesc& desc) = 0;
    virtual int32_t SupportedSamples(int32_t wanted) = 0;
    virtual void* MapBuffer(const BufferRef& buffer, uint64_t bytes) = 0;
    virtual void UnmapBuffer(const BufferRef& buffer) = 0;
    virtual void SetRenderTarget(const TextureRef& colour, const TextureRef& depth) = 0;
    virtual void ClearColor(const TextureRef& texture, const float colour[4]) = 0;
    virtual void ClearDepth(const TextureRef& texture, float depth) = 0;
    virtual void SetViewport(int32_t width, int32_t height) = 0;
    virtual void SetPipeline(const PipelineRef& pipeline) = 0;
    virtual void SetVertexBuffers(const BufferRef& vertices, uint32_t vertexStride, const BufferRef& instances,
                                  uint32_t instanceStride) = 0;
    virtual void SetIndexBuffer(const BufferRef& buffer) = 0;
    virtual void SetConstants(int32_t slot, const void* data, size_t size) = 0;
    virtual void SetTexture(int32_t slot, const TextureRef& texture) = 0;
    virtual int32_t TextureSlotCount() const = 0;
    virtual bool UpdateTexture(const TextureRef& texture, const TextureRegion& region, const void* data,
                               uint32_t rowPitch, uint32_t slicePitch) = 0;
    virtual void SetBlendFactor(float factor) = 0;
    virtual void Draw(uint32_t vertexCount) = 0;
    virtual void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t firstInstance,
                                      int32_t baseVertex) = 0;
    virtual void DrawIndexed(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex) = 0;
    virtual void DrawIndexedInstancedRange(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex,
                                           uint32_t instanceCount, uint32_t firstInstance) = 0;
    virtual void CopyTexture(const TextureRef& destination, const TextureRef& source) = 0;
    virtual void CopyTextureRegion(const TextureRef& destination, const TextureRef& source, int32_t width,
                                   int32_t height) = 0;
    virtual void ResolveTexture(const TextureRef& destination, const TextureRef& source) = 0;
    virtual void GenerateMips(const TextureRef& texture) = 0;
    virtual bool ReadPixels(const TextureRef& texture, int32_t width, int32_t height, std::vector<uint8_t>& out) = 0;
    virtual void BeginGpuTimer() = 0;
    virtual void EndGpuTimer() = 0;
    virtual float GpuMilliseconds() const = 0;
    virtual bool InitUi() = 0;
    virtual void ShutdownUi() = 0;
    virtual void NewUiFrame() = 0;
    virtual void RenderUi(ImDrawData* drawData) = 0;
    virtual void UpdateUiTexture(UiTextureData& texture) = 0;
    virtual ImDrawCallback UiBlendCallback() = 0;
    // The draw-list callback that pastes a UiPaste given as its data, or null where the
    // back end can't copy into the window's pictures (the caller then draws the picture).
    virtual ImDrawCallback UiPasteCallback() { return nullptr; }
};

}  // namespace vesk::gpu
