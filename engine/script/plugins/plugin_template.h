#pragma once
// The starting files of a new plugin: the main script's template with its placeholders
// filled in, and the plugin.json it gets.
#include <string>
#include <string_view>

namespace vesk::script {

// The engine's own template, used when the game gives none.
std::string_view DefaultPluginTemplate();
// The game's template when it gives one, else the engine's.
std::string_view ChosenPluginTemplate();
// Replaces every occurrence of the placeholder, going on after each inserted text.
std::string ReplaceAll(std::string text, std::string_view placeholder, std::string_view value);
// The template with "%NAME%", then "%FAMILY%", then "%G%" filled in for this game.
std::string FillPluginTemplate(std::string_view templateText, const std::string& name);
// The plugin.json of a new plugin with that name.
std::string NewPluginJson(const std::string& name);

}  // namespace vesk::script
