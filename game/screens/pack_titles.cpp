/*
 * Turns pack names into words for the player: PackTitles splits a joined list and gives each name
 * to PackTitle, which looks it up in a small table or spells it out.
 */
#include "game/screens/pack_titles.h"

#include "engine/foundation/product_info.h"

namespace qz {

namespace {

struct KnownPack {
    std::string_view suffix;  // after the game's id and "_"
    const char* title;
};

// The game's own packs, as the first-run download names them to the player.
constexpr KnownPack kKnownPacks[] = {
    {"core", "the levels"},
    {"audio", "the sounds and music"},
    {"art", "the pictures"},
};

}  // namespace

std::string PackTitle(std::string_view name) {
    const std::string prefix = std::string(vesk::ProductInfo::Current().id) + "_";
    std::string_view rest = name;
    // The name must be longer than the prefix, so a bare prefix is spelled out whole. The table is
    // consulted only for prefixed names: plain "art" becomes "art data".
    if (rest.size() > prefix.size() && rest.substr(0, prefix.size()) == prefix) {
        rest.remove_prefix(prefix.size());
        for (const KnownPack& pack : kKnownPacks)
            if (rest == pack.suffix) return pack.title;
    }
    std::string words;
    for (const char c : rest) words += (c == '_' || c == '-') ? ' ' : c;
    return words + " data";
}

std::string PackTitles(std::string_view names) {
    std::string titles;
    while (!names.empty()) {
        // Without a further comma, npos makes substr take the whole remaining name, and the loop
        // ends.
        const std::size_t comma = names.find(", ");
        titles += PackTitle(names.substr(0, comma));
        if (comma == std::string_view::npos) break;
        titles += ", ";
        names.remove_prefix(comma + 2);
    }
    return titles;
}

}  // namespace qz
