#pragma once
// The plugin manager: finds the plugin folders of this game and of its series, reads each
// plugin.json, loads every plugin that is switched on by running its main script once in an
// environment of its own, and takes everything a plugin registered away again when it
// unloads. Everything a plugin registers is owned by "plugin:" + its id. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/foundation/json.h"
#include "engine/script/plugins/plugin.h"
#include "engine/script/plugins/plugin_ui.h"
#include "engine/script/script_engine.h"

struct lua_State;

namespace vesk::script {

class ScriptEngine;

// The main script's name when plugin.json names none.
inline constexpr char kDefaultMain[] = "main.luau";

class Plugins {
public:
    using DataHandler = std::function<bool(Plugin& plugin, std::string& reason)>;

    Plugins(ScriptEngine& engine, cmd::Registry& registry);
    ~Plugins();
    Plugins(const Plugins&) = delete;
    Plugins& operator=(const Plugins&) = delete;

    // Adds a plugin's data files to the game; false refuses the plugin with a reason.
    DataHandler dataHandler;
    // The keys plugin.json "data" may use; empty allows any.
    std::vector<std::string> dataKinds;
    // A folder with main.luau and no plugin.json counts as a plugin.
    bool mainAlone = false;
    // A plugin's id is the slug of its folder's name.
    bool idsBySlug = false;
    std::function<void(lua_State*, Plugin&)> pluginTableHook;
    std::function<void(lua_State*)> uiTableHook;
    std::function<void(Plugin&)> unloadNotice;
    std::function<void(const std::string&)> beforeCall;
    std::function<void()> afterCall;
    std::function<void(const std::string&, bool)> report;

    // Unloads everything, rebuilds the list from both folders (an empty path is skipped) and
    // loads every plugin that is switched on and was not refused.
    void Scan(const std::filesystem::path& ownFolder, const std::filesystem::path& sharedFolder,
              const std::set<std::string>& switchedOff);
    // (Re)loads one plugin; true when its main script ran to the end.
    bool Load(Plugin& plugin);
    // Takes away everything the plugin registered; harmless when it isn't loaded.
    void Unload(Plugin& plugin);
    void UnloadAll();
    Plugin* Find(std::string_view id);

    static bool ReadDataFiles(const std::filesystem::path& folder, const json::Value& info,
                              std::vector<PluginDataFile>& dataFiles, std::string& reason,
                              const std::vector<std::string>& dataKinds);

    // Runs one menu item's function under the menu time limit.
    cmd::Result RunMenuItem(Plugin& plugin, std::size_t index);
    // Calls a panel's draw function once with the widget set.
    void DrawPanel(Plugin& plugin, PluginPanel& panel, PluginUi& ui);

    // Moves a plugin's folder into the shared folder (or back into this game's).
    bool Move(std::string_view id, bool toShared, std::string& reason);
    // Makes a new plugin from the template in the folder; its path, or empty with a reason.
    std::filesystem::path Create(const std::filesystem::path& folder, const std::string& name, std::string& reason);

    std::vector<Plugin>& List() { return plugins_; }
    const std::vector<Plugin>& List() const { return plugins_; }
    const std::filesystem::path& OwnFolder() const { return ownFolder_; }
    const std::filesystem::path& SharedFolder() const { return sharedFolder_; }
    ScriptEngine& Engine() { return engine_; }
    cmd::Registry& Commands() { return registry_; }
    const cmd::Registry& Commands() const { return registry_; }

    // The plugin whose main script runs now, and the widget set of the panel drawing now.
    Plugin* Loading() const { return loading_; }
    PluginUi* Drawing() const { return drawing_; }

    // The native functions behind plugin.menu, plugin.panel and plugin.on.
    static int MenuFn(lua_State* L);
    static int PanelFn(lua_State* L);
    static int OnFn(lua_State* L);

private:
    Plugin MakePlugin(const std::string& id, const std::filesystem::path& folder, bool shared);
    void BuildPluginTable(lua_State* L, Plugin& plugin);

    ScriptEngine& engine_;
    cmd::Registry& registry_;
    std::vector<Plugin> plugins_;
    std::filesystem::path ownFolder_;
    std::filesystem::path sharedFolder_;
    Plugin* loading_ = nullptr;
    PluginUi* drawing_ = nullptr;
};

// Reads a plugin's file as raw bytes. Only a plain file of at most kMaxPluginFileBytes is
// read; anything else (a folder, a named pipe, a device, a bigger file) is refused before
// a byte is read, with why in a few words ("it isn't a plain file"); why stays empty for a
// file that can't be opened or read at all.
bool ReadPluginFile(const std::filesystem::path& path, std::string& text, std::string& why);
// ReadPluginFile without the reason.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text);
// Replaces a file's content with the text atomically (WriteFileAtomic); false when it
// can't be written.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& text);

// A text made of lower-case ASCII letters, digits and single "_" between them; "item" when
// nothing is left.
std::string Slug(std::string_view text);
// A command id for the plugin's menu item that no registered command has yet.
std::string MenuCommandId(const Plugins& manager, const Plugin& plugin, const std::string& label);
// Pushes the ui table a draw function gets; gives 1.
int PushUiTable(Plugins& manager, lua_State* L);

// Whether a file name from plugin.json stays inside the plugin folder: not empty, no "..",
// no ":", not starting with a slash or backslash.
bool IsPlainRelativeName(std::string_view name);
// Whether the path, once links are followed, lies inside the folder.
bool StaysInside(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace vesk::script
