#pragma once
// The records of one plugin folder and of what its main script registered.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::script {

// One menu item a plugin added with plugin.menu; it is also a command.
struct PluginMenuItem {
    std::string label;      // never empty
    std::string help;       // may be empty
    std::string commandId;  // the command made for it
    std::int32_t function = 0;  // registry reference to its run function
};

// One panel a plugin added with plugin.panel; drawn every frame while open.
struct PluginPanel {
    std::string title;
    std::int32_t draw = 0;  // registry reference to its draw function
    bool open = true;
    std::string error;      // empty while the panel works
};

// One data file named in plugin.json "data".
struct PluginDataFile {
    std::string kind;  // the key in "data"
    std::string file;  // the file name as written
    std::string text;  // the file's raw bytes
};

// One plugin folder that a scan found.
struct Plugin {
    std::string id;
    std::filesystem::path folder;
    std::string name;
    std::string version;
    std::string author;
    std::string description;
    std::string main = "main.luau";
    bool enabled = true;
    bool loaded = false;
    std::string error;
    std::int32_t environment = 0;
    std::vector<PluginMenuItem> menuItems;
    std::vector<PluginPanel> panels;
    std::vector<std::int32_t> references;
    std::vector<PluginDataFile> dataFiles;
    std::vector<std::string> added;
    bool shared = false;
    bool shareable = false;
    std::vector<std::string> games;
    std::vector<std::string> uses;
};

}  // namespace vesk::script
