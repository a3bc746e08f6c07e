// What a still screen costs: CPU seconds (every thread of the process, the software
// renderer's included) per wall second while the title screen, the paused play screen, the
// level map left alone, Options and a lost level's result show in a real window, with the
// frame pacing on and off, and how many frames a second were really drawn; and the same
// for the title left alone for some minutes, its demos included (QZ_TITLE_MINUTES, 2 when
// unset), split into what the still title and the demos cost; and what one frame of the
// title's demo costs, held at one moment of its game (DemoFrame; bench/demo_frame_count.sh
// runs it under callgrind, where it counts that frame's instructions alone). Needs a display.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS
#endif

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

// Whether the first case made the game's window: the game and the window are ended after the
// last case.
bool windowMade = false;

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
        windowMade = true;
        qz::App& game = qz::TheApp();
        if (!game.Init()) return nullptr;
        while (game.startup.loading) Turn(game);
        return &game;
    }();
    return app;
}

enum class Screen { kTitle, kPausedPlay, kLevelMap, kOptions, kResult };

// Turns of the loop for the seconds given; the CPU and wall seconds they took and the frames
// they ran add up in the counters.
struct Measure {
    double cpu = 0, wall = 0;
    std::int64_t frames = 0;

    void Run(qz::App& app, double seconds) {
        const double cpuStart = CpuSeconds(), wallStart = WallSeconds();
        while (WallSeconds() - wallStart < seconds) {
            Turn(app);
            ++frames;
        }
        cpu += CpuSeconds() - cpuStart;
        wall += WallSeconds() - wallStart;
    }
    void Report(benchmark::State& state, const qz::App& app, std::uint64_t drawnBefore) const {
        state.counters["cpu_per_wall"] = cpu / wall;
        state.counters["fps"] = double(frames) / wall;
        state.counters["drawn_per_s"] = double(app.still.framesDrawn - drawnBefore) / wall;
    }
};

// The share of a measured stretch spent in one state: CPU per wall second there, the wall
// seconds it took and the frames drawn in it, with each drawn frame's CPU cost.
struct Split {
    double cpu = 0, wall = 0;
    std::uint64_t drawn = 0;

    void Add(double cpuSeconds, double wallSeconds, std::uint64_t framesDrawn) {
        cpu += cpuSeconds;
        wall += wallSeconds;
        drawn += framesDrawn;
    }
    void Report(benchmark::State& state, const std::string& name) const {
        state.counters[name + "_cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
        state.counters[name + "_seconds"] = wall;
        state.counters[name + "_drawn_per_s"] = wall > 0 ? double(drawn) / wall : 0;
        state.counters[name + "_ms_cpu_per_drawn"] = drawn > 0 ? cpu * 1000 / double(drawn) : 0;
    }
};

void StillScreen(benchmark::State& state, Screen screen) {
    qz::App* app = Started();
    if (app == nullptr) {
        vesk::bench::Fail(state, "needs a display and a graphics device");
        return;
    }
    app->pacer.on = state.range(0) != 0;
    app->navigator.Close(qz::Panel::kOptions);
    if (app->pauseMenuOpen) app->ClosePauseMenu();
    app->navigator.Show(qz::ScreenId::kTitle);
    if (screen == Screen::kPausedPlay) {
        app->StartLevel(1);
        for (int i = 0; i < 30; ++i) Turn(*app);
        app->OpenPauseMenu();
    } else if (screen == Screen::kLevelMap) {
        app->OpenLevelMap(1);
    } else if (screen == Screen::kOptions) {
        app->navigator.Open(qz::Panel::kOptions);
    } else if (screen == Screen::kResult) {
        app->StartLevel(1);
        for (int i = 0; i < 30; ++i) Turn(*app);
        app->session.world.Decide(2, "moves");
    }
    // The map comes to rest once the player has left it alone for a while; the other screens
    // once what comes with opening them has ended (the level's opening callout and the pieces
    // falling in behind the pause menu take over a second). Measured earlier, a still screen
    // counted some of that and read up to 0.15 core instead of 0.02.
    // A lost level's result shows once the level's 40 ticks of ending have run.
    const double settle = screen == Screen::kLevelMap ? qz::LevelMapScreen::kRestSeconds + 1
                          : screen == Screen::kResult ? 4.0
                                                      : 2.5;
    for (const double start = WallSeconds(); WallSeconds() - start < settle;) Turn(*app);
    Measure measure;
    const std::uint64_t drawnBefore = app->still.framesDrawn;
    for (auto _ : state) measure.Run(*app, 1.0);
    measure.Report(state, *app, drawnBefore);
    state.SetLabel(app->pacer.on ? "paced" : "unpaced");
}

// The title left alone: every 25 seconds without input a demo plays a recorded game.
void BM_TitleLeftAlone(benchmark::State& state) {
    qz::App* app = Started();
    if (app == nullptr) {
        vesk::bench::Fail(state, "needs a display and a graphics device");
        return;
    }
    app->pacer.on = true;
    app->navigator.Close(qz::Panel::kOptions);
    if (app->pauseMenuOpen) app->ClosePauseMenu();
    app->session.world = qz::World();  // a game in progress would keep the demos away
    app->navigator.Show(qz::ScreenId::kTitle);
    app->lastActivity = app->time.clock;
    // Each turn's CPU and wall time go to the title or to the demo, whichever it began on,
    // so the figure can be split into what the still title and the demos cost.
    Measure measure;
    Split title, demo;
    const std::uint64_t drawnBefore = app->still.framesDrawn;
    const std::uint64_t demosBefore = app->nextDemo;
    const double cpuStart = CpuSeconds(), wallStart = WallSeconds();
    for (auto _ : state) {
        double cpuThen = cpuStart, wallThen = wallStart;
        while (wallThen - wallStart < double(state.range(0)) * 60) {
            Split& part = app->demoRunning ? demo : title;
            const std::uint64_t drawn = app->still.framesDrawn;
            Turn(*app);
            const double cpuNow = CpuSeconds(), wallNow = WallSeconds();
            part.Add(cpuNow - cpuThen, wallNow - wallThen, app->still.framesDrawn - drawn);
            cpuThen = cpuNow;
            wallThen = wallNow;
            ++measure.frames;
        }
        measure.cpu = cpuThen - cpuStart;
        measure.wall = wallThen - wallStart;
    }
    measure.Report(state, *app, drawnBefore);
    state.counters["demos"] = double(app->nextDemo - demosBefore);
    title.Report(state, "title");
    demo.Report(state, "demo");
    state.SetLabel("title left alone " + std::to_string(state.range(0)) + " minutes");
}

// The first demo held at this tick of its game, where explosions and sliding glorbits fill
// the board, and the frames drawn of it.
constexpr std::int32_t kDemoTick = 145;
constexpr int kDemoFrames = 10;

// One frame of the title's demo: the first demo started, held at one tick (the session's
// speed 0, so the pause banner shows as well) and drawn again each frame, so that every run
// draws the same picture. Under callgrind only those frames are counted, every thread's.
void BM_DemoFrame(benchmark::State& state) {
    qz::App* app = Started();
    if (app == nullptr || app->demos.empty()) {
        vesk::bench::Fail(state, "needs a display, a graphics device and the demos");
        return;
    }
    app->pacer.on = true;
    app->navigator.Close(qz::Panel::kOptions);
    if (app->pauseMenuOpen) app->ClosePauseMenu();
    app->session.world = qz::World();
    app->navigator.Show(qz::ScreenId::kTitle);
    app->nextDemo -= app->nextDemo % app->demos.size();
    const std::uint64_t before = app->nextDemo;
    app->lastActivity = app->time.clock - 60;
    // The frames run the demo to a little before its tick (a slow frame, as under callgrind,
    // runs several ticks), and the last ticks are stepped one at a time.
    for (int turn = 0; turn < 5000 && (!app->demoRunning || app->session.world.tick < kDemoTick - 20); ++turn) {
        Turn(*app);
        if (!app->demoRunning && app->nextDemo > before) break;
    }
    if (!app->demoRunning || app->session.world.tick > kDemoTick) {
        vesk::bench::Fail(state, "the demo didn't play to its tick");
        return;
    }
    while (app->session.world.tick < kDemoTick) app->session.Advance(1.0 / 30);
    app->session.speed = 0;
    auto frames = [app](int n) {
        for (int i = 0; i < n; ++i) {
            app->still.redraw = true;
            Turn(*app);
        }
        app->renderThread.Wait();
        app->renderer.device->Flush();
    };
    frames(3);
    double cpu = 0;
    // Run with instrumentation off at the start, callgrind counts these frames alone.
    CALLGRIND_START_INSTRUMENTATION;
    frames(1);
    for (auto _ : state) {
        CALLGRIND_ZERO_STATS;
        const double start = CpuSeconds();
        frames(kDemoFrames);
        cpu += CpuSeconds() - start;
        CALLGRIND_DUMP_STATS;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["frames"] = kDemoFrames;
    state.counters["tick"] = app->session.world.tick;
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / double(kDemoFrames * state.iterations());
    // The player's touch ends the demo on the next frame.
    app->session.speed = 1;
    app->lastActivity = app->time.clock;
    Turn(*app);
}

void BM_TitleScreen(benchmark::State& state) { StillScreen(state, Screen::kTitle); }
void BM_PausedPlayScreen(benchmark::State& state) { StillScreen(state, Screen::kPausedPlay); }
void BM_LevelMapAtRest(benchmark::State& state) { StillScreen(state, Screen::kLevelMap); }
void BM_Options(benchmark::State& state) { StillScreen(state, Screen::kOptions); }
void BM_LevelResult(benchmark::State& state) { StillScreen(state, Screen::kResult); }

BENCHMARK(BM_TitleScreen)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PausedPlayScreen)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelMapAtRest)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Options)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelResult)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
const int kTitleMinutes = [] {
    const char* minutes = std::getenv("QZ_TITLE_MINUTES");
    return minutes != nullptr && std::atoi(minutes) > 0 ? std::atoi(minutes) : 2;
}();
BENCHMARK(BM_TitleLeftAlone)->Arg(kTitleMinutes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The cases, then the game's end in the order the shell keeps at quit: the game shut down (its
// render worker, sound and graphics device ended), then its window. Left to the exit, the
// application object, made before the program entry, would be destroyed last, after the packs
// and other process-wide state its parts still use.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (windowMade) {
        qz::TheApp().Shutdown();
        vesk::app::DestroyMainWindow();
    }
    return 0;
}
