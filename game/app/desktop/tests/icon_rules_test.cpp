/*
 * Checks the menu icon rules after AddGameIconRules() has run: first that chosen labels get the
 * expected icon and colour from FindIcon, then that the icon of each rule in IconRules() has an
 * entry in the atlas manifest read from the source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/app/menu_icons.h"
#include "engine/app/ui_atlas.h"
#include "game/app/desktop/icon_rules.h"

namespace qz {
namespace {

TEST(GameIconRules, TheGamesRowsStandBeforeTheGeneralOnes) {
    AddGameIconRules();
    struct Case {
        const char* label;
        const char* icon;
        ImU32 colour;
    };
    // "Save" and "Save as..." share an icon and differ only in colour, so a rule for one that also
    // caught the other would fail here. "Board" expects no icon and the grey colour.
    const Case cases[] = {
        {"New game", "ui/icons/menu/play", IM_COL32(76, 160, 78, 255)},
        {"New level", "ui/icons/menu/new", IM_COL32(46, 154, 150, 255)},
        {"Fastest##speed", "ui/icons/menu/fastest", IM_COL32(138, 92, 200, 255)},
        {"Save", "ui/icons/menu/save", IM_COL32(60, 126, 212, 255)},
        {"Save as...", "ui/icons/menu/save", IM_COL32(58, 168, 216, 255)},
        {"Achievements", "ui/icons/menu/trophy", IM_COL32(224, 168, 30, 255)},
        {"Board", "", vesk::app::kIconGrey},
    };
    for (const Case& c : cases) {
        const vesk::app::IconMatch match = vesk::app::FindIcon(c.label);
        EXPECT_EQ(match.icon, c.icon) << c.label;
        EXPECT_EQ(match.colour, c.colour) << c.label;
    }
}

TEST(GameIconRules, EveryRulesIconIsInTheShippedAtlasPlainAndTinted) {
    AddGameIconRules();
    std::ifstream in(std::filesystem::path(VESK_SOURCE_DIR) / "data" / "ui" / "atlases" / "manifest.json");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vesk::app::UiAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(text, error)) << error;
    for (const vesk::app::IconRule& rule : vesk::app::IconRules()) {
        EXPECT_NE(atlas.Find(rule.icon), nullptr) << rule.label;
        // A rule names only the plain icon; the tinted one is found by suffix, so
        // "ui/icons/menu/play" also needs "ui/icons/menu/play_tinted".
        EXPECT_NE(atlas.Find(rule.icon + "_tinted"), nullptr) << rule.label;
    }
}

}  // namespace
}  // namespace qz
