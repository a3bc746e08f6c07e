// The console's debugger actions: run its script (maybe stopping at the first line), resume
// a paused script in one of four modes, pause it, and toggle breakpoints.
#include <vector>

#include "engine/foundation/json.h"
#include "engine/script/script_engine.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app {

// Drives the script engine for the console and keeps the tools' view of it in step. A run hands
// over the debug target and breakpoints first, then asks for a pause if it is to stop at once, and
// only then starts the script, because those settings must be in place before its first line. Run
// and continue both reset shownPausedLine, set the error marker on failure, and refresh the line
// markers last, when that state is final.
void ScriptTools::RunConsoleScript(bool stopAtFirstLine) {
    if (!editor || engine == nullptr) return;
    const std::string text = editor->GetText();
    Print("> Run " + scriptName + "  (" + GameStateText() + ")", kNote);
    engine->SetDebugTarget(scriptName);
    engine->SetBreakpoints(std::vector<std::int32_t>(breakpoints.begin(), breakpoints.end()));
    if (stopAtFirstLine) engine->Pause();
    const script::RunResult result = engine->Run(text, scriptName, runSeconds);
    errorLine = 0;
    errorMessage.clear();
    // Zero makes the editor pane treat the next pause as new, even on the same line as the last
    // one.
    shownPausedLine = 0;
    if (result.ok) {
        if (result.paused) {
            Print("Paused at line " + std::to_string(engine->Paused().line) + ".", kNote);
        } else {
            if (!result.value.IsNull()) Print("returned " + json::ToText(result.value, -1), kNote);
            if (result.keepsRunning) {
                Print("It keeps running (event handlers or tasks). Stop it with Esc, the Stop button, or by running it "
                      "again.",
                      kNote);
            }
        }
    } else {
        Print(result.line != 0 ? "line " + std::to_string(result.line) + ": " + result.message : result.message, kError);
        if (!result.traceback.empty()) Print(result.traceback, kError);
        if (result.line > 0) {
            errorLine = result.line;
            errorMessage = result.message;
            // Script lines count from 1 and the editor's from 0.
            editor->ScrollToLine(result.line - 1);
        }
        if (host.playUiSound) host.playUiSound("ui_error");
    }
    // Output comes to the front unless the script is paused; the editor pane then asks for
    // Variables instead.
    if (!engine->Paused().paused) focusTab = 0;
    RefreshLineMarkers();
}

void ScriptTools::ContinueConsoleScript(int mode) {
    if (engine == nullptr) return;
    const script::RunResult result = engine->Continue(mode);
    shownPausedLine = 0;
    if (!result.ok) {
        errorLine = result.line;
        errorMessage = result.message;
    }
    if (!engine->Paused().paused) focusTab = 0;
    RefreshLineMarkers();
}

void ScriptTools::PauseConsoleScript() {
    if (engine == nullptr) return;
    engine->SetDebugTarget(scriptName);
    engine->Pause();
}

void ScriptTools::ToggleBreakpoint() {
    if (!editor) return;
    ToggleBreakpointLine(editor->Cursor().line + 1);
}

void ScriptTools::RemoveEveryBreakpoint() {
    breakpoints.clear();
    // The engine holds its own list, so it must be emptied as well.
    if (engine != nullptr) engine->SetBreakpoints({});
}

}  // namespace vesk::app
