#pragma once
// How long each phase of a frame took, in milliseconds: smoothed for the stats overlay, and
// the last frame's own for the hitch log. Only the frame writes them.
namespace qz {

struct FrameTimes {
    float frameWaitMs = 0;  // the wait for the display before the frame
    float frameWaitAverage = 0;
    float updateMs = 0, uiMs = 0, ticksMs = 0, scriptsMs = 0, soundMs = 0, handOverMs = 0;
    double lastTicksMs = 0, lastScriptsMs = 0, lastSoundMs = 0;  // this frame's, unsmoothed
    float renderTimes[2] = {0, 0};  // the render worker's sending and showing of the last frame
    float renderMs = 0, presentMs = 0;
    float uiRenderMs = 0;
    double lastTimesLine = 0;  // the application clock at the last QZ_TIMES line
};

}  // namespace qz
