#pragma once
// The friends folder's file helpers. Everything written here may hold the player's token
// or what the service said about them, so every file is readable by the user alone and
// every folder made here is private (0700).
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::friends {

// Reads the whole file; false (text untouched) when it cannot be opened.
bool ReadTextFile(const std::filesystem::path& path, std::string& text);

// Writes through "<path>.tmp" renamed over the target, making missing parent folders.
// A failed rename leaves the old file and no ".tmp" behind.
bool WriteTextFile(const std::filesystem::path& path, std::string_view text);

// Removes a folder with everything in it; failures are ignored.
void DeleteFolderTree(const std::filesystem::path& folder);

}  // namespace vesk::friends
