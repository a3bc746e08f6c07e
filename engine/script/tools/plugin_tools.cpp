// The scripting tools' side of plugins: scanning, the panels' windows, and what the Plugins
// window's rows and buttons do; and the macro recorder's switch.
#include <algorithm>

#include "engine/app/ui_style.h"
#include "engine/foundation/files.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/user_folders.h"
#include "engine/script/plugins/imgui_plugin_ui.h"
#include "engine/script/plugins/macro_recorder.h"
#include "engine/script/plugins/plugin_folders.h"
#include "engine/script/plugins/plugins.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app {

void ScriptTools::ReloadPlugins() {
    if (plugins == nullptr || settings == nullptr) return;
    // The app:: prefix is needed: inside the class a bare ReloadPlugins would find this member
    // instead of the free function.
    app::ReloadPlugins(*plugins, *settings);
}

void ScriptTools::DrawPluginPanels(float scale) {
    if (plugins == nullptr) return;
    script::DrawPluginPanels(*plugins, scale, UiFonts.heading, host.beforePluginPanel);
}

void ScriptTools::SwitchPlugin(const std::string& id, bool on) {
    if (plugins == nullptr) return;
    script::Plugin* plugin = plugins->Find(id);
    if (plugin == nullptr) return;
    // The flag is set before loading or unloading because ReloadPlugin reads it later to decide
    // whether to load again.
    plugin->enabled = on;
    if (settings != nullptr) {
        std::vector<std::string>& off = settings->disabledPlugin;
        // Removing the id first keeps it in the list at most once, even if it was already there.
        // Switching b off with {a, b} stored gives {a}, then {a, b} again; switching it on leaves
        // {a}.
        off.erase(std::remove(off.begin(), off.end(), id), off.end());
        if (!on) off.push_back(id);
        // Saved before the plugin is loaded or unloaded, so the choice is already stored whatever
        // that step does.
        settings->Save();
    }
    if (on) {
        plugins->Load(*plugin);
    } else {
        plugins->Unload(*plugin);
    }
}

// A plugin that is switched off is unloaded and stays so; reloading never switches it on.
void ScriptTools::ReloadPlugin(const std::string& id) {
    if (plugins == nullptr) return;
    script::Plugin* plugin = plugins->Find(id);
    if (plugin == nullptr) return;
    plugins->Unload(*plugin);
    if (plugin->enabled) plugins->Load(*plugin);
}

void ScriptTools::MovePlugin(const std::string& id, bool toShared) {
    if (plugins == nullptr) return;
    std::string reason;
    // On failure Move's reason goes into the message and the plugins are not scanned again. Only a
    // successful move goes on to the reload and the notice.
    if (!plugins->Move(id, toShared, reason)) {
        if (host.showMessage) host.showMessage("Couldn't move the plugin: " + reason);
        return;
    }
    ReloadPlugins();
    if (host.showNotice) {
        host.showNotice(toShared ? "Moved to the shared Plugins folder" : "Moved to this game's Plugins folder");
    }
}

void ScriptTools::AddExamplePlugins() {
    const std::filesystem::path examples = ExamplesFolder() / "plugins";
    const std::filesystem::path own = PluginsFolder();
    for (const std::string& name : ListFolders(examples)) {
        std::error_code error;
        // An entry of the same name is left alone, so a user's edited copy of an example is not
        // overwritten. symlink_status looks at the link itself, so even a link whose target is
        // gone counts as taken.
        if (std::filesystem::exists(std::filesystem::symlink_status(own / name, error))) continue;
        CopyFolder(examples / name, own / name);
    }
    ReloadPlugins();
    if (host.showNotice) host.showNotice("Added the example plugins");
}

// Returns true only once the plugin has been created, which the Plugins window uses to decide
// whether to clear the name field. An empty path from Create means failure, with the cause in
// reason.
bool ScriptTools::MakePlugin(const std::string& name) {
    if (plugins == nullptr) return false;
    std::string reason;
    const std::filesystem::path made = plugins->Create(PluginsFolder(), name, reason);
    if (made.empty()) {
        if (host.showMessage) host.showMessage("Couldn't make the plugin: " + reason);
        return false;
    }
    // The new folder has to be scanned before the plugin can appear in the list; its main script
    // is then opened in the console for editing.
    ReloadPlugins();
    OpenScript(made / script::kDefaultMain);
    consoleOpen = true;
    return true;
}

void ScriptTools::ToggleMacroRecording() {
    if (registry == nullptr) return;
    // Filled in afresh at each toggle, whether it starts or stops a recording, so the recorder
    // gets the current callbacks and window. The lambdas hold this and must not outlive the
    // object.
    MacroRecorderHost recorder;
    recorder.gameState = [this] { return GameStateText(); };
    recorder.showNotice = host.showNotice;
    // Without a file dialog saveDialog stays empty, rather than wrapping an empty function that
    // would throw when called.
    if (fileDialog) {
        recorder.saveDialog = [this](const FileDialogRequest& request) {
            return fileDialog(FileDialogMode::Save, request);
        };
    }
    recorder.window = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window));
    app::ToggleMacroRecording(*registry, recorder);
}

}  // namespace vesk::app
