// The Plugins window: every plugin found, switched on or off, reloaded, edited, shared or
// kept here; reloading all, the folder, the examples and a new plugin from the template.
#include <imgui.h>

#include <filesystem>
#include <system_error>

#include "engine/app/noted_widgets.h"
#include "engine/app/ui_helpers.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/user_folders.h"
#include "engine/script/plugins/plugin_folders.h"
#include "engine/script/plugins/plugins.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app {
namespace {

const ImVec4 kErrorColour(0.86f, 0.4f, 0.33f, 1.0f);
const ImVec4 kEngineColour(0.35f, 0.72f, 0.45f, 1.0f);

// Read from the style at each call, so it follows theme changes; a namespace constant would be
// initialised before an ImGui context exists.
ImVec4 Dimmed() { return ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]; }

// A tooltip once the pointer has rested on the item for half a second, also on a disabled
// item. The item is known by where it is, since plain texts have no id.
void DelayedTooltip(const std::string& text) {
    // One timer serves all callers, since the pointer rests on one item at a time. The position
    // (-1, -1) stands for no item.
    static ImVec2 resting(-1, -1);
    static float seconds = 0;
    const ImVec2 at = ImGui::GetItemRectMin();
    const bool same = at.x == resting.x && at.y == resting.y;
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        // Only the item that owns the timer may clear it. The other rows' items are not hovered
        // either and pass through here each frame; if they reset it too, the delay would never run
        // out.
        if (same) resting = ImVec2(-1, -1);
        return;
    }
    if (!same) {
        resting = at;
        seconds = 0;
    }
    // Adds up frame times: at 60 frames a second the tooltip appears after about 30 frames. An
    // item that moves, as when the table scrolls, counts as a new one and starts again from 0.
    seconds += ImGui::GetIO().DeltaTime;
    if (seconds >= 0.5f) ImGui::SetTooltip("%s", text.c_str());
}

// The name column's tooltip: the description, then who made it.
std::string AboutText(const script::Plugin& plugin) {
    std::string text = plugin.description;
    if (!plugin.author.empty()) text += "\nBy " + plugin.author;
    return text;
}

// An error is shown ahead of anything else, even for a loaded plugin. The word "off" appears for a
// plugin that is not loaded and has no error, whatever its enabled flag says.
void StateCell(const script::Plugin& plugin) {
    if (!plugin.error.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kErrorColour);
        ImGui::TextWrapped("%s", plugin.error.c_str());
        ImGui::PopStyleColor();
    } else if (plugin.loaded) {
        // With 1 menu item, 2 panels and 3 additions the cell reads "1 menu item, 2 panels, adds 3
        // to the game"; with no additions the last part is left out.
        const std::string adds =
            plugin.added.empty() ? "" : ", adds " + std::to_string(plugin.added.size()) + " to the game";
        const std::size_t items = plugin.menuItems.size(), panels = plugin.panels.size();
        ImGui::TextColored(Dimmed(), "%zu menu item%s, %zu panel%s%s", items, items == 1 ? "" : "s", panels,
                           panels == 1 ? "" : "s", adds.c_str());
    } else {
        ImGui::TextColored(Dimmed(), "off");
    }
}

void ApiCell(const script::Plugin& plugin, const std::string& anyGame) {
    const char* title = ProductInfo::Current().displayTitle;
    // Building a std::string from a null pointer is undefined, so a missing title becomes an empty
    // string.
    const std::string game = title != nullptr ? title : "";
    if (plugin.shareable) {
        ImGui::TextColored(kEngineColour, "Engine");
    } else {
        ImGui::TextColored(Dimmed(), "%s", game.c_str());
    }
    // Refers to the last item drawn, which is the label from whichever branch ran, so nothing may
    // be drawn between the two.
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    if (plugin.shareable) {
        ImGui::TextUnformatted(("Uses only the Engine API: runs in " + anyGame + ".").c_str());
    } else {
        ImGui::Text("Uses %s's own API:", game.c_str());
        for (const std::string& use : plugin.uses) ImGui::BulletText("%s", use.c_str());
    }
    if (plugin.shared) ImGui::TextColored(Dimmed(), "In the shared folder: %s", plugin.folder.string().c_str());
    ImGui::EndTooltip();
}

}  // namespace

void ScriptTools::DrawPluginManager(float scale) {
    if (!pluginsWindowOpen || plugins == nullptr) return;
    ImGui::SetNextWindowSize(ImVec2(640 * scale, 420 * scale), ImGuiCond_FirstUseEver);
    // Begin returns false when the window is collapsed or fully clipped, and End must be called
    // even then. The window's close button clears pluginsWindowOpen, which stops the drawing from
    // the next frame.
    if (!ImGui::Begin("Plugins", &pluginsWindowOpen)) {
        ImGui::End();
        return;
    }
    const std::string own = PluginsFolder().string();
    const std::string everyGame = app::EveryGameText(texts.seriesWord);
    // A game of no series keeps its shared folders inside its own: there is nowhere to share to.
    std::error_code sameError;
    // equivalent compares the folders themselves, so two spellings or a link to the same place
    // count as one. With the error code it returns false instead of throwing, so canShare is also
    // true when the comparison fails.
    const bool canShare = !std::filesystem::equivalent(PluginsFolder(), SharedPluginsFolder(), sameError);
    ImGui::TextWrapped("Plugins are folders in %s, each with plugin.json and main.luau. They can add menu items, panels "
                       "and event handlers.",
                       own.c_str());
    if (canShare) {
        ImGui::TextWrapped("Plugins that use only the Engine API can be moved to the series' shared folder, %s, so %s "
                           "loads them.",
                           SharedPluginsFolder().string().c_str(), everyGame.c_str());
    }

    // Rows set a move; it is carried out after the table, so the list stays as it is while drawn.
    std::string moveId;
    bool moveToShared = false;
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingFixedFit;
    if (ImGui::BeginTable("plugins", 5, flags)) {
        ImGui::TableSetupColumn("On", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Plugin", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("State", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("API", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableHeadersRow();
        for (std::size_t i = 0; i < plugins->List().size(); ++i) {
            script::Plugin& plugin = plugins->List()[i];
            const std::string id = plugin.id;
            // Each row repeats the labels "##on", "Reload" and so on; the plugin's id on the stack
            // keeps their widgets apart.
            ImGui::PushID(id.c_str());
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // The checkbox changes a local copy, and SwitchPlugin sets the real flag along with
            // the settings and the load. It runs at once, so the State cell further along this row
            // already shows the outcome.
            bool on = plugin.enabled;
            if (NotedCheckbox("##on", &on)) SwitchPlugin(id, on);

            ImGui::TableNextColumn();
            ImGui::Text("%s %s%s", plugin.name.c_str(), plugin.version.c_str(), plugin.shared ? "  (shared)" : "");
            if (!plugin.description.empty() || !plugin.author.empty()) DelayedTooltip(AboutText(plugin));

            ImGui::TableNextColumn();
            StateCell(plugin);
            ImGui::TableNextColumn();
            ApiCell(plugin, app::AnyGameText(texts.seriesWord));

            ImGui::TableNextColumn();
            if (NotedSmallButton("Reload")) ReloadPlugin(id);
            ImGui::SameLine();
            if (NotedSmallButton("Edit")) {
                OpenScript(plugin.folder / plugin.main);
                consoleOpen = true;
            }
            // A shared plugin can be brought back whatever canShare says; only the way into the
            // shared folder depends on it.
            if (plugin.shared) {
                ImGui::SameLine();
                if (NotedSmallButton("Keep here")) {
                    moveId = id;
                    moveToShared = false;
                }
                DelayedTooltip("Moves it back to this game's own Plugins folder; the other games stop loading it.");
            } else if (canShare) {
                ImGui::SameLine();
                // The button is greyed out rather than hidden, so that the tooltip, which also
                // works on disabled items, can explain why the plugin can't be shared.
                ImGui::BeginDisabled(!plugin.shareable);
                if (NotedSmallButton("Share")) {
                    moveId = id;
                    moveToShared = true;
                }
                ImGui::EndDisabled();
                DelayedTooltip(plugin.shareable
                                   ? "Moves it to the series' shared Plugins folder, so " + everyGame + " loads it."
                                   : std::string("Only plugins that use only the Engine API can be shared."));
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // An empty moveId means no move was asked for in this frame. MovePlugin scans the plugins
    // again after a success, which is why no row's plugin reference may still be in use here.
    if (!moveId.empty()) MovePlugin(moveId, moveToShared);
    if (plugins->List().empty()) ImGui::TextColored(Dimmed(), "No plugins yet. Add the examples, or make a new one.");

    ImGui::Separator();
    if (NotedButton("Reload all")) ReloadPlugins();
    ImGui::SameLine();
    if (NotedButton("Open the folder")) OpenUrl(FileUrl(PluginsFolder()));
    ImGui::SameLine();
    if (NotedButton("Add the examples")) AddExamplePlugins();

    ImGui::SetNextItemWidth(200 * scale);
    // sizeof gives the full capacity only while newPluginName is an array; as a pointer it would
    // give the pointer's size.
    NotedInputTextWithHint("##newname", "New plugin's name", newPluginName, sizeof(newPluginName));
    ImGui::SameLine();
    ImGui::BeginDisabled(newPluginName[0] == '\0');
    // MakePlugin runs only on a click, and the field is emptied only if it succeeds, so a rejected
    // name stays there to be corrected. Clearing it here doesn't upset the BeginDisabled and
    // EndDisabled pair, since both are called regardless of the name.
    if (NotedButton("New plugin") && MakePlugin(newPluginName)) newPluginName[0] = '\0';
    ImGui::EndDisabled();
    ImGui::End();
}

}  // namespace vesk::app
