// The script console's editor on a long script: one keystroke with its colouring, and the
// frames of the checks as one types. The checks parse on a worker: the frame in which they
// come due only copies the text and the API for it, and the frame in which they come back
// shows the findings (squiggles and line markers). The goal for each of those frames is
// under 5 ms; CheckOnTheWorker is the worker's own time, which no frame waits for.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "engine/commands/registry.h"
#include "engine/script/live_api.h"
#include "engine/script/script_engine.h"
#include "engine/script/tools/script_tools.h"

namespace {

// A script of about `lines` lines of the usual kinds: functions, locals, loops, commands
// of the script global, tables and comments.
std::string LongScript(int lines) {
    std::string text;
    int written = 0;
    for (int block = 0; written < lines; ++block) {
        const std::string n = std::to_string(block);
        text += "-- Block " + n + ": sums and moves.\n"
                "local function step" + n + "(count, limit)\n"
                "    local total = 0\n"
                "    for i = 1, count do\n"
                "        if i % 3 == 0 then\n"
                "            total += i * 2\n"
                "        else\n"
                "            total = total + math.floor(i / 2)\n"
                "        end\n"
                "    end\n"
                "    local info = { name = \"step" + n + "\", value = total, limit = limit }\n"
                "    print(`step {info.name} gives {info.value}`)\n"
                "    return total > limit and limit or total\n"
                "end\n"
                "local result" + n + " = step" + n + "(" + n + " + 10, 500)\n"
                "qz.game.speed({speed = 1})\n";
        written += 16;
    }
    return text;
}

struct Console {
    Console() {
        std::string message;
        if (!engine.Start(message)) throw std::runtime_error(message);
        tools.registry = &registry;
        tools.engine = &engine;
        tools.host.clock = [this] { return now; };
        tools.NewScript();
        tools.editor->SetText(LongScript(5000));
        tools.editor->SetCursor({2500, 8});
        tools.TrackEdits();
        now += 1;
        tools.TrackEdits();
        tools.WaitForCheck();
    }
    // One key: 'x', or Backspace taking it away again.
    void Key(bool add) {
        if (add) {
            tools.editor->Type('x');
        } else {
            tools.editor->HandleKey(vesk::app::TextEditor::Key::Backspace, {});
        }
        benchmark::DoNotOptimize(tools.editor->ColourAt({2500, 8}));
    }
    vesk::cmd::Registry registry;
    vesk::script::ScriptEngine engine{&registry};
    vesk::app::ScriptTools tools;
    double now = 1000;
};

void Keystroke(benchmark::State& state) {
    Console console;
    bool add = true;
    for (auto _ : state) {
        console.Key(add);
        add = !add;
        console.tools.TrackEdits();
    }
}
BENCHMARK(Keystroke)->Unit(benchmark::kMillisecond);

// The frame of a keystroke in which the check comes due and goes to the worker.
void KeystrokeWithChecks(benchmark::State& state) {
    Console console;
    bool add = true;
    for (auto _ : state) {
        console.Key(add);
        add = !add;
        console.tools.TrackEdits();
        console.now += 0.3;
        console.tools.TrackEdits();  // the check comes due
        state.PauseTiming();
        console.tools.WaitForCheck();
        state.ResumeTiming();
    }
}
BENCHMARK(KeystrokeWithChecks)->Unit(benchmark::kMillisecond);

// The frame in which the worker's findings come back and are shown.
void FindingsShown(benchmark::State& state) {
    Console console;
    bool add = true;
    for (auto _ : state) {
        state.PauseTiming();
        console.Key(add);
        add = !add;
        console.tools.TrackEdits();
        console.now += 0.3;
        console.tools.TrackEdits();
        console.tools.checker->WaitIdle();
        state.ResumeTiming();
        console.tools.TrackEdits();
    }
}
BENCHMARK(FindingsShown)->Unit(benchmark::kMillisecond);

// The worker's part: parsing and checking the 5,000 lines, off the frame.
void CheckOnTheWorker(benchmark::State& state) {
    Console console;
    const std::shared_ptr<const vesk::app::ApiSnapshot> api = vesk::app::SnapshotApi(console.registry, console.engine);
    const std::string text = console.tools.editor->GetText();
    for (auto _ : state) {
        const vesk::script::luau::ParseResult parsed = vesk::script::luau::Parse(text);
        const vesk::script::ApiView view = api->View();
        benchmark::DoNotOptimize(vesk::script::Lint(parsed, view).size());
        benchmark::DoNotOptimize(vesk::script::ScanApiUse(parsed, view).parsed);
    }
}
BENCHMARK(CheckOnTheWorker)->Unit(benchmark::kMillisecond);

}  // namespace
