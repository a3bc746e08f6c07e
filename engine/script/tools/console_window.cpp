// The script console window: its title, menus, keys, toolbar and the layout of the editor
// above the four tabs. The editor and the tabs themselves are drawn by the console's panes.
#include <SDL_scancode.h>

#include <algorithm>
#include <system_error>

#include "engine/app/noted_widgets.h"
#include "engine/app/ui_helpers.h"
#include "engine/app/ui_icons.h"
#include "engine/app/ui_style.h"
#include "engine/app/visible_items.h"
#include "engine/foundation/files.h"
#include "engine/foundation/text.h"
#include "engine/foundation/user_folders.h"
#include "engine/script/plugins/plugin_folders.h"
#include "engine/script/script_engine.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app {
namespace {

// Icon glyphs of the interface's icon font, as UTF-8.
std::string Glyph(char32_t code) {
    std::string out;
    AppendUtf8(out, code);
    return out;
}

// The editor's part of the height when the console first opens or its layout is reset: of 600
// pixels to share it gets 408.
constexpr float kEditorShare = 0.68f;

// The SDL scancode is passed straight in as ImGui's key index. With repeat left on, holding a key
// such as F10 keeps stepping.
bool Key(int scancode, bool repeat = true) { return ImGui::IsKeyPressed(scancode, repeat); }

// Turns 0-255 channels into ImGui's 0-1 range, so 255 becomes 1.0; the result is opaque.
ImVec4 Rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

}  // namespace

void ScriptTools::KeepChangesThen(std::function<void()> action) {
    // With nothing to lose the action runs at once, within this call. Otherwise it is kept in
    // pendingAction, replacing any earlier one, and askToSave has UnsavedChangesPopup open its
    // question.
    if (!modified) {
        action();
        return;
    }
    pendingAction = std::move(action);
    askToSave = true;
}

void ScriptTools::ChooseScriptToOpen() {
    FileDialogRequest request(reinterpret_cast<unsigned long>(window), "Luau script", "*.luau;*.lua",
                              ScriptsFolder().string());
    const std::string chosen =
        fileDialog ? fileDialog(FileDialogMode::Open, request) : ShowFileDialog(FileDialogMode::Open, request);
    if (!chosen.empty()) OpenScript(chosen);
}

std::filesystem::path ScriptTools::ExamplesFolder() const {
    // The fallback is a relative path, so it depends on the working directory.
    return host.examplesFolder ? host.examplesFolder() : std::filesystem::path("examples");
}

bool ScriptTools::ConsoleScriptRunning() const {
    if (engine == nullptr) return false;
    const std::vector<std::string> owners = engine->Owners();
    // The engine lists its owners, the sources of running scripts, and the console's script is
    // found there under its own name.
    return std::find(owners.begin(), owners.end(), ConsoleOwner()) != owners.end();
}

bool ScriptTools::SharableFolder() const {
    // Both ends are needed: the script must have been saved somewhere, and there must be a shared
    // folder separate from the user's own.
    if (scriptPath.empty() || SeparateSharedScriptsFolder().empty()) return false;
    std::error_code error;
    // Asks the file system whether both paths are the same folder, so different spellings of it
    // still match. Only scripts directly in the scripts folder qualify, not those in its
    // subfolders. The error overload doesn't throw, and a folder that can't be looked up counts as
    // no match.
    return std::filesystem::equivalent(scriptPath.parent_path(), ScriptsFolder(), error) && !error;
}

void ScriptTools::ConsoleKeys() {
    // True when the engine has a paused script; the same keys then continue or step instead of
    // starting a run.
    const bool paused = engine != nullptr && engine->Paused().paused;
    const ImGuiIO& io = ImGui::GetIO();
    const bool ctrl = io.KeyCtrl;
    const bool shift = io.KeyShift;
    // Only the first chord pressed acts.
    if (ctrl && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))) {
        // While a script is paused this chord does nothing, and it still ends the chain, so no
        // later key is considered.
        if (!paused) RunConsoleScript(false);
    } else if (shift && Key(SDL_SCANCODE_F5)) {
        if (engine != nullptr) engine->StopOwner(ConsoleOwner());
    } else if (Key(SDL_SCANCODE_F5)) {
        paused ? ContinueConsoleScript(script::kStepNone) : RunConsoleScript(false);
    } else if (Key(SDL_SCANCODE_F10)) {
        // When nothing is paused, a step starts the script with a stop at its first line, so F10
        // or F11 alone can walk through it from the top.
        paused ? ContinueConsoleScript(script::kStepOver) : RunConsoleScript(true);
    } else if (shift && Key(SDL_SCANCODE_F11)) {
        if (paused) ContinueConsoleScript(script::kStepOut);
    } else if (Key(SDL_SCANCODE_F11)) {
        paused ? ContinueConsoleScript(script::kStepInto) : RunConsoleScript(true);
    } else if (Key(SDL_SCANCODE_F6)) {
        if (!paused && engine != nullptr && engine->HasRunning()) PauseConsoleScript();
    } else if (Key(SDL_SCANCODE_F9)) {
        ToggleBreakpoint();
    } else if (ctrl && Key(SDL_SCANCODE_S)) {
        SaveScript(false);
    } else if (ctrl && Key(SDL_SCANCODE_O)) {
        // Opening replaces the text in the editor, so it goes through KeepChangesThen like New and
        // the examples do.
        KeepChangesThen([this] { ChooseScriptToOpen(); });
    }
    // Outside the chain, so it is checked whatever chord came before. Repeat is off: one press
    // stops the scripts once, however long it is held.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && engine != nullptr && engine->HasRunning()) {
        StopAllScripts();
    }
}

void ScriptTools::ConsoleMenus() {
    const bool paused = engine != nullptr && engine->Paused().paused;
    // False for a missing editor too, so the tests below that begin with it never read a null
    // editor.
    const bool editable = editor && !editor->readOnly;
    if (BeginNotedMenu("File")) {
        if (MenuItemWithIcon("New", nullptr, false, true)) KeepChangesThen([this] { NewScript(); });
        if (MenuItemWithIcon("Open...", "Ctrl+O", false, true)) KeepChangesThen([this] { ChooseScriptToOpen(); });
        if (MenuItemWithIcon("Save", "Ctrl+S", false, true)) SaveScript(false);
        if (MenuItemWithIcon("Save as...", nullptr, false, true)) SaveScript(true);
        // Used for both the item's state and its tooltip, so the two agree.
        const bool engineOnly = UsesEngineApiOnly();
        if (MenuItemWithIcon("Move to the shared folder", nullptr, false, SharableFolder() && engineOnly)) {
            MoveToShared();
        }
        // The joined string is a temporary that lives until the end of this whole statement, long
        // enough for the call that takes its c_str().
        TooltipOnHover(engineOnly ? ("It uses only the Engine API, so " + EveryGameText(texts.seriesWord) +
                                     " can run it from the series' shared Scripts folder.")
                                        .c_str()
                                  : "Only scripts that use only the Engine API can be shared (see the badge under the "
                                    "editor).");
        ImGui::Separator();
        if (BeginNotedMenu("Examples")) {
            const std::filesystem::path folder = ExamplesFolder() / "scripts";
            // The folder is read while the submenu is open, so the list follows files added or
            // removed meanwhile.
            for (const std::string& name : ListFiles(folder)) {
                if (NotedMenuItem(name.c_str())) {
                    // The path is captured by value, because the action may be kept in
                    // pendingAction after this loop and its variables are gone.
                    KeepChangesThen([this, path = folder / name] {
                        OpenScript(path);
                        // An example is edited as a new script: Save asks for a name.
                        scriptPath.clear();
                    });
                }
            }
            ImGui::EndMenu();
        }
        if (MenuItemWithIcon("Open the scripts folder", nullptr, false, true)) OpenUrl(FileUrl(ScriptsFolder()));
        ImGui::Separator();
        // The callback is tested after the item is drawn, so the entry shows even when the host
        // provides no reference.
        if (MenuItemWithIcon("Scripting reference", nullptr, false, true) && host.writeReference) {
            host.writeReference(UserFolder(), true);
        }
        ImGui::EndMenu();
    }
    if (BeginNotedMenu("Edit")) {
        // CanUndo is asked only when editable holds, which also guards against a null editor.
        if (MenuItemWithIcon("Undo", "Ctrl+Z", false, editable && editor->CanUndo())) editor->Undo();
        if (MenuItemWithIcon("Redo", "Ctrl+Y", false, editable && editor->CanRedo())) editor->Redo();
        ImGui::Separator();
        if (MenuItemWithIcon("Cut", "Ctrl+X", false, editable)) editor->Cut();
        if (MenuItemWithIcon("Copy", "Ctrl+C", false, true) && editor) editor->Copy();
        if (MenuItemWithIcon("Paste", "Ctrl+V", false, editable)) editor->Paste();
        ImGui::Separator();
        if (MenuItemWithIcon("Find / replace", "Ctrl+F", false, true) && editor) editor->OpenFind();
        if (MenuItemWithIcon("Comment / uncomment lines", "Ctrl+/", false, editable)) editor->ToggleLineComments();
        if (MenuItemWithIcon("Indent", "Ctrl+]", false, editable)) editor->Indent();
        if (MenuItemWithIcon("Unindent", "Ctrl+[", false, editable)) editor->Unindent();
        if (MenuItemWithIcon("Remove trailing spaces", nullptr, false, editable)) editor->StripTrailingSpaces();
        ImGui::Separator();
        ImGui::TextDisabled("Ctrl+Space: suggestions. Ctrl+D: select the next match.");
        ImGui::EndMenu();
    }
    if (BeginNotedMenu("Debug")) {
        // One entry serves both states: its label and its action follow the same paused value, so
        // what it says is what it does in that frame.
        if (MenuItemWithIcon(paused ? "Continue" : "Run", "F5 / Ctrl+Enter", false, true)) {
            paused ? ContinueConsoleScript(script::kStepNone) : RunConsoleScript(false);
        }
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("Runs the script, stopping at its breakpoints; paused, carries on to the next one (or the "
                              "end).");
        }
        if (MenuItemWithIcon("Step over", "F10", false, paused)) ContinueConsoleScript(script::kStepOver);
        if (MenuItemWithIcon(paused ? "Step into" : "Run, stopping at the first line", "F11", false, true)) {
            paused ? ContinueConsoleScript(script::kStepInto) : RunConsoleScript(true);
        }
        if (MenuItemWithIcon("Step out", "Shift+F11", false, paused)) ContinueConsoleScript(script::kStepOut);
        // Pause needs a console script that is running and not yet stopped; with neither events
        // nor tasks of its own there is nothing to halt.
        if (MenuItemWithIcon("Pause", "F6", false, !paused && ConsoleScriptRunning())) PauseConsoleScript();
        ImGui::Separator();
        if (MenuItemWithIcon("Stop this script", "Shift+F5", false, true) && engine != nullptr) {
            engine->StopOwner(ConsoleOwner());
        }
        if (MenuItemWithIcon("Stop all scripts", "Esc", false, true)) StopAllScripts();
        ImGui::Separator();
        if (MenuItemWithIcon("Toggle breakpoint", "F9", false, true)) ToggleBreakpoint();
        if (MenuItemWithIcon("Remove every breakpoint", nullptr, false, !breakpoints.empty())) RemoveEveryBreakpoint();
        ImGui::EndMenu();
    }
    if (BeginNotedMenu("Options")) {
        if (MenuItemWithIcon("Word wrap", nullptr, editor && editor->wordWrap, true) && editor) {
            // Word wrap is kept in the editor itself, so the item needs one. The mini map, spaces
            // and brackets options are kept in ScriptTools and copied to the editor if there is
            // one, so they can be changed without it.
            editor->wordWrap = !editor->wordWrap;
        }
        if (MenuItemWithIcon("Mini map", nullptr, miniMap, true)) {
            miniMap = !miniMap;
            if (editor) editor->showMiniMap = miniMap;
        }
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("A map of the whole script beside the editor: click or drag on it to go there.");
        }
        if (MenuItemWithIcon("Show spaces and tabs", nullptr, showSpaces, true)) {
            showSpaces = !showSpaces;
            // One option drives two editor settings, so spaces and tabs are shown or hidden
            // together.
            if (editor) editor->showWhitespace = editor->showTabs = showSpaces;
        }
        if (MenuItemWithIcon("Close brackets and quotes", nullptr, closeBrackets, true)) {
            closeBrackets = !closeBrackets;
            if (editor) editor->autoClosePairs = closeBrackets;
        }
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("Typing ( [ { \" or ' adds its partner after the cursor; with text selected, wraps it.");
        }
        ImGui::Separator();
        // Only raises a flag. DrawConsole draws the menus before it tests the flag, so the layout
        // changes in the same frame.
        if (MenuItemWithIcon("Reset the console's layout", nullptr, false, true)) resetLayout = true;
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("The editor above, and Output, Problems, Variables and Call stack tabbed below it, as at "
                              "first.");
        }
        if (MenuItemWithIcon("Clear the output", nullptr, false, true)) consoleLines.clear();
        ImGui::EndMenu();
    }
}

void ScriptTools::ConsoleToolbar() {
    const bool paused = engine != nullptr && engine->Paused().paused;
    // Narrower than paused: here is about the console's own script, while paused is true for
    // whatever script the engine has stopped. Stop and the text at the end of the row depend on
    // it.
    const bool here = PausedHere();
    const bool editable = editor && !editor->readOnly;
    const bool dark = UiTheme.dark;
    // Puts SameLine before each button, so the first one in the row calls IconButton directly
    // instead.
    auto button = [](const char* id, char32_t icon, const char* label, const char* tip, bool enabled) {
        ImGui::SameLine();
        return IconButton(id, Glyph(icon).c_str(), label, tip, enabled);
    };
    if (IconButton("new", Glyph(icons::kNew).c_str(), "New", "New script (an empty editor).", true)) {
        KeepChangesThen([this] { NewScript(); });
    }
    if (button("open", icons::kOpen, "Open", "Open a script (Ctrl+O).", true)) {
        KeepChangesThen([this] { ChooseScriptToOpen(); });
    }
    if (button("save", icons::kSave, "Save", "Save the script (Ctrl+S; File > Save as... for a new name).", true)) {
        SaveScript(false);
    }
    ImGui::SameLine();
    ToolbarSeparator();
    if (button("undo", icons::kUndo, "Undo", "Undo (Ctrl+Z).", editable && editor->CanUndo())) editor->Undo();
    if (button("redo", icons::kRedo, "Redo", "Redo (Ctrl+Y).", editable && editor->CanRedo())) editor->Redo();
    if (button("find", icons::kFind, "Find", "Find and replace (Ctrl+F).", true) && editor) editor->OpenFind();
    if (button("comment", icons::kComment, "--", "Comment or uncomment the lines (Ctrl+/).", editable)) {
        editor->ToggleLineComments();
    }
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, dark ? Rgb(110, 210, 120) : Rgb(30, 140, 50));
    // The id, icon, label and tip all switch on paused, which turns one place in the toolbar into
    // Run or Continue.
    const bool run = button(paused ? "continue" : "run", paused ? icons::kContinue : icons::kRun, paused ? "Continue" : "Run",
                            paused ? "Continue (F5): on to the next breakpoint (or the end)."
                                   : "Run (F5, Ctrl+Enter): stopping at its breakpoints (click left of a line number "
                                     "for one).",
                            true);
    ImGui::PopStyleColor();
    // The click is acted on after the colour is popped, so the style stack is balanced before the
    // script runs.
    if (run) paused ? ContinueConsoleScript(script::kStepNone) : RunConsoleScript(false);
    if (button("over", icons::kOver, "Over",
               paused ? "Step over (F10): run this line (calls and all) and stop at the next."
                      : "Step (F10): run it, stopping at the first line.",
               true)) {
        paused ? ContinueConsoleScript(script::kStepOver) : RunConsoleScript(true);
    }
    if (button("into", icons::kInto, "Into", "Step into (F11): into the function this line calls.", true)) {
        paused ? ContinueConsoleScript(script::kStepInto) : RunConsoleScript(true);
    }
    if (button("out", icons::kOut, "Out", "Step out (Shift+F11): finish this function, and stop back where it was called.",
               paused)) {
        ContinueConsoleScript(script::kStepOut);
    }
    if (button("pause", icons::kPause, "Pause",
               "Pause (F6): stop the console's script at the next line it runs (it's handling events or running "
               "tasks).",
               !paused && ConsoleScriptRunning())) {
        PauseConsoleScript();
    }
    const bool anyRunning = engine != nullptr && engine->HasRunning();
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, dark ? Rgb(240, 100, 100) : Rgb(200, 40, 40));
    // Kept until the row's colour is popped. The Break button is drawn in between, so it shares
    // this red.
    const bool stop = button("stop", icons::kStop, "Stop",
                             paused ? "Stop (Shift+F5): end the paused script here."
                                    : "Stop: end the running scripts (those handling events or running tasks). Escape "
                                      "does too.",
                             paused || anyRunning);
    ImGui::SameLine();
    ToolbarSeparator();
    const bool toggle = button("bp", icons::kBreak, "Break", "Toggle a breakpoint on the cursor's line (F9).", true);
    ImGui::PopStyleColor();
    if (stop) {
        // When the console's own script is paused only that script is ended and others keep
        // running; in all other cases everything is stopped.
        if (here) {
            engine->StopOwner(ConsoleOwner());
        } else {
            StopAllScripts();
        }
    }
    if (toggle) ToggleBreakpoint();
    ImGui::SameLine();
    if (here) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(UiTheme.accent), "paused at line %d", engine->Paused().line);
    } else if (engine != nullptr) {
        // Each running source gets its own small button, so one of them can be stopped without the
        // rest. The label names the source for the user, and the owner string itself goes to the
        // engine.
        for (const std::string& owner : engine->Owners()) {
            ImGui::SameLine();
            const std::string label = "Stop " + SourceLabel(owner);
            if (NotedSmallButton(label.c_str())) engine->StopOwner(owner);
        }
    }
    // Ends the row: the last SameLine would otherwise pull the editor pane up beside the buttons.
    ImGui::NewLine();
}

void ScriptTools::UnsavedChangesPopup() {
    // ImGui ties a popup's id to where it is opened. The flag lets a menu item or a key ask for it
    // while OpenPopup is called here, at the same level as BeginPopupModal; called inside the File
    // menu, it would name another popup.
    if (askToSave) {
        ImGui::OpenPopup("Unsaved changes###ScriptUnsaved");
        askToSave = false;
    }
    if (!ImGui::BeginPopupModal("Unsaved changes###ScriptUnsaved", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("%s has changes that aren't saved.", scriptName.c_str());
    std::function<void()> action;
    if (NotedButton("Save")) {
        if (SaveScript(false)) action = std::move(pendingAction);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (NotedButton("Don't save")) {
        action = std::move(pendingAction);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (NotedButton("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    pendingAction = nullptr;
    if (action) action();
}

// Draws one frame of the console, in an order its parts rely on: the editor is created first, then
// come keys, menus and toolbar, then the editor pane, and then the tabs, which read what the pane
// has just set. The result is false on every path.
bool ScriptTools::DrawConsole(float scale) {
    if (!consoleOpen) {
        // Remembers that the console was closed, so the next opening is noticed below and gets its
        // fresh focus and scroll position.
        consoleShown = false;
        return false;
    }
    // A console that opens puts the cursor in its editor, ready to type, and shows its
    // Output from the first line; what was printed while it was closed is not followed.
    if (!consoleShown) {
        focusEditor = true;
        outputFromTop = true;
        scrollToEnd = false;
    }
    consoleShown = true;
    ImGui::SetNextWindowSize({760 * scale, 640 * scale}, ImGuiCond_FirstUseEver);
    const bool here = PausedHere();
    // ImGui identifies the window by the part after "###", so its place and size hold while the
    // name, the star for unsaved changes and the paused mark come and go.
    const std::string title = "Script console - " + scriptName + (modified ? " *" : "") + (here ? "  [paused]" : "") +
                              "###ScriptConsole";
    const bool visible = ImGui::Begin(title.c_str(), &consoleOpen, ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoCollapse);
    // ImGui requires End even when Begin returns false, as it may for a window that is covered or
    // clipped. consoleShown stays true, so coming back into view isn't treated as a new opening.
    if (!visible) {
        ImGui::End();
        return false;
    }
    // Must come before the keys and panes, because DrawEditorPane uses the editor without testing
    // it.
    if (!editor) NewScript();
    // editorFocused is still last frame's value here, since the editor pane is drawn further down.
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || editorFocused) ConsoleKeys();
    if (ImGui::BeginMenuBar()) {
        ConsoleMenus();
        ImGui::EndMenuBar();
    }
    ConsoleToolbar();
    // The editor above and the four tabs below, split at a bar the player may drag.
    if (resetLayout || editorShare <= 0) {
        resetLayout = false;
        editorShare = kEditorShare;
        focusTab = 0;
    }
    const float height = ImGui::GetContentRegionAvail().y;
    const float splitter = 6 * scale;
    // The bar's own height is taken off before sharing: with 606 pixels and a 6 pixel bar, a share
    // of 0.68 gives the editor 408. It never gets less than 40 scaled pixels.
    const float editorHeight = std::max(40 * scale, (height - splitter) * editorShare);
    DrawEditorPane(scale, editorHeight);
    // An invisible button gives the bar something to hover and drag. The width of -1 stretches it
    // to nearly the right edge.
    ImGui::InvisibleButton("##split", {-1, splitter});
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    // The height test keeps the division below from meeting zero or a negative number in a tiny
    // window.
    if (ImGui::IsItemActive() && height > splitter) {
        // The drag is turned into a share of the height, so the split keeps its proportion when
        // the window is resized. Moving 30 pixels down over 600 adds 0.05, taking 0.68 to 0.73.
        // The limits keep a tenth for each side.
        editorShare = std::clamp(editorShare + ImGui::GetIO().MouseDelta.y / (height - splitter), 0.1f, 0.9f);
    }
    // Follows the editor pane because it uses the editorFocused and focusTab that the pane has
    // just set.
    DrawConsolePanes(scale);
    // Called while the console window is still current, outside its child panes and menus, so that
    // opening and drawing the popup use the same id level.
    UnsavedChangesPopup();
    ImGui::End();
    return false;
}

}  // namespace vesk::app
