#pragma once
// The two machine-readable companions of the scripting reference: "commands.json", the
// engine's and the game's commands as AI tool descriptions with their access levels, and
// the Luau definition file that declares the script global for editors with a Luau
// language server.
#include <string>

#include "engine/commands/registry.h"
#include "engine/script/reference/reference_inputs.h"

namespace vesk::script {

// The schema name "commands.json" carries.
inline constexpr const char* kCommandListSchema = "vesk-commands-1.0";

// {"schema": "vesk-commands-1.0", "tools": [...]}: every command but a plugin's, in
// registration order, as its tool entry with "command", "access" and "api" added; written
// indented by 2 and ended by one line break.
std::string CommandSchema(const cmd::Registry& registry);

// The definition file: the API's types, then "declare <global>: {" with every command group
// (plugin commands included) and every helper whose short name is not a group's.
std::string LuauDefinitions(const cmd::Registry& registry, const ReferenceApi& api);

// The Luau type of a command setting: number, boolean, string or a union of its choices.
std::string SettingLuauType(const cmd::Param& param);

}  // namespace vesk::script
