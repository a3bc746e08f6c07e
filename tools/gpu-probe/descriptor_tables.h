#pragma once
// Whether a draw's descriptor table reaches the shaders. Under Direct3D 12 some drivers drop
// the tables (vkd3d on lavapipe, which lacks descriptor indexing): constant slot 0 and the
// textures then read zero while root constants (slot 1) still arrive, so checks that sample
// textures can't pass there whatever the device does.
#include "engine/gpu/device.h"

namespace vesk::gpu::probe {

enum class TableSupport { Works, Dropped, DrawingFails };

constexpr const char* kTablesDropped = "descriptor tables don't reach the shaders on this driver";
// The probe's exit code when its checks couldn't run on this driver (CTest: skipped).
constexpr int kChecksSkipped = 77;

// Draws one full-screen triangle with constants in slots 0 and 1 and reads which arrived.
// Only Direct3D 12 draws tables; other devices answer Works without drawing.
TableSupport ProbeDescriptorTables(Device& device);

}  // namespace vesk::gpu::probe
