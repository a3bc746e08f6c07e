#pragma once
// The pictures and layout numbers the game's screens draw with: the title picture, the
// wooden buttons and panel, the title's layout from "front.json", the achievement art with
// its badge sheet from "badges.json", and the level map's art. Every picture may be
// missing (its sprite stays empty) and every screen has a drawing of its own for that.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/foundation/json.h"
#include "game/screens/sprite.h"

namespace qz {

struct UiArt {
    Sprite title;  // the title screen's background
    Sprite button;
    Sprite button_selected;
    Sprite button_disabled;
    Sprite panel;  // the panels' background (corners 40 pixels square, like the buttons')
    // Where the title screen puts the logo and its column of buttons: x, y, width and
    // height in a 1920 by 1080 design frame.
    std::array<float, 4> logo = {80, 55, 690, 345};
    std::array<float, 4> buttons = {100, 405, 600, 560};
    Sprite badges;  // the medal badge sheet: earned looks above, unearned ones below
    Sprite secret;  // a secret medal not yet earned
    Sprite shine;   // passes over a newly earned badge
    Sprite achievement_toast;
    Sprite achievements_board;
    Sprite achievements_header;
    Sprite progress_bar;
    Sprite progress_fill;
    Sprite icon_achievements;
    std::int32_t columns = 12;               // of the badge sheet
    std::int32_t rows = 0;                   // of earned badges; 0: no sheet
    std::map<std::string, std::int32_t> ids;  // a medal's id to its cell, row by row
    bool loaded = false;                     // the title's art has been loaded, whatever it found
    bool medalsLoaded = false;               // the achievements' art has been loaded, whatever it found
};

struct MapArt {
    Sprite map;                   // the level map's background
    std::array<Sprite, 4> badge;  // a level's badge for 0 to 3 stars
    Sprite badgeLocked;           // a level not reached yet
    Sprite marker;                // over the next level to play
    bool loaded = false;
};

// The folders under the content root.
std::filesystem::path FrontFolder(const std::filesystem::path& root);
std::filesystem::path AchievementArtFolder(const std::filesystem::path& root);
std::filesystem::path MapArtFolder(const std::filesystem::path& root);

// Four numbers into rect: only from an array of exactly four elements, and only the
// elements that are numbers (held to the float range); anything else changes nothing.
void ReadLayoutRect(const vesk::json::Value& value, std::array<float, 4>& rect);
// "front.json": the title's logo and buttons rectangles; damaged text keeps the defaults.
void ReadFrontLayout(std::string_view text, UiArt& art);
// The most columns or rows a badge sheet has: no picture the device takes has more cells.
inline constexpr std::int32_t kMostBadgeSheetCells = 4096;
// "badges.json": columns (below 1: 1; missing: 12), rows (missing: 0), each at most
// kMostBadgeSheetCells, and the ids in sheet order (a repeated id keeps its last cell);
// damaged text keeps the defaults.
void ReadBadgeSheet(std::string_view text, UiArt& art);

// Whether a data file is there, loose or in a mounted pack.
using DataExists = std::function<bool(const std::filesystem::path&)>;
// Reads a data file, loose or from a mounted pack; false when it can't.
using DataReader = std::function<bool(const std::filesystem::path&, std::string&)>;

// Makes the art afresh and loads what the title draws: its background, the buttons, the
// panel, the achievements button's icon and "front.json"; sets loaded. The achievements' art
// is left to LoadMedalArt, so that the title need not wait for pictures it doesn't draw.
void LoadUiArt(UiArt& art, const std::filesystem::path& root, const SpriteLoader& load, const DataReader& read);
// Loads the achievements' art: the badge sheet with "badges.json", the board, its header,
// the toast, the shine, the secret medal and the progress bar; sets medalsLoaded.
void LoadMedalArt(UiArt& art, const std::filesystem::path& root, const SpriteLoader& load, const DataReader& read);
// Sets loaded first (a failed load is not tried again), then loads the map and its badges;
// the locked badge and the marker only when they exist.
void LoadMapArt(MapArt& art, const std::filesystem::path& root, const SpriteLoader& load, const DataExists& exists);

}  // namespace qz
