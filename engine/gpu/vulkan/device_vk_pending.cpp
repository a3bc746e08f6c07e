// Buffers, textures, pipelines, drawing and the interface renderer of the Vulkan device.
// This device does not make them yet: creation gives empty handles, drawing records
// nothing and the interface renderer does not start, which callers already handle as a
// refusal.
#include "engine/gpu/vulkan/device_vk.h"

namespace vesk::gpu {

BufferRef DeviceVk::CreateBuffer(BufferKind, uint64_t, const void*, bool) { return nullptr; }
TextureRef DeviceVk::CreateTexture(const TextureDesc&, const void*, uint32_t) { return nullptr; }
PipelineRef DeviceVk::CreatePipeline(const PipelineDesc&) { return nullptr; }
void* DeviceVk::MapBuffer(const BufferRef&, uint64_t) { return nullptr; }
void DeviceVk::SetPipeline(const PipelineRef&) {}
void DeviceVk::SetVertexBuffers(const BufferRef&, uint32_t, const BufferRef&, uint32_t) {}
void DeviceVk::SetIndexBuffer(const BufferRef&) {}
void DeviceVk::SetConstants(int32_t, const void*, size_t) {}
bool DeviceVk::UpdateTexture(const TextureRef&, const TextureRegion&, const void*, uint32_t, uint32_t) { return false; }
void DeviceVk::Draw(uint32_t) {}
void DeviceVk::DrawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t) {}
void DeviceVk::DrawIndexed(uint32_t, uint32_t, int32_t) {}
void DeviceVk::DrawIndexedInstancedRange(uint32_t, uint32_t, int32_t, uint32_t, uint32_t) {}
bool DeviceVk::InitUi() { return false; }
void DeviceVk::ShutdownUi() {}
void DeviceVk::RenderUi(ImDrawData*) {}
void DeviceVk::UpdateUiTexture(UiTextureData&) {}
ImDrawCallback DeviceVk::UiBlendCallback() { return nullptr; }

}  // namespace vesk::gpu
