// The reference's command sections (the engine's, then the game's) and its examples.
#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/commands/access_levels.h"
#include "engine/script/reference/reference_sections.h"

namespace vesk::script {
namespace {

using cmd::Command;
using cmd::Param;
using cmd::ParamType;

// The format drops trailing zeros, so 10.0 reads as 10 and 0.25 stays 0.25. The buffer has room
// for the longest result.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string SettingType(const Param& param) {
    switch (param.type) {
        case ParamType::Int:
        case ParamType::Number: {
            std::string text = param.type == ParamType::Int ? "whole number" : "number";
            // The range is shown only when both ends are bounded: an Int from 1 to 10 reads "whole
            // number (1 to 10)", and a setting with one open end shows just its type.
            if (param.min > cmd::kUnboundedMin && param.max < cmd::kUnboundedMax) {
                text += " (" + Number(param.min) + " to " + Number(param.max) + ")";
            }
            return text;
        }
        case ParamType::Bool: return "true/false";
        case ParamType::Choice: {
            std::string text = "choice: ";
            for (size_t i = 0; i < param.choices.size(); ++i) {
                if (i > 0) text += ", ";
                text += "`" + param.choices[i] + "`";
            }
            return text;
        }
        default: return "text";
    }
}

// Being required wins over a default value, and a setting with neither gets an empty cell.
std::string SettingDefault(const Param& param) {
    if (param.required) return "**required**";
    return param.defaultValue.empty() ? std::string() : "`" + param.defaultValue + "`";
}

// The value a required setting gets in a command's example call.
std::string ExampleValue(const Param& param) {
    switch (param.type) {
        // Uses the first choice so the example call names a real one. With no choices it is an
        // empty pair of quotes.
        case ParamType::Choice: return "\"" + (param.choices.empty() ? std::string() : param.choices[0]) + "\"";
        case ParamType::Text:
        case ParamType::Colour:
        case ParamType::OtherText: return "\"...\"";
        default: return "1";
    }
}

void WriteCommand(std::string& out, const Command& command, const std::string& section) {
    out += "#### `" + command.name + "` " + command.title + "\n\n";
    if (!command.description.empty()) out += command.description + "\n\n";
    out += "*" + section + ". Access: " + cmd::AccessLevelName(command.access) +
           (command.readOnly ? "; a question (changes nothing)" : "") + ".*\n\n";
    if (!command.params.empty()) {
        out += "| Setting | Type | Default | Meaning |\n|---|---|---|---|\n";
        for (const Param& param : command.params) {
            out += "| `" + param.name + "` | " + SettingType(param) + " | " + SettingDefault(param) + " | " +
                   TableCell(param.help) + " |\n";
        }
        out += "\n";
    }
    // The example call carries required settings only. With a required number x and an optional y
    // it ends in {x = 1}, and with nothing required the braces stay empty.
    std::string call = "vx." + command.name + "{";
    bool first = true;
    for (const Param& param : command.params) {
        if (!param.required) continue;
        if (!first) call += ", ";
        call += param.name + " = " + ExampleValue(param);
        first = false;
    }
    out += "```lua\n" + call + "}\n```\n\n";
}

// One pass: the commands of one origin, by group in byte order and by name within a group.
void CommandPass(std::string& out, const cmd::Registry& registry, cmd::Origin origin, const std::string& section) {
    // The map does the grouping and the ordering in one go. It holds pointers into the registry,
    // which must not change while the pass runs.
    std::map<std::string, std::vector<const Command*>, std::less<>> groups;
    for (const Command& command : registry.Commands()) {
        // A plugin's commands have an owner and are left out, as in CommandSchema.
        if (!command.owner.empty() || command.origin != origin) continue;
        groups[std::string(GroupOf(command.name))].push_back(&command);
    }
    for (auto& [group, commands] : groups) {
        // Only the pointers are sorted; the registry keeps its registration order.
        std::sort(commands.begin(), commands.end(),
                  [](const Command* a, const Command* b) { return a->name < b->name; });
        out += "### " + group + " (" + section + ")\n\n";
        for (const Command* command : commands) WriteCommand(out, *command, section);
    }
}

void WriteExample(std::string& out, const std::string& heading, const std::string& text, const ReferenceApi& api,
                  const ReferenceLabels& labels, const std::string& engineOnlyNote) {
    out += "### " + heading + "\n\n";
    // Without a scan callback the example is written with no line about what it uses.
    if (api.scanExample) out += UsesLine(api.scanExample(text), labels, engineOnlyNote);
    out += "```lua\n" + text;
    // The closing fence must start a line of its own, so a text without a final line break gets
    // one.
    if (text.empty() || text.back() != '\n') out += "\n";
    out += "```\n\n";
}

}  // namespace

// The engine's pass comes first. A group with commands of both origins appears in both parts, each
// time with its own section name in the heading.
void CommandSections(std::string& out, const cmd::Registry& registry, const ReferenceLabels& labels,
                     const std::string& engineGuide) {
    out += "## " + labels.engineSection + " commands\n\n" + engineGuide;
    CommandPass(out, registry, cmd::Origin::Standard, labels.engineSection);
    out += "## " + labels.gameSection + " commands\n\nOnly " + labels.title + " has these.\n\n";
    CommandPass(out, registry, cmd::Origin::Game, labels.gameSection);
}

// Has three outcomes: the note for an engine-only example, nothing when the example is not
// engine-only but names no game item, such as one that did not parse, and otherwise a line with
// the game names.
std::string UsesLine(const ExampleUse& use, const ReferenceLabels& labels, const std::string& engineOnlyNote) {
    if (use.engineOnly) return engineOnlyNote;
    if (use.game.empty()) return {};
    std::string text = "*Uses the " + labels.gameSection + (labels.series ? "" : " commands") + ": ";
    // Names four at most. Five names a to e give a, b, c and d followed by dots, while exactly
    // four give no dots.
    for (size_t i = 0; i < use.game.size() && i < 4; ++i) {
        if (i > 0) text += ", ";
        text += "`" + use.game[i] + "`";
    }
    if (use.game.size() >= 5) text += ", ...";
    return text + ".*\n\n";
}

void ExamplesSection(std::string& out, const ReferenceApi& api, const ReferenceLabels& labels,
                     const std::string& engineOnlyNote, const std::vector<Example>& scripts,
                     const std::vector<Example>& plugins) {
    out += "## Examples\n\n";
    for (const Example& script : scripts) WriteExample(out, script.name, script.text, api, labels, engineOnlyNote);
    for (const Example& plugin : plugins) {
        // The prefix keeps a plugin's heading, and so its id in the page, apart from that of a
        // script with the same name.
        WriteExample(out, "Plugin: " + plugin.name, plugin.text, api, labels, engineOnlyNote);
    }
}

}  // namespace vesk::script
