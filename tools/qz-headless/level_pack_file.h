#pragma once
// Reading a level pack file for the sub-commands that work on whole packs.
#include <string>
#include <vector>

#include "game/core/level.h"

namespace qz::headless {

// Reads and parses the file and reads it as a level pack; false with a message on stderr.
bool ReadLevelPackFile(const std::string& path, std::vector<Level>& levels);

}  // namespace qz::headless
