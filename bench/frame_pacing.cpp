// What a still screen costs: CPU seconds (every thread of the process, the software
// renderer's included) per wall second while the title screen, the paused play screen, the
// level map left alone and Options show in a real window, with the frame pacing on and off,
// and how many frames a second were really drawn. Needs a display.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/fail.h"
#include "engine/app/main_window.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One turn of the shell's loop: the still screen's wait, the frame's wait, the window's
// events, the frame.
void Turn(qz::App& app) {
    vesk::app::WaitWhileStill(app);
    app.WaitForFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) vesk::app::HandleEvent(event, app);
    app.Frame();
}

// The game started once for every case, in a private user folder.
qz::App* Started() {
    static qz::App* app = [] () -> qz::App* {
        if (!std::getenv("DISPLAY")) return nullptr;
        const std::filesystem::path home = std::filesystem::temp_directory_path() / "orbalune-bench-home";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        qz::RegisterDesktopGame();
        vesk::app::RunOptions options;
        options.title = "Orbalune";
        std::string error;
        if (!vesk::app::CreateMainWindow(options, error)) return nullptr;
        qz::App& game = qz::TheApp();
        if (!game.Init()) return nullptr;
        while (game.startup.loading) Turn(game);
        return &game;
    }();
    return app;
}

enum class Screen { kTitle, kPausedPlay, kLevelMap, kOptions };

void StillScreen(benchmark::State& state, Screen screen) {
    qz::App* app = Started();
    if (app == nullptr) {
        vesk::bench::Fail(state, "needs a display and a graphics device");
        return;
    }
    app->pacer.on = state.range(0) != 0;
    app->optionsOpen = false;
    if (app->pauseMenuOpen) app->ClosePauseMenu();
    app->screen = 0;
    if (screen == Screen::kPausedPlay) {
        app->StartLevel(1);
        for (int i = 0; i < 30; ++i) Turn(*app);
        app->OpenPauseMenu();
    } else if (screen == Screen::kLevelMap) {
        app->OpenLevelMap(1);
    } else if (screen == Screen::kOptions) {
        app->optionsOpen = true;
    }
    // The map comes to rest once the player has left it alone for a while; the other screens
    // once what comes with opening them has ended (the level's opening callout and the pieces
    // falling in behind the pause menu take over a second). Measured earlier, a still screen
    // counted some of that and read up to 0.15 core instead of 0.02.
    const double settle = screen == Screen::kLevelMap ? qz::App::kMapRestSeconds + 1 : 2.5;
    for (const double start = WallSeconds(); WallSeconds() - start < settle;) Turn(*app);
    double cpu = 0, wall = 0;
    std::int64_t frames = 0;
    const std::uint64_t drawnBefore = app->still.framesDrawn;
    for (auto _ : state) {
        const double cpuStart = CpuSeconds(), wallStart = WallSeconds();
        while (WallSeconds() - wallStart < 1.0) {
            Turn(*app);
            ++frames;
        }
        cpu += CpuSeconds() - cpuStart;
        wall += WallSeconds() - wallStart;
    }
    state.counters["cpu_per_wall"] = cpu / wall;
    state.counters["fps"] = double(frames) / wall;
    state.counters["drawn_per_s"] = double(app->still.framesDrawn - drawnBefore) / wall;
    state.SetLabel(app->pacer.on ? "paced" : "unpaced");
}

void BM_TitleScreen(benchmark::State& state) { StillScreen(state, Screen::kTitle); }
void BM_PausedPlayScreen(benchmark::State& state) { StillScreen(state, Screen::kPausedPlay); }
void BM_LevelMapAtRest(benchmark::State& state) { StillScreen(state, Screen::kLevelMap); }
void BM_Options(benchmark::State& state) { StillScreen(state, Screen::kOptions); }

BENCHMARK(BM_TitleScreen)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PausedPlayScreen)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelMapAtRest)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Options)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
