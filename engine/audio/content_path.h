#pragma once
// Joins a content folder and a file name from the game's data ("audio/sfx/click.wav").
#include <filesystem>
#include <string_view>

namespace vesk {

// The file below the folder. A name that is absolute or climbs out with ".." names no
// file (an empty path, which no read finds), so data can only point inside its folder.
std::filesystem::path ContentPath(const std::filesystem::path& folder, std::string_view relative);

}  // namespace vesk
