#pragma once
// Conversions between the engine's JSON values and the values of the script machine,
// and the reading of a script's settings table for a command. They keep no state and
// run on the main thread.
#include <cstddef>
#include <string>

#include "engine/commands/command.h"
#include "engine/foundation/json.h"

struct lua_State;

namespace vesk::script {

// Tables nested deeper than this below the converted value become null.
inline constexpr int kMaxJsonDepth = 16;

// Pushes one Lua value for the JSON value; numbers are doubles, as every number scripts see.
void PushJson(lua_State* L, const json::Value& value);

// The value at the stack index as JSON: a table with a length is an array of its elements
// 1 to n, any other table an object of its text-keyed entries, and whatever has no JSON
// form (infinity and nan among them) is null. Callers start with depth 0.
json::Value ToJson(lua_State* L, int index, int depth = 0);

// How many entries the settings table at the index holds (0 for no value, nil or what is not a
// table), and the name of its first entry when that is a text: enough to refuse a table with
// more settings than its command has before any of them is read.
std::size_t CountSettings(lua_State* L, int index, std::string& firstKey);

// Reads a settings table into setting texts by name. No value or nil gives no settings.
// On failure the error holds the reason and the stack is left as it was.
bool ReadSettingsTable(lua_State* L, int index, cmd::SettingTexts& settings, std::string& error);

// A number as a setting's text: whole numbers below 1e15 without a fraction, others with
// seventeen significant digits.
std::string SettingNumberText(double value);

}  // namespace vesk::script
