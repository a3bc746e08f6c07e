// The script console's editor on a long script: one keystroke with its colouring, and the
// frame in which the checks as one types run (problems, API use, squiggles and markers).
// The goal for the frame with the checks is under 5 ms.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "engine/commands/registry.h"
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
    }
    vesk::cmd::Registry registry;
    vesk::script::ScriptEngine engine{&registry};
    vesk::app::ScriptTools tools;
    double now = 1000;
};

void Keystroke(benchmark::State& state) {
    Console console;
    vesk::app::TextEditor& editor = *console.tools.editor;
    for (auto _ : state) {
        editor.Type('x');
        editor.HandleKey(vesk::app::TextEditor::Key::Backspace, {});
        benchmark::DoNotOptimize(editor.ColourAt({2500, 8}));
        console.tools.TrackEdits();
    }
}
BENCHMARK(Keystroke)->Unit(benchmark::kMillisecond);

void KeystrokeWithChecks(benchmark::State& state) {
    Console console;
    vesk::app::TextEditor& editor = *console.tools.editor;
    bool add = true;
    for (auto _ : state) {
        if (add) {
            editor.Type('x');
        } else {
            editor.HandleKey(vesk::app::TextEditor::Key::Backspace, {});
        }
        add = !add;
        benchmark::DoNotOptimize(editor.ColourAt({2500, 8}));
        console.tools.TrackEdits();
        console.now += 0.3;
        console.tools.TrackEdits();  // the check comes due
    }
}
BENCHMARK(KeystrokeWithChecks)->Unit(benchmark::kMillisecond);

}  // namespace
