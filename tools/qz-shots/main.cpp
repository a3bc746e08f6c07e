// qz-shots: pictures of the game's screens, windows and popups, taken from the real game.
//
//   qz-shots --out DIR [--only NAME,NAME...] [--size WxH]
//   qz-shots --list
//
// Each shot is taken on a fresh game: the tool starts the game (qz::App on the real
// renderer) in a window of the given size on the display in DISPLAY, with a user folder of
// its own that it removes at the end, waits for the loading to end, then brings the shot's
// screen up as a player would, lets it settle and writes DIR/NAME.png from the swap image.
// Asked for more than one shot, it runs itself once for each, so that a shot draws the same
// picture alone and in a full run.
#include <SDL.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/app/main_window.h"
#include "engine/foundation/product_info.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/desktop/run_options.h"
#include "tools/qz-shots/shots.h"

namespace {

struct Options {
    std::string out;
    std::set<std::string> only;
    int width = 1280;
    int height = 720;
    bool list = false;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: qz-shots --out DIR [--only NAME,NAME...] [--size WxH]\n"
                 "       qz-shots --list\n");
    return 2;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        width = std::stoi(text.substr(0, x));
        height = std::stoi(text.substr(x + 1));
    } catch (...) {
        return false;
    }
    return width >= 64 && height >= 64 && width <= 8192 && height <= 8192;
}

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--list") {
            options.list = true;
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--only" && hasValue) {
            std::stringstream names(argv[++i]);
            for (std::string name; std::getline(names, name, ',');) {
                if (!name.empty()) options.only.insert(name);
            }
        } else if (arg == "--size" && hasValue) {
            if (!ParseSize(argv[++i], options.width, options.height)) return false;
        } else {
            return false;
        }
    }
    return options.list || !options.out.empty();
}

// A user folder of the tool's own, so that the player's settings, records and saved game
// are neither read nor touched.
std::filesystem::path MakePrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qz-shots-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const std::filesystem::path home = pattern;
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const std::filesystem::path folder = home / (std::string(name + 4));
        setenv(name, folder.c_str(), 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return home;
}

// The shots asked for, in name order; empty with a message when a name is unknown.
std::vector<qz::shots::Shot> ChosenShots(const Options& options) {
    std::vector<qz::shots::Shot> shots;
    for (const qz::shots::Shot& shot : qz::shots::All()) {
        if (options.only.empty() || options.only.count(shot.name) != 0) shots.push_back(shot);
    }
    for (const std::string& name : options.only) {
        bool known = false;
        for (const qz::shots::Shot& shot : shots) known = known || shot.name == name;
        if (!known) {
            std::fprintf(stderr, "qz-shots: no shot is named %s (qz-shots --list)\n", name.c_str());
            return {};
        }
    }
    return shots;
}

// Takes one shot on a game started for it; 77 when there is no window to draw in.
int RunShot(const Options& options, const qz::shots::Shot& shot) {
    vesk::app::RunOptions run = qz::GameRunOptions();
    run.width = options.width;
    run.height = options.height;
    run.minWidth = 64;
    run.minHeight = 64;
    run.windowClass.clear();  // no document hand-over: a running game keeps its own
    run.handlers.clear();
    SDL_SetMainReady();
    std::string error;
    if (!vesk::app::CreateMainWindow(run, error)) {
        std::fprintf(stderr, "qz-shots: the window couldn't be made: %s\n", error.c_str());
        return 77;
    }
    vesk::app::SetRunning(true);
    qz::App& app = qz::TheApp();
    if (!app.Init()) {
        vesk::app::DestroyMainWindow();
        std::fprintf(stderr, "qz-shots: the game didn't start\n");
        return 1;
    }
    SDL_ShowWindow(vesk::app::MainWindow);
    qz::shots::Driver driver(app);
    int failures = 0;
    if (!driver.FramesUntil([&app] { return !app.startup.loading; }, 3000)) {
        std::fprintf(stderr, "qz-shots: the game didn't finish loading\n");
        failures = 1;
    } else {
        driver.Frames(5);
        // The splash fades over the first screen for a second or so of frames, however fast
        // they come: each shot starts once it is over (the splash shot starts it again).
        if (!driver.FramesUntil([&app] { return app.fadeLeft <= 0; }, 3000)) {
            std::fprintf(stderr, "qz-shots: the splash didn't finish fading\n");
            failures = 1;
        }
        app.lastActivity = app.time.clock;  // the player has just come: no title demo starts
        app.notice.clear();                 // and has read the start's notice (the renderer found)
        shot.setup(driver);
        driver.Frames(shot.settleFrames);
        const std::string path = (std::filesystem::path(options.out) / (shot.name + ".png")).string();
        std::string why;
        const bool taken = shot.frame ? driver.CaptureDrawn([&] { shot.frame(driver); }, path, why)
                                      : driver.Capture(path, why);
        if (taken) {
            std::printf("%s\n", path.c_str());
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "qz-shots: %s: %s\n", shot.name.c_str(), why.c_str());
            failures = 1;
        }
    }
    app.Shutdown();
    vesk::app::DestroyMainWindow();
    return failures;
}

// Runs the tool again for each shot, one after another; 0 when every shot was taken, 77
// when there is no window to draw in, else 1.
int RunEach(const Options& options, const std::vector<qz::shots::Shot>& shots) {
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    int failures = 0;
    for (const qz::shots::Shot& shot : shots) {
        std::vector<std::string> args = {"qz-shots", "--out", options.out, "--only", shot.name, "--size", size};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "qz-shots: %s: the tool couldn't be started again\n", shot.name.c_str());
            ++failures;
            continue;
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        if (code == 77) return 77;
        if (code != 0) {
            std::fprintf(stderr, "qz-shots: %s: ended with %d\n", shot.name.c_str(), code);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qz::RegisterDesktopGame();
    Options options;
    if (!ParseArguments(argc, argv, options)) return Usage();
    if (options.list) {
        for (const qz::shots::Shot& shot : qz::shots::All()) std::printf("%-24s %s\n", shot.name.c_str(), shot.about.c_str());
        return 0;
    }
    const std::vector<qz::shots::Shot> shots = ChosenShots(options);
    if (shots.empty()) return 2;
    std::error_code ec;
    std::filesystem::create_directories(options.out, ec);
    if (ec) {
        std::fprintf(stderr, "qz-shots: can't make %s: %s\n", options.out.c_str(), ec.message().c_str());
        return 1;
    }
    if (shots.size() > 1) return RunEach(options, shots);
    const std::filesystem::path home = MakePrivateHome();
    if (home.empty()) {
        std::fprintf(stderr, "qz-shots: no private user folder could be made\n");
        return 1;
    }
    const int code = RunShot(options, shots.front());
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return code;
}
