/*
 * Checks the words a player reads in place of pack names, first one by one and in lists, then
 * inside the size line of an update offer. The names are built from the current product id, so the
 * tests hold whatever that id is.
 */
#include "game/screens/pack_titles.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/product_info.h"
#include "engine/update/game_updates.h"
#include "game/screens/update_windows.h"

namespace qz {
namespace {

// The game's id, as the download site's pack names begin.
std::string Id() { return vesk::ProductInfo::Current().id; }

TEST(PackTitles, ThePlayerReadsWhatAPackHoldsNotItsFileName) {
    struct Case {
        std::string name, title;
    };
    // A known name gets its title only behind the id. Any other name loses the id if it has one,
    // turns dashes and underscores into spaces and ends in "data".
    const Case cases[] = {
        {Id() + "_core", "the levels"},
        {Id() + "_audio", "the sounds and music"},
        {Id() + "_art", "the pictures"},
        {Id() + "_frost_caves", "frost caves data"},  // a pack this build doesn't know
        {"frost-caves", "frost caves data"},
        {"core", "core data"},                        // the game's own names only after its id
    };
    for (const Case& c : cases) EXPECT_EQ(PackTitle(c.name), c.title) << c.name;
    EXPECT_EQ(PackTitles(Id() + "_core, " + Id() + "_art"), "the levels, the pictures");
    EXPECT_EQ(PackTitles(Id() + "_audio"), "the sounds and music");
    EXPECT_EQ(PackTitles(""), "");
}

TEST(PackTitles, TheOffersSizeLineNamesThePacksForThePlayer) {
    vesk::Settings settings;
    vesk::updater::GameUpdates updates(settings, "0.5.0", {}, {});
    updates.offeredRelease.size = 14 * 1048576;
    vesk::update::PackFile core;
    core.name = Id() + "_core";
    core.size = 2 * 1048576;
    // Copied from the first pack, so it is 2 MB as well: 14 + 2 + 2 = 18 MB.
    vesk::update::PackFile art = core;
    art.name = Id() + "_art";
    updates.offeredPacks = {core, art};
    EXPECT_EQ(UpdateSizeLine(updates), "the game, the levels, the pictures: 18.0 MB, signed by Vesk Games");
    // With the program already current, both its words and its 14 MB drop out of the line.
    updates.offeredExeIsCurrent = true;
    updates.offeredPacks = {art};
    EXPECT_EQ(UpdateSizeLine(updates), "the pictures: 2.0 MB, signed by Vesk Games");
}

}  // namespace
}  // namespace qz
