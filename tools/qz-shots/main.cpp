// qz-shots: pictures of the game's screens, windows and popups, taken from the real game.
//
//   qz-shots --out DIR [--only NAME,NAME...] [--size WxH]
//   qz-shots --list
//
// It starts the game (qz::App on the real renderer) in a window of the given size on the
// display in DISPLAY, with a user folder of its own that it removes at the end, waits for
// the loading to end, then brings each shot's screen up as a player would, lets it settle
// and writes DIR/NAME.png from the swap image.
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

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

// Puts the game back as it is after loading: every area's own reset, then the shell's.
void Reset(qz::shots::Driver& driver) {
    qz::App& app = driver.app;
    app.message.clear();
    app.notice.clear();
    app.resultShown = false;
    app.result.resultShown = false;
    app.session.tickHook = nullptr;
    app.settings.records.levels.clear();  // a player who has won nothing yet
    app.screen = 0;
    for (const auto& reset : qz::shots::Resets()) reset(driver);
}

int RunShots(const Options& options) {
    std::error_code ec;
    std::filesystem::create_directories(options.out, ec);
    if (ec) {
        std::fprintf(stderr, "qz-shots: can't make %s: %s\n", options.out.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<qz::shots::Shot> shots;
    for (const qz::shots::Shot& shot : qz::shots::All()) {
        if (options.only.empty() || options.only.count(shot.name) != 0) shots.push_back(shot);
    }
    for (const std::string& name : options.only) {
        bool known = false;
        for (const qz::shots::Shot& shot : shots) known = known || shot.name == name;
        if (!known) {
            std::fprintf(stderr, "qz-shots: no shot is named %s (qz-shots --list)\n", name.c_str());
            return 2;
        }
    }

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
    if (!driver.FramesUntil([&app] { return !app.loading; }, 3000)) {
        std::fprintf(stderr, "qz-shots: the game didn't finish loading\n");
        failures = 1;
        shots.clear();
    }
    driver.Frames(5);
    for (const qz::shots::Shot& shot : shots) {
        Reset(driver);
        driver.Frames(2);
        shot.setup(driver);
        driver.Frames(shot.settleFrames);
        const std::string path = (std::filesystem::path(options.out) / (shot.name + ".png")).string();
        std::string why;
        const bool taken = shot.frame ? driver.CaptureDrawn([&] { shot.frame(driver); }, path, why)
                                      : driver.Capture(path, why);
        if (taken) {
            std::printf("%s\n", path.c_str());
        } else {
            std::fprintf(stderr, "qz-shots: %s: %s\n", shot.name.c_str(), why.c_str());
            ++failures;
        }
    }
    app.Shutdown();
    vesk::app::DestroyMainWindow();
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
    const std::filesystem::path home = MakePrivateHome();
    if (home.empty()) {
        std::fprintf(stderr, "qz-shots: no private user folder could be made\n");
        return 1;
    }
    const int code = RunShots(options);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return code;
}
