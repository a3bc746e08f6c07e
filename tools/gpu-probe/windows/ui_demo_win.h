#pragma once
#include <string>

#include "engine/gpu/device.h"
#include "engine/gpu/win32/win32_window.h"

namespace vesk::gpu::probe {

// gpu-probe.exe --ui-demo: an interface frame through the device's interface operations
// (a picture through its uiTexture, quads in the normal, additive and multiply blends, a
// clipped quad), drawn for the frames asked; the last frame's pixels at chosen spots are
// checked against the blend arithmetic and, with a file name, saved as a PNG. 0 when all
// held; kChecksSkipped when the driver drops descriptor tables, so no picture can show.
int RunUiDemoWin(Device& device, Win32Window& window, int frames, const std::string& screenshot);

}  // namespace vesk::gpu::probe
