// Verifying a replay of a 3-minute level: read its text, watch it to its end and compare
// the score with the recorded one.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/core_scripted_play.h"
#include "game/core/session.h"

namespace {

using namespace qz::bench;

std::string RecordedReplay() {
    const Level level = ThreeMinuteLevel();
    qz::Session session;
    session.Start(level, 42);
    const std::vector<Input> script = RecordScript(level);
    PlayScript(session.world, level, script);
    return vesk::json::ToText(session.WriteReplay());
}

void BM_VerifyReplay(benchmark::State& state) {
    const std::string text = RecordedReplay();
    for (auto _ : state) {
        vesk::json::Value replay;
        if (!vesk::json::Parse(text, replay).ok) std::abort();
        qz::Session session;
        std::string why;
        if (!session.Watch(replay, why)) std::abort();
        while (session.world.tick < session.replayEnd && session.world.outcome == 0) session.Advance(1.0 / 30);
        if (double(session.world.score) != replay["score"].AsNumber()) std::abort();
        benchmark::DoNotOptimize(session.world.score);
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond);

}  // namespace
