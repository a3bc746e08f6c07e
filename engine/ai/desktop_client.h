#pragma once
// Registering the game in the desktop AI client's settings file
// ("claude_desktop_config.json"), so that the client starts the game's executable with
// "--mcp" and talks to the game through the standard-I/O bridge. Only the game's own
// entry of "mcpServers" changes; every other member of the file is kept, in its order.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/user_folders.h"

namespace vesk::mcp {

inline constexpr const char* kDesktopClientFile = "claude_desktop_config.json";

// The address MCP clients reach the game at: "http://127.0.0.1:<port>/mcp".
std::string McpAddress(int port);
// The terminal command that adds the game to Claude Code, with the token or a placeholder.
std::string ClaudeCodeCommand(const std::string& serverId, int port, const std::string& token);

// The folders in which the desktop client keeps its settings. On this platform the client
// keeps them in "Claude" under the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config); that folder is listed even when it does not exist yet, so that a first
// registration makes it. Empty when there is no home to find it in.
std::vector<std::filesystem::path> FindDesktopClientConfigs(const FolderEnvironment& env, const std::string& xdgConfigHome);
// The same for this process's environment.
std::vector<std::filesystem::path> FindDesktopClientConfigs();

// Sets the entry named serverId in each folder's settings file to start the executable
// with "--mcp", keeping the file as it was in ".bak". Stops at the first file it must
// leave alone or cannot write; status is the sentence for the player either way.
bool AddToDesktopClient(const std::vector<std::filesystem::path>& folders, const std::string& executable,
                        const std::string& serverId, std::string& status);

}  // namespace vesk::mcp
