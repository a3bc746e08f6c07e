#pragma once
// The game's handle on the graphics device: the choice of graphics API, the guard
// against a Vulkan start that never finished, the status line, low-end tuning and the
// lost-device check.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/foundation/settings.h"
#include "engine/gpu/device.h"
#include "engine/gpu/make_device.h"

namespace vesk {

class Renderer {
public:
    std::unique_ptr<gpu::Device> device;
    std::string message;          // what did not start and what runs instead; empty when all went as asked
    std::atomic<bool> vsync{true};  // written by the render job before each present
    bool fellBack = false;        // the crash guard replaced Vulkan at this start
    std::atomic<int> presented{0};  // frames presented since start (render thread)

    // Starts the device from the settings; on failure shows the error box.
    bool Start(Settings& settings, void* nativeWindow);
    // The API choice, the crash guard and the device; fills `message`.
    bool Open(const gpu::WindowTarget& target, int api);
    // True when it has just found the device lost and asked the program to quit;
    // `reported` keeps it from asking twice.
    bool CheckLost(Settings& settings, const std::string& title, bool& reported);
    // "Direct3D 12", "Direct3D 11", "Vulkan", or "?" without a device.
    const char* ApiName() const;
    // Counts one present and clears the crash-guard marker at the 120th on Vulkan.
    void NotePresented();

    // Tests replace how devices are made and where the marker lives.
    gpu::DeviceMakers makers = gpu::BuiltInDeviceMakers();
    std::filesystem::path userFolder;  // empty: the user folder
    std::filesystem::path MarkerPath() const;
};

// The API number a `renderer` setting or VESK_RENDERER value asks for: exactly "d3d11"
// is 1, exactly "vulkan" 2, anything else 0.
int ApiNumber(const std::string& key);

}  // namespace vesk

namespace vesk::app {

// The status line of the graphics start, read by the crash report without allocating.
extern char GraphicsStatusLine[320];
void SetGraphicsStatusLine(const std::string& line);

// "Graphics: Vulkan on <adapter> (<n> MB, software)" and "; " and the message when any.
std::string MakeGraphicsStatusLine(const char* apiName, const gpu::DeviceInfo& info, const std::string& message);

// Lowers quality settings once on a weak chip; true when the settings changed and were
// due to be saved (tuned was below 4).
bool LowEndTuning(Settings& settings, const gpu::DeviceInfo& info);

// The "Graphics" submenu of View > Performance.
void DrawGraphicsMenu(Settings& settings, const Renderer& renderer);

}  // namespace vesk::app
