// Running a validated command line: parse, look up, validate, call an empty handler.
#include <benchmark/benchmark.h>

#include "engine/commands/registry.h"

namespace {

using vesk::cmd::Command;
using vesk::cmd::ParamType;

// A registry about the size of the game's, with the line's command in the middle.
vesk::cmd::Registry MakeRegistry() {
    vesk::cmd::Registry registry;
    for (int i = 0; i < 20; ++i) {
        Command filler;
        filler.name = "group" + std::to_string(i % 5) + ".command" + std::to_string(i);
        registry.Add(std::move(filler));
    }
    Command touch;
    touch.name = "game.touch";
    touch.params.emplace_back("x", ParamType::Int, "Column", "", true, 0, 6 * 256);
    touch.params.emplace_back("y", ParamType::Int, "Row", "", true, 0, 8 * 256);
    touch.params.emplace_back("hold", ParamType::Bool, "Keep holding", "false", false);
    touch.params.emplace_back("mode", ParamType::Choice, "How", "draw", false);
    touch.params.back().choices = {"draw", "tap", "swap"};
    touch.handler = [](const vesk::cmd::Args&) { return vesk::cmd::Result(); };
    registry.Add(std::move(touch));
    for (int i = 20; i < 40; ++i) {
        Command filler;
        filler.name = "group" + std::to_string(i % 5) + ".command" + std::to_string(i);
        registry.Add(std::move(filler));
    }
    return registry;
}

void BM_RunLine(benchmark::State& state) {
    vesk::cmd::Registry registry = MakeRegistry();
    const std::string line = "game.touch x=512 y=1300 hold=yes mode=TAP";
    for (auto _ : state) {
        vesk::cmd::Result result = registry.RunLine(line);
        if (!result.ok) state.SkipWithError(result.text.c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RunLine);

// As the game runs lines: an observer hears of every top-level run as a written line.
void BM_RunLineObserved(benchmark::State& state) {
    vesk::cmd::Registry registry = MakeRegistry();
    std::size_t heard = 0;
    registry.SetObserver([&heard](const std::string& line, const vesk::cmd::Result&) { heard += line.size(); });
    const std::string line = "game.touch x=512 y=1300 hold=yes mode=TAP";
    for (auto _ : state) benchmark::DoNotOptimize(registry.RunLine(line));
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_RunLineObserved);

void BM_RunLineWithRecorder(benchmark::State& state) {
    vesk::cmd::Registry registry = MakeRegistry();
    const std::string line = "game.touch x=512 y=1300";
    for (auto _ : state) {
        registry.StartRecording();
        benchmark::DoNotOptimize(registry.RunLine(line));
    }
}
BENCHMARK(BM_RunLineWithRecorder);

}  // namespace
