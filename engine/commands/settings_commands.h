#pragma once
// The engine's commands that let scripts, macros and AIs see and change the player's
// settings: settings.list, settings.get and settings.set. They reach only the settings
// whose definition is marked for outside use, so an AI can change the theme or mute the
// sound but never its own access level, port or token.
#include <functional>
#include <string>
#include <string_view>

#include "engine/commands/command.h"
#include "engine/commands/registry.h"
#include "engine/foundation/json.h"
#include "engine/foundation/settings.h"

namespace vesk::app {

// Told the key of a setting that settings.set changed, to apply it at once.
using SettingChanged = std::function<void(const std::string& key)>;

// Adds the three commands for the one settings object. The registry and the settings
// must outlive them; onChange may be empty.
void RegisterSettingsCommands(cmd::Registry& registry, Settings& settings, SettingChanged onChange);

// The first definition marked for outside use whose key is exactly the text, or null.
const Settings::Def* FindOutsideSetting(std::string_view key);

// The first text the definition writes for the settings; empty when it writes none.
std::string SettingValueText(const Settings::Def& def, const Settings& settings);

// The setting for a caller: key, type, value, help, the range of a number and the choices.
json::Value DescribeSetting(const Settings::Def& def, const Settings& settings);

// Whether settings.set may store the value under the key; when not, why.
bool SettingRangeText(std::string_view key, std::string_view value, std::string& reason);

// The handlers.
cmd::Result SettingsListCommand(const Settings& settings, const cmd::Args& args);
cmd::Result SettingsGetCommand(const Settings& settings, const cmd::Args& args);
cmd::Result SettingsSetCommand(Settings& settings, const SettingChanged& onChange, const cmd::Args& args);

}  // namespace vesk::app
