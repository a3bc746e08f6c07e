// What checking the level pack costs: the bot's whole game of a level from its default
// seed (check-levels plays all 234 of them, and should stay well under a minute), the
// design checks of the whole pack, and the exact solve of a logic board.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/foundation/files.h"
#include "game/core/bot.h"
#include "game/core/level_checks.h"
#include "game/core/logic_solver.h"

namespace {

const std::vector<qz::Level>& Pack() {
    static const std::vector<qz::Level> levels = [] {
        std::string text, why;
        vesk::json::Value pack;
        std::vector<qz::Level> read;
        if (!vesk::ReadFile(std::string(VESK_SOURCE_DIR) + "/data/levels/original.json", text) ||
            !vesk::json::Parse(text, pack).ok || !qz::ReadLevelPack(read, pack, why)) {
            std::abort();
        }
        return read;
    }();
    return levels;
}

// Args: a level number (a score level, a collecting level, a bomb level, a logic board).
void BM_BotPlaysLevel(benchmark::State& state) {
    const qz::Level& level = Pack().at(std::size_t(state.range(0) - 1));
    for (auto _ : state) {
        const qz::BotPlay play = qz::PlayLevel(level, std::uint64_t(level.number));
        benchmark::DoNotOptimize(play.score);
    }
}
BENCHMARK(BM_BotPlaysLevel)->Arg(25)->Arg(128)->Arg(186)->Arg(232)->Unit(benchmark::kMillisecond);

void BM_CheckWholePack(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qz::CheckLevels(Pack()).size());
}
BENCHMARK(BM_CheckWholePack)->Unit(benchmark::kMillisecond);

void BM_SolveFullLogicBoard(benchmark::State& state) {
    const qz::Level& level = Pack().at(231);  // level 232, a logic board
    const qz::Contents board = qz::ShapeContents(level);
    const std::int32_t high = level.type == qz::kLogic4 ? 4 : 3;
    for (auto _ : state) benchmark::DoNotOptimize(qz::SolveLogic(board, 2, high).taps.size());
}
BENCHMARK(BM_SolveFullLogicBoard)->Unit(benchmark::kMillisecond);

}  // namespace
