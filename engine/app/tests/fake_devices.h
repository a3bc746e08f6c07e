#pragma once
// Device makers for the graphics front end's tests, built on the recording device.
#include <memory>

#include "engine/gpu/make_device.h"
#include "engine/gpu/tests/recording_device.h"

namespace vesk::app::testing {

using gpu::testing::Journal;
using gpu::testing::RecordingDevice;

// How each API behaves in a test: left out of the build, failing, or starting.
enum class Fake { Absent, Fails, Starts };

inline gpu::DeviceMakers FakeMakers(Journal journal, Fake d3d12, Fake d3d11, Fake vulkan) {
    const Fake behaviour[3] = {d3d12, d3d11, vulkan};
    const char* names[3] = {"Direct3D 12", "Direct3D 11", "Vulkan"};
    gpu::DeviceMakers makers;
    for (int i = 0; i < 3; ++i) {
        if (behaviour[i] == Fake::Absent) continue;
        const bool starts = behaviour[i] == Fake::Starts;
        makers[i] = [journal, name = names[i], i, starts] {
            return std::make_unique<RecordingDevice>(journal, name, static_cast<gpu::Api>(i), starts, "no chip");
        };
    }
    return makers;
}

}  // namespace vesk::app::testing
