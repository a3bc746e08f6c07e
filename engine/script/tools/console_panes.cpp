// Inside the script console: the editor pane (following the debugger, hover help, the
// checks as one types, the status line and the API badge) and the four tabs below it:
// Output, Problems, Variables and Call stack.
#include <algorithm>
#include <string>

#include "engine/app/noted_widgets.h"
#include "engine/app/ui_style.h"
#include "engine/foundation/product_info.h"
#include "engine/script/live_api.h"
#include "engine/script/plugins/plugin_folders.h"
#include "engine/script/script_engine.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app {
namespace {

// Draws the console's editor pane and, below it, the tab bar, from state that both share. The
// editor pane goes first: it notices a new pause, records whether the editor has the keyboard, and
// may ask for a tab through focusTab. DrawConsolePanes then brings that tab to the front and sets
// focusTab back to -1. selectedFrame links the two debugger tabs: a click in the call stack sets
// it and the variables table reads it. The engine's pause details are read only after PausedHere()
// says yes.
constexpr double kHoverDelay = 0.45;
const ImVec4 kErrorColour(0.9f, 0.38f, 0.32f, 1.0f);
const ImVec4 kWarningColour(0.9f, 0.68f, 0.18f, 1.0f);
const ImVec4 kEngineOnlyColour(0.35f, 0.72f, 0.45f, 1.0f);

// ImGui takes a tab's identity from the part after "###", so the Problems title can gain a count
// without becoming a different tab.
const char* const kTabTitles[] = {"Output###ScriptOutput", "Problems###ScriptProblems", "Variables###ScriptVariables",
                                  "Call stack###ScriptStack"};

// The editor's colours with the light interface theme, in palette order.
const TextEditor::Palette& LightPalette() {
    // The entries are matched by position, so their order must stay that of the editor's palette.
    // The static is built once, on the first call.
    static const TextEditor::Palette palette = {
        IM_COL32(64, 64, 64, 255),     // default
        IM_COL32(170, 0, 220, 255),    // keyword
        IM_COL32(65, 0, 255, 255),     // number
        IM_COL32(40, 140, 90, 255),    // string
        IM_COL32(160, 32, 32, 255),    // character literal
        IM_COL32(0, 0, 0, 255),        // punctuation
        IM_COL32(96, 96, 64, 255),     // preprocessor
        IM_COL32(64, 64, 64, 255),     // identifier
        IM_COL32(16, 96, 96, 255),     // known identifier
        IM_COL32(35, 135, 5, 255),     // comment
        IM_COL32(255, 255, 255, 255),  // background
        IM_COL32(0, 0, 0, 255),        // cursor
        IM_COL32(0, 0, 96, 64),        // selection
        IM_COL32(144, 144, 144, 144),  // whitespace
        IM_COL32(180, 180, 180, 144),  // whitespace tab
        IM_COL32(72, 72, 72, 255),     // line number
        IM_COL32(70, 0, 250, 255),     // matching bracket
        IM_COL32(35, 135, 5, 255),     // multi-line comment
        IM_COL32(120, 60, 25, 255),    // current line number
        IM_COL32(198, 8, 32, 255),     // error text
        IM_COL32(255, 190, 0, 110),    // find match: a see-through yellow over the text
        IM_COL32(0, 0, 0, 36),         // mini map view: a light shade over the lines in view
        IM_COL32(0, 0, 0, 8),          // current line fill
        IM_COL32(0, 0, 0, 16),         // current line edge
    };
    return palette;
}

// The number N of an output line that begins "line N", or 0.
int LineNumberOf(const std::string& text) {
    if (text.rfind("line ", 0) != 0) return 0;
    int number = 0;
    std::size_t i = 5;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 10000000) number = number * 10 + (text[i++] - '0');
    // When i hasn't moved past 5 there was no digit, as in "line up", and 0 means the line leads
    // nowhere.
    return i > 5 ? number : 0;
}

}  // namespace

std::string ScriptTools::StatusLine() const {
    // Without an editor the position falls back to a default one. The editor counts from 0, so 1
    // is added for display.
    const TextEditor::Coordinates cursor = editor ? editor->Cursor() : TextEditor::Coordinates{};
    std::string text = "Ln " + std::to_string(cursor.line + 1) + ", Col " + std::to_string(cursor.column + 1);
    int errors = 0;
    int warnings = 0;
    // The conditional picks which counter to raise; severity 0 is an error and anything else
    // counts as a warning. One error and two warnings add "   1 error   2 warnings".
    for (const script::Diagnostic& finding : problems) (finding.severity == 0 ? errors : warnings) += 1;
    if (errors > 0) text += "   " + std::to_string(errors) + (errors == 1 ? " error" : " errors");
    if (warnings > 0) text += "   " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    if (errors == 0 && warnings == 0) text += "   no problems";
    if (PausedHere()) text += "   paused at line " + std::to_string(engine->Paused().line);
    return text;
}

std::string ScriptTools::HoverText(TextEditor::Coordinates where, const std::string& word) const {
    if (registry == nullptr || word.empty()) return {};
    // The editor must exist here, as it is used without a test.
    const std::string& line = editor->LineText(where.line);
    // The help lookup wants a byte offset into the line, while the editor's positions are columns,
    // so the column is converted first.
    std::string text = script::HoverHelp(line, static_cast<std::size_t>(editor->ByteOf(where.line, where.column)), *registry);
    // Help from the registry comes first. Only when there is none, and the script is paused, is
    // the word looked up among the variables; the first frame in the list that has the name wins.
    if (text.empty() && PausedHere()) {
        for (const script::StackFrame& frame : engine->Paused().frames) {
            for (const script::Variable& variable : frame.variables) {
                if (variable.name == word) return word + " = " + variable.value;
            }
        }
    }
    return text;
}

void ScriptTools::HoverHelpFor(bool hovered, float scale) {
    const ImGuiIO& io = ImGui::GetIO();
    bool held = false;
    for (const bool down : io.MouseDown) held = held || down;
    // Leaving the editor or holding any mouse button forgets the word, so the delay starts again
    // afterwards and no tooltip covers a drag.
    if (!hovered || held) {
        hoverKey.clear();
        return;
    }
    bool overText = false;
    const TextEditor::Coordinates where = editor->ScreenToCoordinates(io.MousePos, &overText);
    const std::string word = overText ? editor->WordAt(where) : std::string();
    // The key is the line and the word without the column, so moving within a word keeps its timer
    // running. Moving to another word or line restarts it.
    const std::string key = std::to_string(where.line) + ":" + word;
    if (key != hoverKey) {
        hoverKey = key;
        hoverStart = Clock();
    }
    // The text is looked up only once the pointer has rested for kHoverDelay, which spares the
    // search on each frame before that.
    if (word.empty() || Clock() - hoverStart <= kHoverDelay) return;
    const std::string text = HoverText(where, word);
    if (text.empty()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440 * scale);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void ScriptTools::ApiBadge(float scale) {
    // No badge is shown for an empty script or one that couldn't be parsed, since the names it
    // uses aren't known then.
    if (!apiUse.parsed || lastText.empty()) return;
    ImGui::SameLine(0, 18 * scale);
    // The product may have no title, and a null pointer must not reach the "%s" below.
    const char* title = ProductInfo::Current().displayTitle != nullptr ? ProductInfo::Current().displayTitle : "";
    if (UsesEngineApiOnly()) {
        ImGui::TextColored(kEngineOnlyColour, "Engine API only");
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("%s", ("This script uses only the Engine API, so it runs in " +
                                     AnyGameText(texts.seriesWord) + ".\nFile > Move to the shared folder shares it with them.")
                                        .c_str());
        }
        return;
    }
    ImGui::TextDisabled("%s API", title);
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::Text("Uses %s's own API, so it runs only here:", title);
    for (const std::string& name : apiUse.game) ImGui::BulletText("%s", name.c_str());
    for (const std::string& name : apiUse.plugin) ImGui::BulletText("%s (a plugin's)", name.c_str());
    // A name made at run time can't be looked up beforehand, so it is listed as a use that can't
    // be checked.
    if (apiUse.runTimeNames) ImGui::BulletText("a command or event chosen while it runs (can't be checked)");
    ImGui::EndTooltip();
}

void ScriptTools::DrawEditorPane(float scale, float height) {
    const bool visible = ImGui::BeginChild("Script###ScriptEditor", {0, height}, false,
                                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // ImGui needs EndChild even when BeginChild returns false. editorFocused is cleared so that a
    // hidden editor doesn't keep the console's keys active.
    if (!visible) {
        editorFocused = false;
        ImGui::EndChild();
        return;
    }
    // DrawConsole reads this on the next frame to decide about keys, and DrawConsolePanes reads it
    // to give the keyboard back after a tab change.
    editorFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
    if (UiFonts.mono != nullptr) ImGui::PushFont(UiFonts.mono);
    // A one-time request, made before Render so the editor can act on it in the same frame.
    if (focusEditor) {
        editor->RequestFocus();
        focusEditor = false;
    }
    editor->SetPalette(UiTheme.dark ? TextEditor::DarkPalette() : LightPalette());
    // The view follows the line where the console's script is paused.
    const int pausedLine = PausedHere() ? engine->Paused().line : 0;
    // Acts only when the paused line changes, so the user can scroll away and pick another tab or
    // frame while the script stays paused. Running or continuing zeroes shownPausedLine, which is
    // why a second stop on the same line still counts as a change.
    if (pausedLine != shownPausedLine) {
        shownPausedLine = pausedLine;
        selectedFrame = 0;
        RefreshLineMarkers();
        if (pausedLine > 0) {
            editor->ScrollToLine(pausedLine - 1);
            focusTab = 2;
        }
    }
    const float statusHeight = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    // Leaves one row for the status line, but keeps at least 40 scaled pixels of editor in a very
    // small pane.
    const float editorHeight = std::max(40 * scale, ImGui::GetContentRegionAvail().y - statusHeight);
    editor->Render("##code", {ImGui::GetContentRegionAvail().x, editorHeight}, true);
    // The rectangle test alone would also be true under a popup or another window lying over the
    // editor; the window test rules that out.
    const bool hovered = ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()) &&
                         ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
    HoverHelpFor(hovered, scale);
    // Comes after Render, so this frame's typing is already in the editor.
    TrackEdits();
    ImGui::TextDisabled("%s", StatusLine().c_str());
    // Must stay directly after the status text, because the hover test is about the last item and
    // ApiBadge draws more.
    if (!problems.empty() && ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Show the problems");
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) focusTab = 1;
    }
    ApiBadge(scale);
    if (UiFonts.mono != nullptr) ImGui::PopFont();
    ImGui::EndChild();
}

void ScriptTools::OutputTab() {
    if (UiFonts.mono != nullptr) ImGui::PushFont(UiFonts.mono);
    ImGui::BeginChild("##output", {0, 0}, true, ImGuiWindowFlags_HorizontalScrollbar);
    const ImVec4 dimmed = ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled);
    // The clipper submits only the rows in view, so a long output doesn't cost a full draw each
    // frame.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(consoleLines.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const ConsoleLine& line = consoleLines[static_cast<std::size_t>(i)];
            const int number = line.kind == kError ? LineNumberOf(line.text) : 0;
            if (number >= 1) {
                // The line is drawn as text over a selectable without a label: the interface
                // would read a "##" in the line as the end of a label and hide the rest.
                ImGui::PushStyleColor(ImGuiCol_Text, kErrorColour);
                ImGui::PushID(i);
                const ImVec2 at = ImGui::GetCursorPos();
                const bool chosen = NotedSelectable("##errorLine", false,
                                                    ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap);
                // Read before the text is drawn over the selectable, since the text then becomes
                // the last item.
                const bool hovered = ImGui::IsItemHovered();
                // Goes back to where the selectable began, so that the text lies on top of it.
                ImGui::SetCursorPos(at);
                ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
                ImGui::PopID();
                ImGui::PopStyleColor();
                if (chosen && editor) {
                    editor->SetCursor({number - 1, 0});
                    editor->ScrollToLine(number - 1);
                    editor->RequestFocus();
                }
                if (hovered) ImGui::SetTooltip("Go to line %d", number);
            } else if (line.kind == kOutput) {
                ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
            } else {
                ImGui::PushStyleColor(ImGuiCol_Text, line.kind == kError ? kErrorColour : dimmed);
                ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
                ImGui::PopStyleColor();
            }
        }
    }
    if (ImGui::BeginPopupContextWindow("##outputMenu")) {
        if (NotedMenuItem("Clear")) consoleLines.clear();
        if (NotedMenuItem("Copy all")) {
            std::string all;
            for (const ConsoleLine& line : consoleLines) all += line.text + "\n";
            ImGui::SetClipboardText(all.c_str());
        }
        ImGui::EndPopup();
    }
    // A request to follow the end wins over one to start at the top. Both wait until this tab is
    // drawn, and both are used up here, so later scrolling is left to the user.
    if (scrollToEnd) {
        ImGui::SetScrollHereY(1.0f);
        scrollToEnd = false;
    } else if (outputFromTop) {
        ImGui::SetScrollY(0);
    }
    outputFromTop = false;
    ImGui::EndChild();
    if (UiFonts.mono != nullptr) ImGui::PopFont();
}

void ScriptTools::ProblemsTab() {
    ImGui::BeginChild("##problems", {0, 0}, true);
    if (problems.empty()) ImGui::TextDisabled("No problems found.");
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const script::Diagnostic& finding = problems[i];
        // The index after "##" keeps two findings with the same line and message apart.
        const std::string label = std::string(finding.severity == 0 ? "error" : "warning") + "  line " +
                                  std::to_string(finding.line) + ": " + finding.message + "##p" + std::to_string(i);
        ImGui::PushStyleColor(ImGuiCol_Text, finding.severity == 0 ? kErrorColour : kWarningColour);
        const bool chosen = NotedSelectable(label.c_str(), false, ImGuiSelectableFlags_SpanAllColumns);
        ImGui::PopStyleColor();
        // A finding without a line number has no place to go to, so a click on it does nothing.
        if (chosen && finding.line > 0 && editor) {
            const int column = editor->ColumnOf(finding.line - 1, finding.column);
            editor->SetCursor({finding.line - 1, finding.column < 2 ? 0 : column});
            editor->ScrollToLine(finding.line - 1);
            editor->RequestFocus();
        }
    }
    ImGui::EndChild();
}

void ScriptTools::VariablesTab(float scale) {
    if (!PausedHere()) {
        ImGui::TextDisabled("While the script is paused (a breakpoint, Pause, or F11 to step from the start), its "
                            "variables are here.");
        return;
    }
    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV |
                                  ImGuiTableFlags_ScrollY;
    // EndTable may be called only when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("##vars", 2, flags)) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, 140 * scale);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();
    const std::vector<script::StackFrame>& frames = engine->Paused().frames;
    // Tested before the clamp, because std::clamp is undefined when its upper bound, here -1 for
    // no frames, lies below the lower.
    if (!frames.empty()) {
        // selectedFrame may be left from a deeper stack: 4 with three frames becomes 2.
        const std::size_t index = static_cast<std::size_t>(std::clamp(selectedFrame, 0, static_cast<int>(frames.size()) - 1));
        const script::StackFrame& frame = frames[index];
        if (frame.variables.empty()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextDisabled("(no locals)");
        }
        for (const script::Variable& variable : frame.variables) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(variable.name.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(variable.value.c_str());
            // A long value may be cut off by its column, so past 40 bytes the whole of it is
            // offered as a tooltip.
            if (variable.value.size() > 40 && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", variable.value.c_str());
        }
    }
    ImGui::EndTable();
}

void ScriptTools::CallStackTab() {
    if (!PausedHere()) {
        ImGui::TextDisabled("Where a paused script is: the function it's in, and what called it. A click shows that "
                            "call's variables.");
        return;
    }
    const std::vector<script::StackFrame>& frames = engine->Paused().frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const script::StackFrame& frame = frames[i];
        // Recursion can list the same function and line several times; the index keeps the rows
        // apart. A frame without a line shows its name alone and doesn't move the cursor.
        const std::string label = frame.name + (frame.line > 0 ? "   line " + std::to_string(frame.line) : "") +
                                  "##f" + std::to_string(i);
        if (NotedSelectable(label.c_str(), static_cast<int>(i) == selectedFrame)) {
            selectedFrame = static_cast<int>(i);
            if (frame.line > 0 && editor) {
                editor->SetCursor({frame.line - 1, 0});
                editor->ScrollToLine(frame.line - 1);
            }
        }
    }
}

void ScriptTools::DrawConsolePanes(float scale) {
    // Set on the previous frame, when a tab was brought to the front. The editor asks for the
    // keyboard one frame later, after that change.
    if (refocusEditor) {
        refocusEditor = false;
        if (editor) editor->RequestFocus();
    }
    if (focusTab < 0 || focusTab > 3) framesWaited = 0;
    ImGui::BeginChild("##consoleTabs", {0, 0}, false);
    if (ImGui::BeginTabBar("##consoleTabBar")) {
        // The string has to outlive the loop, because titles holds a pointer into it.
        const std::string problemsTitle =
            problems.empty() ? kTabTitles[1] : "Problems (" + std::to_string(problems.size()) + ")###ScriptProblems";
        const char* titles[] = {kTabTitles[0], problemsTitle.c_str(), kTabTitles[2], kTabTitles[3]};
        const int wanted = focusTab;
        for (int tab = 0; tab < 4; ++tab) {
            // SetSelected is passed only for a request; with focusTab at -1 no tab gets it and the
            // user's choice stands.
            const ImGuiTabItemFlags flags = tab == wanted ? ImGuiTabItemFlags_SetSelected : 0;
            if (!BeginNotedTabItem(titles[tab], nullptr, flags)) continue;
            frontTab = tab;
            switch (tab) {
                case 0: OutputTab(); break;
                case 1: ProblemsTab(); break;
                case 2: VariablesTab(scale); break;
                default: CallStackTab(); break;
            }
            ImGui::EndTabItem();
        }
        // Cleared inside the tab bar's block, so a request made while the bar isn't drawn stays
        // for a later frame.
        if (wanted >= 0 && wanted <= 3) {
            // The tab comes to the front; the editor gets the keyboard back when it had it.
            refocusEditor = editorFocused;
            focusTab = -1;
            framesWaited = 0;
        }
        ImGui::EndTabBar();
    }
    ImGui::EndChild();
}

}  // namespace vesk::app
