// What makes the console's editor a Luau editor for this engine: completion of event names,
// command ids, members and globals, and the breakpoint gutter beside the line numbers.
#include <algorithm>
#include <vector>

#include "engine/script/live_api.h"
#include "engine/script/script_engine.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app {
namespace {

const ImU32 kBreakpointColour = IM_COL32(215, 55, 50, 255);
// The same red as a set breakpoint at alpha 160 of 255, so the ring under the pointer looks
// fainter than a real mark.
const ImU32 kBreakpointHover = IM_COL32(215, 55, 50, 160);
const ImU32 kPausedArrow = IM_COL32(245, 200, 40, 255);

}  // namespace

// Both callbacks capture this as a raw pointer, so the object has to stay alive and at the same
// address for as long as the editor can call them.
void ScriptTools::SetupEditorAssist() {
    if (!editor) return;
    TextEditor::AutoCompleteConfig& completion = editor->completion;
    completion.enabled = true;
    completion.triggerOnCtrlSpace = true;
    completion.inComments = false;
    // Command ids and event names complete inside the quoted arguments of run and on.
    completion.inStrings = true;
    completion.delayMs = 150;
    completion.widthChars = 34;
    completion.noSuggestionsText = "Nothing to suggest";
    completion.callback = [this](TextEditor::AutoCompleteState& state) { CompleteAt(state); };
    editor->decoratorWidth = 2;
    editor->lineDecorator = [this](const TextEditor::Decorator& decorator) { DrawBreakpointGutter(decorator); };
}

// The list is cleared before the checks, so an early return shows no suggestions instead of those
// from the previous call.
void ScriptTools::CompleteAt(TextEditor::AutoCompleteState& state) const {
    state.suggestions.clear();
    if (state.editor == nullptr || registry == nullptr || engine == nullptr) return;
    const TextEditor& source = *state.editor;
    const std::string& line = source.LineText(state.cursor.line);
    const std::size_t byte = static_cast<std::size_t>(source.ByteOf(state.cursor.line, state.cursor.column));
    std::size_t lineStart = 0;
    // Each earlier line adds its bytes plus one for the newline, which has to match how GetText
    // joins lines. With the lines "ab" and "cd" and the cursor after the "c", lineStart is 3, byte
    // is 1 and the offset passed on is 4.
    for (int i = 0; i < state.cursor.line; ++i) lineStart += source.LineText(i).size() + 1;
    const std::string text = source.GetText();
    state.suggestions =
        script::Complete(std::string_view(line).substr(0, byte), text, lineStart + byte, *registry, *engine);
}

// Lines count from 1 here. erase returns how many entries it removed, so 0 means the line had no
// breakpoint and gets one. The engine receives the whole list after each change, not the
// difference: toggling 3 in {3, 8} sends just 8.
void ScriptTools::ToggleBreakpointLine(int line) {
    if (line < 1) return;
    if (breakpoints.erase(line) == 0) breakpoints.insert(line);
    if (engine != nullptr) engine->SetBreakpoints(std::vector<std::int32_t>(breakpoints.begin(), breakpoints.end()));
}

void ScriptTools::DrawBreakpointGutter(const TextEditor::Decorator& decorator) {
    const int line = decorator.line + 1;
    // ImGui asserts on an invisible button of zero size, so both sides are kept at 1 pixel or
    // more.
    const ImVec2 size{std::max(decorator.width, 1.0f), std::max(decorator.height, 1.0f)};
    const ImVec2 topLeft = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##bp", size);
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) ToggleBreakpointLine(line);
    const bool hovered = ImGui::IsItemHovered();
    // Read after the click is handled, so the circle and the tooltip show the new state in the
    // same frame.
    const bool has = breakpoints.count(line) != 0;
    if (hovered) ImGui::SetTooltip("%s", has ? "Remove the breakpoint" : "Stop here when it runs (a breakpoint)");
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 centre{topLeft.x + decorator.width * 0.5f, topLeft.y + decorator.height * 0.5f};
    // A gutter cell of 20 by 18 gives a radius of 5.76. Below 0.5 nothing is drawn, which also
    // keeps the ring's radius - 0.5 from going negative.
    const float radius = 0.32f * std::min(decorator.width, decorator.height);
    if (radius >= 0.5f) {
        if (has) {
            draw->AddCircleFilled(centre, radius, kBreakpointColour);
        } else if (hovered) {
            draw->AddCircle(centre, radius - 0.5f, kBreakpointHover, 0, 1.5f);
        }
    }
    // Drawn last so that the arrow lies over the breakpoint's circle. The engine is used here
    // without a null check of its own, so PausedHere() must be false when there is no engine.
    if (PausedHere() && engine->Paused().line == line) {
        const float c = 0.36f * decorator.height;
        draw->AddTriangleFilled({centre.x + c, centre.y}, {centre.x - 0.8f * c, centre.y - c},
                                {centre.x - 0.8f * c, centre.y + c}, kPausedArrow);
    }
}

}  // namespace vesk::app
