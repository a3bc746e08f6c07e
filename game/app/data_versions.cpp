/*
 * Compares a fixed table of needed packs with a list of mounted ones and words the differences for
 * a reader. Both checks walk the table, not the mounted list, so a mounted pack the table doesn't
 * name is ignored. A pack at exactly its needed version appears in neither result.
 */
#include "game/app/data_versions.h"

namespace qz {
namespace {

// The mounted version of a pack, or -1 when it is not mounted.
std::int32_t MountedVersion(const std::vector<vesk::PackHeader>& mounted, const std::string& name) {
    for (const vesk::PackHeader& pack : mounted) {
        if (pack.name == name) return pack.version;
    }
    // Below every version in the table, so a missing pack can't pass for a newer one.
    return -1;
}

void Join(std::string& list, const std::string& item) {
    if (!list.empty()) list += ", ";
    list += item;
}

}  // namespace

const std::vector<NeededPack>& NeededPacks() {
    static const std::vector<NeededPack> packs = {{"rudarera_core", 1}, {"rudarera_audio", 1}, {"rudarera_art", 1}};
    return packs;
}

std::string DataNewerThanGame(const std::vector<vesk::PackHeader>& mounted) {
    std::string list;
    for (const NeededPack& pack : NeededPacks()) {
        const std::int32_t have = MountedVersion(mounted, pack.name);
        // Version 2 against a needed 1 gives "rudarera_core (2, built for 1)".
        if (have > pack.version) {
            Join(list, std::string(pack.name) + " (" + std::to_string(have) + ", built for " +
                           std::to_string(pack.version) + ")");
        }
    }
    return list;
}

std::string DataOlderThanGame(const std::vector<vesk::PackHeader>& mounted) {
    std::string list;
    for (const NeededPack& pack : NeededPacks()) {
        const std::int32_t have = MountedVersion(mounted, pack.name);
        // Tested before the version comparison, which -1 would also satisfy, so that a missing
        // pack isn't reported as "have -1".
        if (have < 0) {
            Join(list, std::string(pack.name) + " is missing");
        } else if (have < pack.version) {
            Join(list, std::string(pack.name) + " (have " + std::to_string(have) + ", needs " +
                           std::to_string(pack.version) + ")");
        }
    }
    return list;
}

std::string DataNewerThanGame() { return DataNewerThanGame(vesk::Packs::Instance().Mounted()); }
std::string DataOlderThanGame() { return DataOlderThanGame(vesk::Packs::Instance().Mounted()); }

}  // namespace qz
