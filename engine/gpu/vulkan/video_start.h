#pragma once
// Starting SDL's video on a driver that can show a Vulkan window. When the X display named
// in the environment doesn't answer (a display server still starting, one that has just
// gone, or one too busy to take the connection), SDL quietly picks its off-screen driver,
// on which no Vulkan surface can be made, and the device start then fails with "No dynamic
// Vulkan support in current SDL video driver". Here such a start is stopped and tried again
// a few times, a little later each time, with each retry's reason logged; the game, the
// probe tool and the benchmarks all start their video this way.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vesk::gpu {

// What starting the video needs from outside; tests give their own.
struct VideoStartCalls {
    // Starts SDL's video: the driver's name, or empty with the reason in the text.
    std::function<std::string(std::string& error)> start;
    // Stops the video again, before the next try.
    std::function<void()> stop;
    std::function<void(int ms)> sleep;
    // An environment variable, or null when it isn't set.
    std::function<const char*(const char* name)> env;
    // One line about a failed try.
    std::function<void(const std::string& line)> log;
};

struct VideoStartOutcome {
    bool ok = false;
    std::string driver;  // the driver SDL runs on
    std::string error;   // why not, when not ok
    int tries = 0;
};

inline constexpr int kVideoStartTries = 6;
inline constexpr int kVideoStartFirstWaitMs = 50;

// Whether SDL's video driver of that name can make a window a Vulkan surface.
bool DriverShowsVulkan(std::string_view driver);

// Why the game can't start where no display is named and SDL found only a driver without a
// window system (started from a text console or over ssh without a display).
inline constexpr const char* kNoDisplayReason =
    "there's no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set): start the game from the "
    "desktop";

// Starts the video, trying again while a display is named but SDL finds none. With
// SDL_VIDEODRIVER asking for a driver, the first driver SDL starts is kept (a window without
// Vulkan is what was asked for). Not ok when SDL didn't start, or when every try fell back to
// a driver without Vulkan (with no display named there is nothing to wait for: kNoDisplayReason).
VideoStartOutcome StartVideo(const VideoStartCalls& calls, int tries = kVideoStartTries);

// The same on SDL itself with these SDL_Init flags; each retry is written to standard
// error and to "vulkan.log".
VideoStartOutcome StartVideo(std::uint32_t sdlFlags);

}  // namespace vesk::gpu
