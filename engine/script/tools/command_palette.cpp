// The command palette: find any command by words, fill in its settings and run it, or type
// a whole line; the line the form would run is shown to copy.
#include "engine/script/tools/command_palette.h"

#include <imgui.h>

#include <algorithm>

#include "engine/app/noted_widgets.h"
#include "engine/app/ui_style.h"
#include "engine/commands/command_line.h"
#include "engine/foundation/json.h"
#include "engine/script/api_items.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app {
namespace {

// Draws the command palette as an ImGui popup that is rebuilt each frame. The filter text goes
// through PaletteMatches to give the list. A click or Enter passes a command's id to
// ChoosePaletteCommand, and the form then edits paletteSettings, which RunPaletteCommand sends to
// the registry. A line typed with "=" skips the form and goes through RunPaletteLine. Both ways of
// running leave their text and success in paletteStatus and paletteOk, which the result box shows.
// paletteOpen asks for the popup and paletteStarted records that it was opened, so every way of
// closing resets both.
const ImVec4 kFailureColour(0.86f, 0.40f, 0.33f, 1.0f);
const ImVec4 kCantRunColour(0.86f, 0.51f, 0.41f, 1.0f);
constexpr char kPopup[] = "Command palette";

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// "Done." or "Failed." when the result says nothing, then its data as indented JSON.
std::string Outcome(const cmd::Result& result, bool withData) {
    // The result's own text wins, and the fixed words stand in only when it is empty.
    std::string text = !result.text.empty() ? result.text : result.ok ? "Done." : "Failed.";
    if (withData && !result.data.IsNull()) {
        text += "\n";
        json::Write(text, result.data, 2);
        text += "\n";
    }
    return text;
}

ImVec4 Dimmed() { return ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]; }

}  // namespace

std::vector<const cmd::Command*> PaletteMatches(const cmd::Registry& registry, std::string_view filter) {
    std::vector<std::string> words;
    // The added blank closes the last word, so the loop needs no extra step after it. "Open  map
    // x=2" becomes "open  map x=2 " and yields "open" and "map": the double blank gives an empty
    // word, which is dropped, and "x=2" is skipped as a setting.
    const std::string lower = LowerCase(filter) + " ";
    std::size_t start = 0;
    for (std::size_t blank = lower.find(' '); blank != std::string::npos; blank = lower.find(' ', start)) {
        std::string word = lower.substr(start, blank - start);
        if (!word.empty() && word.find('=') == std::string::npos) words.push_back(std::move(word));
        start = blank + 1;
    }
    std::vector<const cmd::Command*> matches;
    for (const cmd::Command& command : registry.Commands()) {
        // The blanks between the three parts keep a word from matching across the end of one and
        // the start of the next.
        const std::string text = LowerCase(command.name + " " + command.title + " " + command.description);
        // With no words std::all_of is true, so an empty filter lists every command. Words match
        // anywhere in the text: "ap" finds "map".
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const std::string& word) { return text.find(word) != std::string::npos; });
        if (all) matches.push_back(&command);
    }
    return matches;
}

void ScriptTools::RunPaletteLine(const std::string& line) {
    if (registry == nullptr) return;
    const cmd::Result result = registry->RunLine(line);
    paletteStatus = Outcome(result, false);
    paletteOk = result.ok;
}

cmd::SettingTexts ScriptTools::PaletteSettingsToRun() const {
    cmd::SettingTexts settings;
    // Drawing the form creates an empty entry for each parameter, so blanks are dropped here and a
    // field left alone is not sent as an empty value.
    for (const auto& [name, value] : paletteSettings) {
        if (!value.empty()) settings[name] = value;
    }
    return settings;
}

void ScriptTools::RunPaletteCommand() {
    if (registry == nullptr) return;
    const cmd::Result result = registry->Run(paletteCommand, PaletteSettingsToRun());
    paletteStatus = Outcome(result, true);
    paletteOk = result.ok;
    if (host.playUiSound) host.playUiSound(result.ok ? "ui_confirm" : "ui_error");
}

void ScriptTools::ChoosePaletteCommand(const std::string& id, bool keepSameSettings) {
    // Settings survive only a repeated click on the command already chosen. Enter in the filter
    // passes false and starts with a blank form even then.
    if (!keepSameSettings || id != paletteCommand) paletteSettings.clear();
    paletteCommand = id;
    paletteStatus.clear();
}

namespace {

// One row of the chosen command's form.
void SettingRow(const cmd::Param& param, std::string& value, float scale) {
    ImGui::PushID(param.name.c_str());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted((param.name + (param.required ? " *" : "")).c_str());
    ImGui::SameLine(160 * scale);
    ImGui::SetNextItemWidth(260 * scale);
    if (param.type == cmd::ParamType::Choice) {
        // The preview falls back from the chosen value to the default, then to a prompt. The
        // default is only shown, never stored in value.
        const std::string preview = !value.empty() ? value : !param.defaultValue.empty() ? param.defaultValue : "(choose)";
        if (BeginNotedCombo("##value", preview.c_str())) {
            for (const std::string& choice : param.choices) {
                if (NotedSelectable(choice.c_str(), choice == value)) value = choice;
            }
            ImGui::EndCombo();
        }
    } else if (param.type == cmd::ParamType::Bool) {
        // An unset value shows the default's tick. Only a click writes "true" or "false", so an
        // untouched box stays unset.
        bool ticked = (value.empty() ? param.defaultValue : value) == "true";
        if (NotedCheckbox("##value", &ticked)) value = ticked ? "true" : "false";
    } else {
        // string::copy adds no terminator, so the zeroed buffer and the byte held back supply it.
        // At most 255 bytes are shown for editing.
        char buffer[256] = {};
        value.copy(buffer, sizeof(buffer) - 1);
        const std::string hint = !param.defaultValue.empty()      ? param.defaultValue
                                 : param.type == cmd::ParamType::Text ? "text"
                                                                      : "number";
        if (NotedInputTextWithHint("##value", hint.c_str(), buffer, sizeof(buffer))) value = buffer;
    }
    if (ImGui::IsItemHovered() && !param.help.empty()) ImGui::SetTooltip("%s", param.help.c_str());
    ImGui::PopID();
}

}  // namespace

void ScriptTools::DrawCommandPalette(float scale) {
    if (!paletteOpen || registry == nullptr) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // At scale 1 a viewport 800 wide gives 720, and one 1920 wide gives the full 760.
    const float width = std::min(viewport->Size.x * 0.9f, 760.0f * scale);
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + 40 * scale),
                            ImGuiCond_Always, ImVec2(0.5f, 0));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    bool firstFrame = false;
    // OpenPopup is called once per opening, since repeating it each frame would bring the popup
    // back after a click outside. paletteSettings needs no clearing here: with paletteCommand
    // empty, the first choice clears it.
    if (!paletteStarted) {
        ImGui::OpenPopup(kPopup);
        paletteStarted = true;
        firstFrame = true;
        paletteFilter[0] = '\0';
        paletteCommand.clear();
        paletteStatus.clear();
    }
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopup(kPopup, flags)) {
        // Closed by a click outside it. The next opening starts afresh, however it is asked for.
        paletteOpen = false;
        paletteStarted = false;
        return;
    }

    if (firstFrame) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(-1);
    const std::string hint = "Type to find a command, or a whole line: " + texts.sampleLine;
    const bool entered = NotedInputTextWithHint("##filter", hint.c_str(), paletteFilter, sizeof(paletteFilter),
                                                  ImGuiInputTextFlags_EnterReturnsTrue);
    const std::string filter = paletteFilter;
    const std::vector<const cmd::Command*> matches = PaletteMatches(*registry, filter);
    // An "=" marks the text as a whole line to run. Without one, Enter only chooses the first
    // match.
    if (entered && filter.find('=') != std::string::npos) {
        RunPaletteLine(filter);
    } else if (entered && !matches.empty()) {
        ChoosePaletteCommand(matches.front()->name, false);
    }

    const float rowHeight = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("##list", ImVec2(0, rowHeight * 9), true);
    for (const cmd::Command* command : matches) {
        ImGui::PushID(command->name.c_str());
        const float rowWidth = ImGui::GetContentRegionAvail().x;
        // A selectable inside a popup closes it by default, and the flag keeps the palette open
        // for the form.
        if (NotedSelectable(command->title.c_str(), command->name == paletteCommand,
                              ImGuiSelectableFlags_DontClosePopups)) {
            ChoosePaletteCommand(command->name, true);
        }
        ImGui::SameLine(rowWidth * 0.55f);
        ImGui::TextColored(Dimmed(), "%s", command->name.c_str());
        ImGui::PopID();
    }
    if (matches.empty()) ImGui::TextColored(Dimmed(), "No command matches.");
    ImGui::EndChild();

    if (const cmd::Command* chosen = paletteCommand.empty() ? nullptr : registry->Find(paletteCommand)) {
        ImGui::Separator();
        ImGui::TextUnformatted(chosen->title.c_str());
        ImGui::TextWrapped("%s", chosen->description.c_str());
        // An empty reason means the command can run now.
        const std::string reason = chosen->availability ? chosen->availability() : std::string();
        if (!reason.empty()) ImGui::TextColored(kCantRunColour, "Can't run now: %s", reason.c_str());
        for (const cmd::Param& param : chosen->params) SettingRow(param, paletteSettings[param.name], scale);

        // Built from the same filtered settings that RunPaletteCommand sends, so the line shown
        // and the Run button agree.
        const std::string line = cmd::FormatLine(chosen->name, PaletteSettingsToRun(), chosen);
        ImGui::TextColored(Dimmed(), "Line:");
        ImGui::SameLine();
        if (UiFonts.mono != nullptr) ImGui::PushFont(UiFonts.mono);
        ImGui::TextUnformatted(line.c_str());
        if (UiFonts.mono != nullptr) ImGui::PopFont();
        // The click and hover tests refer to the last item drawn, so nothing may be drawn between
        // the line's text and them.
        if (ImGui::IsItemClicked()) {
            ImGui::SetClipboardText(line.c_str());
            if (host.showNotice) host.showNotice("Copied the line");
        }
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("Click to copy. Macros use this line as it is; scripts write it as %s.group.name{...}.",
                              script::ScriptGlobalName().c_str());
        }
        if (NotedButton("Run", ImVec2(110 * scale, 0))) RunPaletteCommand();
        ImGui::SameLine();
        if (NotedButton("Close", ImVec2(110 * scale, 0))) {
            ImGui::CloseCurrentPopup();
            paletteOpen = false;
            paletteStarted = false;
        }
    }

    if (!paletteStatus.empty()) {
        ImGui::Separator();
        // The box grows with the wrapped text up to twelve rows, then scrolls.
        const float wrapped = ImGui::CalcTextSize(paletteStatus.c_str(), nullptr, false, width).y;
        ImGui::BeginChild("##result", ImVec2(0, std::min(wrapped + 20, rowHeight * 12)));
        ImGui::PushStyleColor(ImGuiCol_Text, paletteOk ? ImGui::GetStyle().Colors[ImGuiCol_Text] : kFailureColour);
        ImGui::TextWrapped("%s", paletteStatus.c_str());
        ImGui::PopStyleColor();
        ImGui::EndChild();
    }

    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        ImGui::CloseCurrentPopup();
        paletteOpen = false;
        paletteStarted = false;
    }
    ImGui::EndPopup();
}

}  // namespace vesk::app
