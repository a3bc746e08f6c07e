#pragma once
// Commands described as AI tools: the JSON Schema of a command's settings, its tool entry
// with the hints that say whether it only reads or may destroy something, and the way
// back from a tool name to its command.
#include <string>
#include <string_view>

#include "engine/commands/command.h"
#include "engine/foundation/json.h"

namespace vesk::cmd {

class Registry;

// The pattern a colour setting's schema carries.
inline constexpr const char* kColourPattern = "^#[0-9A-Fa-f]{6}$";

// The JSON Schema of the command's settings: an object schema with one property per
// declared setting, in declaration order, the required names, and no other properties.
json::Value Schema(const Command& command);

// The tool's name: the command's name with every '.' written as '_'.
std::string ToolName(std::string_view commandName);

// {"name", "title", "description", "inputSchema", "annotations"} for the command.
json::Value ToolEntry(const Command& command);

// The name of the first registered command whose tool name is this one, or an empty text.
std::string CommandForTool(std::string_view toolName, const Registry& registry);

}  // namespace vesk::cmd
