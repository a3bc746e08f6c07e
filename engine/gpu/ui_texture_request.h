#pragma once
#include "engine/gpu/device.h"

namespace vesk::gpu {

// Carries out what the interface library asks of one of its textures through the device's
// own texture operations: makes it (RGBA8, sampled) and hands out its uiTexture as the id,
// writes the region marked for update, or drops it. The status becomes Ok when that was
// done; a request with too few pixels or a region outside them is left pending.
void ApplyUiTextureRequest(Device& device, UiTextureData& texture);

}  // namespace vesk::gpu
