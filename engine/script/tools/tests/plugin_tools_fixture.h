#pragma once
// The script tools over a started script engine and a plugin manager, with the player's
// settings and folders in a private home; the host records its notices, messages and
// sounds, and the file dialogs answer what the test says.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/settings.h"
#include "engine/script/plugins/plugin_folders.h"
#include "engine/script/plugins/plugins.h"
#include "engine/script/tests/script_fixture.h"
#include "engine/script/tools/tests/console_fixture.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app::testing {

class PluginToolsTest : public script::testing::ScriptTest {
protected:
    void SetUp() override {
        ToolsTestHome();
        ScriptTest::SetUp();
        std::error_code ignored;
        std::filesystem::remove_all(PluginsFolder(), ignored);
        std::filesystem::remove_all(ScriptsFolder(), ignored);
        tools.settings = &settings;
        tools.registry = &registry;
        tools.engine = &engine;
        tools.plugins = &plugins;
        tools.host.showNotice = [this](const std::string& text) { notices.push_back(text); };
        tools.host.showMessage = [this](const std::string& text) { messages.push_back(text); };
        tools.host.playUiSound = [this](const std::string& name) { sounds.push_back(name); };
        tools.host.gameState = [] { return std::string("level 3, score 120"); };
        tools.fileDialog = [this](FileDialogMode, const FileDialogRequest& request) {
            dialogs.push_back(request);
            return dialogAnswer;
        };
    }

    void TearDown() override {
        plugins.UnloadAll();
        ScriptTest::TearDown();
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A plugin folder in this game's Plugins folder.
    void AddPlugin(const std::string& folder, const std::string& json, const std::string& main) {
        WriteFile(PluginsFolder() / folder / "plugin.json", json);
        WriteFile(PluginsFolder() / folder / "main.luau", main);
    }

    Settings settings;
    script::Plugins plugins{engine, registry};
    ScriptTools tools;
    std::vector<std::string> notices;
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
    std::vector<FileDialogRequest> dialogs;
    std::string dialogAnswer;
};

}  // namespace vesk::app::testing
