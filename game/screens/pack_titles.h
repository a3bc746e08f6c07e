#pragma once
// What the player reads for a data pack: the packs are named for the download site
// ("rudarera_art"), and the windows that offer or fetch them say what they hold instead.
#include <string>
#include <string_view>

namespace qz {

// "the pictures" for "rudarera_art", "the sounds and music" for "rudarera_audio", "the levels"
// for "rudarera_core"; any other pack is named by what follows the game's id, in words and
// followed by " data" ("frost_caves" and "rudarera_frost_caves" give "frost caves data").
std::string PackTitle(std::string_view name);

// The same for a list of pack names joined by ", ", keeping the separators.
std::string PackTitles(std::string_view names);

}  // namespace qz
