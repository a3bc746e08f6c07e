// What an AI's look at the board costs: drawing the canvas, shrinking and encoding the PNG
// at the default width and at the smallest, and the info.game answer beside it.
#include <benchmark/benchmark.h>

#include "engine/commands/registry.h"
#include "engine/foundation/files.h"
#include "game/app/board_picture.h"
#include "game/core/game_commands.h"
#include "game/core/tests/test_host.h"

namespace {

// The pack's first level, started and settled.
qz::World StartedWorld() {
    std::string text, why;
    vesk::json::Value pack;
    std::vector<qz::Level> levels;
    if (!vesk::ReadFile(std::string(VESK_SOURCE_DIR) + "/data/levels/original.json", text) ||
        !vesk::json::Parse(text, pack).ok || !qz::ReadLevelPack(levels, pack, why)) {
        std::abort();
    }
    qz::World world;
    world.StartLevel(levels[0], 1);
    for (int i = 0; i < 120; ++i) world.Tick();
    return world;
}

void BM_BoardPicture(benchmark::State& state) {
    const qz::World world = StartedWorld();
    std::string png, error;
    for (auto _ : state) {
        qz::BoardPicture(world, int(state.range(0)), png, error);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_BoardPicture)->Arg(768)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_InfoGame(benchmark::State& state) {
    qz::testing::TestHost host;
    host.levels.resize(1);
    host.session.world = StartedWorld();
    vesk::cmd::Registry registry;
    qz::RegisterGameCommands(registry, host);
    for (auto _ : state) {
        vesk::cmd::Result r = registry.RunLine("info.game");
        benchmark::DoNotOptimize(r.data);
    }
}
BENCHMARK(BM_InfoGame)->Unit(benchmark::kMicrosecond);

}  // namespace
