#pragma once
// The interface library started on the device for the probe's windowed modes, and the
// frame loop they share.
#include <functional>
#include <string>

#include "engine/gpu/device.h"

namespace vesk::gpu::probe {

struct UiFrameHooks {
    std::function<void(int frame)> build;     // the interface's windows and draw lists
    std::function<void(int frame)> beforeUi;  // device work before the window's frame begins
    float clear[4] = {0, 0, 0, 1};
};

class UiSession {
public:
    // Makes the interface context, starts the device's interface renderer and uploads
    // the font; says why on standard error when it could not.
    explicit UiSession(Device& device);
    ~UiSession();
    UiSession(const UiSession&) = delete;
    UiSession& operator=(const UiSession&) = delete;

    bool Started() const { return started_; }
    // Draws the frames given and writes the last one to `screenshot` when a name is
    // given; 0 when all went well.
    int Run(int frames, const std::string& screenshot, const UiFrameHooks& hooks);

private:
    Device& device_;
    UiTextureData font_;
    bool started_ = false;
};

}  // namespace vesk::gpu::probe
