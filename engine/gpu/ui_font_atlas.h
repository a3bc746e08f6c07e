#pragma once
#include "engine/gpu/device.h"

namespace vesk::gpu {

// Makes the current interface context's font atlas into a texture on the device and tells
// the interface library its id; false when the device's interface renderer refuses it.
bool UploadFontAtlas(Device& device, UiTextureData& font);

}  // namespace vesk::gpu
