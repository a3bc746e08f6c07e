// "vesk-dev script": runs a Luau script on the script engine against the demonstration
// commands of "vesk-dev cmd", steps through one with the debugger, and lists the script API.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/commands/api_records.h"
#include "engine/script/api_items.h"
#include "engine/script/script_engine.h"
#include "tools/vesk-dev/cmd.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

// Script-clock frames a script's handlers and tasks may run for after its main chunk.
constexpr int kDefaultFrames = 600;
// A fixed step, not measured time: the default 600 frames are 10 seconds on the script clock
// however fast the loop runs.
constexpr double kFrameSeconds = 1.0 / 60.0;
// Ends a debug session whose breakpoint sits in a loop that would pause for ever.
constexpr int kMaxPauses = 1000;

// Sets the hooks before Start, so that they're in place for whatever the engine reports from then
// on. Script output goes to standard output without its owner; errors go to standard error with
// it.
bool StartEngine(script::ScriptEngine& engine) {
    engine.printHook = [](const std::string&, const std::string& line) { std::printf("%s\n", line.c_str()); };
    engine.errorHook = [](const std::string& owner, const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", owner.c_str(), message.c_str());
    };
    std::string message;
    if (!engine.Start(message)) {
        std::fprintf(stderr, "vesk-dev script: %s\n", message.c_str());
        return false;
    }
    return true;
}

// Prints how a run, call or continue ended; returns the exit code it stands for.
int Report(const script::RunResult& result) {
    if (!result.ok) {
        // A line of 0 or less means the failure has no place in the script, so none is printed.
        if (result.line > 0) {
            std::fprintf(stderr, "error: line %d: %s\n", result.line, result.message.c_str());
        } else {
            std::fprintf(stderr, "error: %s\n", result.message.c_str());
        }
        if (!result.traceback.empty()) std::fprintf(stderr, "%s\n", result.traceback.c_str());
        return 1;
    }
    // A script that returns nothing has a null value and gets no "=>" line.
    if (!result.value.IsNull()) std::printf("=> %s\n", json::ToText(result.value).c_str());
    return 0;
}

// Lets handlers and tasks run frame by frame on the script clock until nothing is left.
void RunFrames(script::ScriptEngine& engine, int frames) {
    int frame = 0;
    // Stops when nothing is left to run, when the frames are used up, or at a pause. With 0 frames
    // or fewer, no update is made.
    while (engine.HasRunning() && frame < frames && !engine.Paused().paused) {
        engine.Update(kFrameSeconds, script::kCallSeconds);
        ++frame;
    }
    // Work is left over when the frame limit or a pause ended the loop. StopAll ends it, so an
    // endless task can't hold the tool.
    if (engine.HasRunning()) {
        std::printf("still running after %d frames: stopped\n", frame);
        engine.StopAll();
    }
}

// The file's name without folders and extension: "a/b.luau" gives "b". Standard input has no name,
// so it gets a fixed one.
std::string ScriptName(const std::string& path) {
    return path == "-" ? std::string("stdin") : std::filesystem::path(path).stem().string();
}

int RunScript(const Args& args) {
    if (args.empty()) return 2;
    std::string text;
    if (!ReadInput(args[0], text)) return 1;
    // atoi gives 0 for text that isn't a number, and then handlers and tasks get no frames.
    const int frames = args.size() > 1 ? std::atoi(args[1].c_str()) : kDefaultFrames;
    script::ScriptEngine engine(&DemoRegistry());
    if (!StartEngine(engine)) return 1;
    const script::RunResult result = engine.Run(text, ScriptName(args[0]), script::kScriptRunSeconds);
    std::printf("(%d commands, %.3f s)\n", result.commands, result.seconds);
    // The code is settled by the main chunk. Errors in later frames reach standard error through
    // the hook but don't change it.
    const int code = Report(result);
    RunFrames(engine, frames);
    return code;
}

void PrintPause(const script::PauseState& pause) {
    std::printf("paused at line %d (%s)\n", pause.line, pause.reason.c_str());
    for (const script::StackFrame& frame : pause.frames) {
        std::printf("  %s:%d\n", frame.name.c_str(), frame.line);
        for (const script::Variable& v : frame.variables) {
            std::printf("    %s = %s (%s)\n", v.name.c_str(), v.value.c_str(), v.type.c_str());
        }
    }
}

// Any other word, "continue" among them, gives kStepNone.
int StepMode(const std::string& word) {
    if (word == "over") return script::kStepOver;
    if (word == "into") return script::kStepInto;
    if (word == "out") return script::kStepOut;
    return script::kStepNone;
}

// Runs the script with breakpoints and, at every pause, prints the stack and steps on.
int DebugScript(const Args& args) {
    if (args.size() < 2) return 2;
    std::string text;
    if (!ReadInput(args[0], text)) return 1;
    const int mode = StepMode(args[1]);
    std::vector<std::int32_t> lines;
    for (std::size_t i = 2; i < args.size(); ++i) lines.push_back(std::atoi(args[i].c_str()));
    script::ScriptEngine engine(&DemoRegistry());
    if (!StartEngine(engine)) return 1;
    const std::string name = ScriptName(args[0]);
    // The target is matched to the script by name, so Run below must be given the same one.
    engine.SetDebugTarget(name);
    engine.SetBreakpoints(lines);
    // With no lines to stop at, a pause is asked for before the run, which makes the script stop
    // at its first line.
    if (lines.empty()) engine.Pause();
    script::RunResult result = engine.Run(text, name, script::kScriptRunSeconds);
    // Each round updates the engine until it pauses or has nothing left, prints the pause and goes
    // on by the chosen mode.
    for (int pauses = 0; pauses < kMaxPauses; ++pauses) {
        while (!engine.Paused().paused && engine.HasRunning()) engine.Update(kFrameSeconds, script::kCallSeconds);
        // Not paused after the updates means that nothing is running any more, so the script is
        // finished.
        if (!engine.Paused().paused) break;
        PrintPause(engine.Paused());
        // Replaces the earlier result, so Report tells how the last stretch ended and not the
        // first.
        result = engine.Continue(mode);
        if (!result.ok) break;
    }
    return Report(result);
}

// Has no default case, so a compiler that warns about switches can point out a kind added later;
// such a kind prints as "?".
const char* KindName(api::Kind kind) {
    switch (kind) {
    case api::Kind::Function: return "function";
    case api::Kind::Event: return "event";
    case api::Kind::Setting: return "setting";
    case api::Kind::PluginFunction: return "plugin";
    case api::Kind::Type: return "type";
    }
    return "?";
}

int ListApi(const Args&) {
    // Indexed by the number of an item's layer, so the names must keep the order of that enum and
    // grow with it.
    static const char* const kLayers[] = {"engine", "series", "game"};
    for (const api::Item& item : script::ApiItems()) {
        // A type has no signature to show, so its definition is printed instead.
        const std::string shown = item.kind == api::Kind::Type ? item.name + " = " + item.code : api::Signature(item);
        std::printf("%-6s %-8s %s\n", kLayers[int(item.layer)], KindName(item.kind), shown.c_str());
        if (!item.description.empty()) std::printf("                %s\n", item.description.c_str());
    }
    std::printf("script global: %s; %s\n", script::ScriptGlobalName().c_str(), script::LuauVersion().c_str());
    return 0;
}

int Run(const Args& args) {
    if (args.empty()) return 2;
    const std::string first = args[0];
    const Args rest(args.begin() + 1, args.end());
    if (first == "run") return RunScript(rest);
    if (first == "debug") return DebugScript(rest);
    if (first == "api") return ListApi(rest);
    std::fprintf(stderr, "vesk-dev script: unknown action '%s'\n", first.c_str());
    return 2;
}

const Register kRegister({
    "script",
    "vesk-dev script run FILE [FRAMES]        run a Luau script against the demonstration commands; its\n"
    "                                         handlers and tasks then get FRAMES frames (600) of 1/60 s\n"
    "vesk-dev script debug FILE MODE [LINE...] stop at the lines (or the first line), print the stack,\n"
    "                                         and go on by MODE: over, into, out or continue\n"
    "vesk-dev script api                      list the script API: functions, events, plugin API, types",
    Run,
});

}  // namespace
}  // namespace vesk::dev
