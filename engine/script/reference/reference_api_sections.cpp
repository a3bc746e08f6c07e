// The sections of the reference drawn from the script API and the script machine.
#include "engine/script/reference/reference_sections.h"

#include <string>

#include "engine/script/script_engine.h"

namespace vesk::script {
namespace {

using api::Item;
using api::Kind;

// Any layer but the game's gets the engine tag. The result refers into the labels, so they must
// outlive it.
const std::string& Tag(const Item& item, const ReferenceLabels& labels) {
    return item.layer == api::Layer::Game ? labels.gameTag : labels.engineTag;
}

std::string Code(const std::string& text) { return "`" + text + "`"; }

// How a plugin function is called: a table of its arguments, or its signature.
std::string PluginExample(const Item& item) {
    // Functions called with a table are shown with named fields. A function x.add with the
    // parameters title, a text, and draw, a "function(ui)", gives x.add{title = "...", draw =
    // function(ui) ... end}.
    if (!item.tableArgument) return api::Signature(item);
    std::string text = item.name + "{";
    for (size_t i = 0; i < item.parameters.size(); ++i) {
        const api::Arg& arg = item.parameters[i];
        if (i > 0) text += ", ";
        text += arg.name + " = ";
        if (arg.type == "function") {
            // The bare type has no parameter list, so an empty one is written. The next case
            // already carries its list and is used as it stands.
            text += "function() ... end";
        } else if (arg.type.starts_with("function(")) {
            text += arg.type + " ... end";
        } else {
            text += "\"...\"";
        }
    }
    return text + "}";
}

// Compares the whole type, so only a callback written exactly this way counts. PluginsSection uses
// the answer to decide where the widget list belongs.
bool TakesWidgets(const Item& item) {
    for (const api::Arg& arg : item.parameters) {
        if (arg.type == "function(ui)") return true;
    }
    return false;
}

}  // namespace

void HelpersSection(std::string& out, const ReferenceApi& api, const ReferenceLabels& labels) {
    out += "## Helpers\n\n| Helper | API | What it does |\n|---|---|---|\n";
    for (const Item* item : api::ItemsOfKind(api.items, Kind::Function)) {
        out += "| " + Code(api::Signature(*item)) + " | " + Tag(*item, labels) + " | " + TableCell(item->description) +
               " |\n";
    }
    // The blank line ends the table before the next section starts, even when there were no
    // helpers to list.
    out += "\n";
}

void EventsSection(std::string& out, const ReferenceApi& api, const ReferenceLabels& labels) {
    out += "## Events\n\n"
           "`vx.on(\"event\", function(...) ... end)` calls the function each time the event happens and returns an "
           "id for `vx.off`. A script with handlers keeps running until it is stopped.\n\n"
           "| Event | API | Arguments | When |\n|---|---|---|---|\n";
    for (const Item* item : api::ItemsOfKind(api.items, Kind::Event)) {
        out += "| " + Code(item->name) + " | " + Tag(*item, labels) + " | " + api::ArgNames(*item) + " | " +
               TableCell(item->description) + " |\n";
    }
    // The time limit is fixed text here, not read from a constant, so it has to be kept in step by
    // hand.
    out += "\nEach handler has 0.25 s; an error or overrun stops only that script, with the message in Output.\n\n";
}

// The opening paragraph is written in pieces so that the sentence about game time can be left out
// for a game without such a clock. The guide text is appended unchanged and has to bring its own
// line breaks.
void TasksSection(std::string& out, bool gameClock, const std::string& tasksGuide) {
    out += "## Tasks and waiting\n\n`vx.wait(seconds)` pauses the script without freezing the game. ";
    if (gameClock) out += "At 1x speed one real second is one game minute. ";
    out += "`vx.spawn(fn)` starts a task that runs beside the script from the next frame, `vx.stop()` stops the "
           "script with all its handlers and tasks, and `vx.live()` tells whether any of them are still running.\n\n";
    out += tasksGuide;
}

void PluginsSection(std::string& out, const ReferenceApi& api) {
    out += "## Plugins\n\n"
           "A plugin is a folder in the game's Plugins folder that holds `plugin.json` and `main.luau`:\n\n"
           "```json\n{\n  \"name\": \"Line finder\",\n  \"version\": \"1.0\",\n  \"author\": \"You\",\n"
           "  \"description\": \"Shows the longest line on the board.\",\n  \"main\": \"main.luau\"\n}\n```\n\n"
           "`main.luau` runs once, when the plugin loads, in the plugin's own environment. While it loads it can "
           "register:\n\n";
    const std::vector<const Item*> pluginItems = api::ItemsOfKind(api.items, Kind::PluginFunction);
    // Collected in a pass of its own, so the list is complete before the first function that needs
    // it, wherever the "ui." entries stand among the items.
    std::string widgets;
    for (const Item* item : pluginItems) {
        if (!item->name.starts_with("ui.")) continue;
        if (!widgets.empty()) widgets += ", ";
        widgets += Code(api::Signature(*item));
    }
    for (const Item* item : pluginItems) {
        // Widgets get no bullet of their own; they appear only under the functions that take them.
        if (item->name.starts_with("ui.")) continue;
        out += "- " + Code(PluginExample(*item)) + ": " + item->description + "\n";
        // The two leading spaces make this line deeper than its bullet, so the HTML converter adds
        // it to that item instead of starting a paragraph.
        if (TakesWidgets(*item)) out += "  " + widgets + ".\n";
    }
    out += "\nAn error stops only that plugin; Manage plugins shows it, with Reload and Edit.\n\n";
    // The shift by 20 divides by 1048576 and drops the rest, so 1572864 bytes would read as 1 MB.
    // Taking the number from the constant keeps the text true when the limit changes.
    out += "Every file of a plugin (`plugin.json`, its main script, its data files) must be a plain file of at "
           "most " + std::to_string(kMaxPluginFileBytes >> 20) + " MB. A bigger file, or a folder, pipe or device "
           "in a file's place, is refused without being read, and Manage plugins says why.\n\n";
}

void LibrariesSection(std::string& out, const ReferenceApi& api) {
    out += "## Libraries\n\nAs this build has them:\n\n";
    for (const auto& [name, keys] : api.globalTables) {
        // The table with the empty name holds the plain globals, so it gets a readable label
        // instead.
        out += "- **" + (name.empty() ? std::string("globals") : name) + ":** ";
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) out += ", ";
            out += Code(keys[i]);
        }
        out += "\n";
    }
    out += "\n";
}

}  // namespace vesk::script
