/*
 * Starts SDL's video and retries while a named display doesn't answer. The first StartVideo holds
 * the retry logic and reaches the outside only through its calls; the second fills those with SDL,
 * the real clock, the environment and the logs. An empty driver name is the sign of a failed start
 * throughout.
 */
#include "engine/gpu/vulkan/video_start.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {
namespace {

// A variable set to an empty string counts as not set.
bool Named(const char* value) { return value != nullptr && value[0] != 0; }

// The display the environment names, X's first: the one SDL tries first.
std::string NamedDisplay(const VideoStartCalls& calls) {
    if (const char* x = calls.env("DISPLAY"); Named(x)) return x;
    if (const char* wayland = calls.env("WAYLAND_DISPLAY"); Named(wayland)) return wayland;
    return {};
}

}  // namespace

bool DriverShowsVulkan(std::string_view driver) {
    // SDL's drivers without a window system of their own make no Vulkan surfaces.
    return !driver.empty() && driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

VideoStartOutcome StartVideo(const VideoStartCalls& calls, int tries) {
    VideoStartOutcome outcome;
    const bool driverAsked = Named(calls.env("SDL_VIDEODRIVER"));
    const std::string display = NamedDisplay(calls);
    int waitMs = kVideoStartFirstWaitMs;
    int waitedMs = 0;
    std::string reason;
    while (outcome.tries < tries) {
        ++outcome.tries;
        std::string error;
        outcome.driver = calls.start(error);
        const bool started = !outcome.driver.empty();
        // A driver the user asked for is accepted even if it can't show Vulkan.
        if (started && (driverAsked || DriverShowsVulkan(outcome.driver))) {
            outcome.ok = true;
            return outcome;
        }
        // The last two cases are reached only when SDL did start, but on a driver without Vulkan.
        reason = !started        ? "SDL's video didn't start (" + error + ")"
                 : display.empty() ? std::string(kNoDisplayReason)
                                   : "SDL took its " + outcome.driver + " driver, as the display " + display +
                                         " didn't answer";
        // SDL must be shut down before the next try, or it would stay on the driver it fell back
        // to.
        if (started) calls.stop();
        outcome.driver.clear();
        // Without a display named there is nothing to wait for.
        if (display.empty() || outcome.tries == tries) break;
        calls.log("video start " + std::to_string(outcome.tries) + " of " + std::to_string(tries) + ": " + reason +
                  "; trying again in " + std::to_string(waitMs) + " ms");
        calls.sleep(waitMs);
        waitedMs += waitMs;
        // Six tries sleep 50, 100, 200, 400 and 800 ms between them, 1550 ms in all; the last try
        // isn't followed by a sleep.
        waitMs *= 2;
    }
    outcome.error = reason;
    if (outcome.tries > 1) {
        outcome.error += " (" + std::to_string(outcome.tries) + " tries over " + std::to_string(waitedMs) + " ms)";
    }
    calls.log("video start: " + outcome.error);
    return outcome;
}

VideoStartOutcome StartVideo(std::uint32_t sdlFlags) {
    VideoStartCalls calls;
    calls.start = [sdlFlags](std::string& error) -> std::string {
        if (SDL_InitSubSystem(sdlFlags) != 0) {
            error = SDL_GetError();
            return {};
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL did start here, so a missing name becomes "?": an empty one would be taken for a
        // failure and the video never stopped.
        return driver != nullptr ? driver : "?";
    };
    calls.stop = [sdlFlags] { SDL_QuitSubSystem(sdlFlags); };
    calls.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    calls.env = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
    calls.log = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        // The line goes in as an argument, so a percent sign in SDL's error text isn't read as a
        // format.
        VulkanLog("%s", line.c_str());
    };
    return StartVideo(calls);
}

}  // namespace vesk::gpu
