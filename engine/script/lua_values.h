#pragma once
// Conversions between the engine's JSON values and the values of the script machine,
// and the reading of a script's settings table for a command. They keep no state and
// run on the main thread.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/commands/command.h"
#include "engine/foundation/json.h"

struct lua_State;

namespace vesk::script {

// The bounds of one conversion of script values to JSON, which a script's value can't pass
// however it is built. Tables nested deeper than kMaxJsonDepth below the converted value
// become null. Every value written counts as an entry, each place of a list (its gaps too)
// and a table met again through another key again, so a table holding itself under several
// keys can't grow the result without end; strings and keys count their bytes.
inline constexpr int kMaxJsonDepth = 16;
inline constexpr std::size_t kMaxJsonEntries = 100000;
inline constexpr std::size_t kMaxJsonBytes = std::size_t(8) << 20;

// The most settings one settings table may hold, and the most bytes of text in their names
// and values together: a table past them is refused before anything is copied.
inline constexpr std::size_t kMaxSettingsCount = 1000;
inline constexpr std::size_t kMaxSettingsTextBytes = std::size_t(4) << 20;

// Pushes one Lua value for the JSON value; numbers are doubles, as every number scripts see.
void PushJson(lua_State* L, const json::Value& value);

// The value at the stack index as JSON. A table holding the key 1 is a list of its places 1
// to its largest whole key (gaps are null), found by walking its real entries; any other
// table is an object of its text-keyed entries. An integer is a number when a number holds
// it exactly, else the text of its digits; a vector is a list of its three components; a
// buffer is the text of its bytes, as buffer.tostring gives it. Whatever else has no JSON
// form (functions, infinity and nan among them) is null. A value past the bounds above
// becomes a text saying so, never a part of it. Walks only entries, so it raises nothing.
// Callers start with depth 0.
json::Value ToJson(lua_State* L, int index, int depth = 0);

// The values at the stack indexes first to last, all within one conversion's bounds: from
// the first that passes them on, each is the text saying so.
std::vector<json::Value> ValuesToJson(lua_State* L, int first, int last);

// Reads a settings table into setting texts by name. No value or nil gives no settings.
// A table past the settings bounds above is refused. On failure the error holds the reason
// and the stack is left as it was.
bool ReadSettingsTable(lua_State* L, int index, cmd::SettingTexts& settings, std::string& error);

// A number as a setting's text: whole numbers below 1e15 without a fraction, others with
// seventeen significant digits.
std::string SettingNumberText(double value);

}  // namespace vesk::script
