// Verifying a recorded game of about three minutes (the bot's, kept as a test fixture):
// read its text, watch it to its end and compare the score with the recorded one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/foundation/files.h"
#include "engine/foundation/json.h"
#include "game/core/session.h"

namespace {

std::string RecordedReplay() {
    const std::filesystem::path file =
        std::filesystem::path(VESK_SOURCE_DIR) / "game/core/tests/data/three_minute_game/level-001.json";
    std::string text;
    if (!vesk::ReadFile(file, text)) std::abort();
    return text;
}

void BM_VerifyReplay(benchmark::State& state) {
    const std::string text = RecordedReplay();
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        vesk::json::Value replay;
        if (!vesk::json::Parse(text, replay).ok) std::abort();
        qz::Session session;
        std::string why;
        if (!session.Watch(replay, why)) std::abort();
        while (session.world.tick < session.replayEnd && session.world.outcome == 0) session.Advance(1.0 / 30);
        if (session.world.outcome != 1 || double(session.world.score) != replay["score"].AsNumber()) std::abort();
        ticks = session.world.tick;
        benchmark::DoNotOptimize(session.world.score);
    }
    state.counters["bytes"] = double(text.size());
    state.counters["ticks"] = double(ticks);
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond);

}  // namespace
