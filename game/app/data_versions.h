#pragma once
// The data packs this build needs and the data versions it is built for, compared with
// the packs that are mounted.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/packs.h"

namespace qz {

struct NeededPack {
    const char* name;
    std::int32_t version;
};

// "rudarera_core", "rudarera_audio" and "rudarera_art", each at data version 1.
const std::vector<NeededPack>& NeededPacks();

// Loose data (no pack mounted) needs at least this in "assets-version.txt".
inline constexpr std::int32_t kLooseDataVersion = 1;

// The needed packs mounted at a higher version than this build knows: "<name> (<have>,
// built for <needed>)", joined by ", "; empty when none.
std::string DataNewerThanGame(const std::vector<vesk::PackHeader>& mounted);
// The needed packs not mounted ("<name> is missing") or mounted at a lower version
// ("<name> (have <have>, needs <needed>)"), joined by ", "; empty when none.
std::string DataOlderThanGame(const std::vector<vesk::PackHeader>& mounted);

// The same for the packs mounted in this process.
std::string DataNewerThanGame();
std::string DataOlderThanGame();

}  // namespace qz
