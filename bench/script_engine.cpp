// The script engine's costs: a script's arithmetic loop under the time-limit hook, a
// command run from a script, an event handed to handlers, a frame's task resumes and a
// frame that finishes many tasks.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "engine/commands/registry.h"
#include "engine/script/api_items.h"
#include "engine/script/script_engine.h"

namespace {

using vesk::script::ScriptEngine;

struct Machine {
    Machine() {
        vesk::cmd::Command ping;
        ping.name = "bench.ping";
        ping.title = "Ping";
        ping.handler = [](const vesk::cmd::Args&) { return vesk::cmd::Result::Ok("pong"); };
        registry.Add(ping);
        std::string message;
        if (!engine.Start(message)) throw std::runtime_error(message);
    }
    vesk::cmd::Registry registry;
    ScriptEngine engine{&registry};
};

std::string Global() { return vesk::script::ScriptGlobalName(); }

void ArithmeticLoop(benchmark::State& state) {
    Machine machine;
    const std::string script = "local n = 0\nfor i = 1, " + std::to_string(state.range(0)) + " do n = n + i % 7 end\nreturn n";
    for (auto _ : state) {
        const vesk::script::RunResult result = machine.engine.Run(script, "bench", 30);
        benchmark::DoNotOptimize(result.value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArithmeticLoop)->Arg(100000);

void CommandsFromAScript(benchmark::State& state) {
    Machine machine;
    const std::string script = "for i = 1, 1000 do " + Global() + ".run('bench.ping') end";
    for (auto _ : state) machine.engine.Run(script, "bench", 30);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(CommandsFromAScript);

void FireToHandlers(benchmark::State& state) {
    Machine machine;
    std::string script;
    for (int i = 0; i < state.range(0); ++i) script += Global() + ".on('key', function(k) local x = k end)\n";
    machine.engine.Run(script, "bench", 30);
    const std::vector<vesk::json::Value> values = {vesk::json::Value("a")};
    for (auto _ : state) benchmark::DoNotOptimize(machine.engine.Fire("key", values));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FireToHandlers)->Arg(10);

void TaskResumes(benchmark::State& state) {
    Machine machine;
    const std::string script = "for i = 1, " + std::to_string(state.range(0)) + " do " + Global() + ".spawn(function() while true do " +
                               Global() + ".wait() end end) end";
    machine.engine.Run(script, "bench", 30);
    for (auto _ : state) machine.engine.Update(1.0 / 60.0, 0.25);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TaskResumes)->Arg(100);

// One frame that finishes n tasks, each ending in its first resume. The time per task stays
// the same as n grows (the complexity fit reports O(N)): ended tasks leave the list in one
// pass at the end of the frame, not one erase each.
void FinishingTasks(benchmark::State& state) {
    Machine machine;
    const std::string script =
        "for i = 1, " + std::to_string(state.range(0)) + " do " + Global() + ".spawn(function() end) end";
    for (auto _ : state) {
        state.PauseTiming();
        machine.engine.Run(script, "bench", 30);
        state.ResumeTiming();
        machine.engine.Update(1.0 / 60.0, 0.25);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FinishingTasks)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

}  // namespace
