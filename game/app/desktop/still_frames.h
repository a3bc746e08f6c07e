#pragma once
// Still screens (app_still.cpp): a frame whose picture is the one on screen already is not
// drawn again, and after a few such frames the loop waits for an event between frames.
#include <cstdint>

namespace qz {

struct StillFrames {
    static constexpr int kFramesBeforeWaiting = 3;
    static constexpr int kWaitMs = 100;
    static constexpr int kWaitWithAiMs = 50;
    bool redraw = true;             // the next frame is drawn whatever its picture
    int stillFrames = 0;            // frames in a row that were not drawn
    std::uint64_t framesDrawn = 0;  // frames handed to the device since the start
};

}  // namespace qz
