#pragma once
// The pictures the play view and the level result draw: the sprite sheet, the callout
// words, the interface icons and the levels' backgrounds, loose PNG files under the
// content folder. Missing pictures are never an error: the drawing falls back.
#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "game/screens/sprite.h"

namespace qz {

inline constexpr int kPoses = 5;
inline constexpr std::array<const char*, kPoses> kPoseNames{"stand", "invade1", "invade2", "jump", "hurt"};
enum Pose { kStand = 0, kInvade1 = 1, kInvade2 = 2, kJump = 3, kHurt = 4 };
inline constexpr std::array<const char*, 4> kWordNames{"connect", "click", "swap", "mental_rudarera"};

struct PlayArt {
    std::array<std::array<Sprite, kPoses>, 6> rudarerAprites;  // [colour - 1][pose]
    std::array<Sprite, 4> bombSprites;
    std::array<Sprite, 16> explodeSprites;
    std::array<Sprite, 6> rockSprites;
    Sprite glassSprite, highlightSprite, cellSprite, handSprite, starSprite;
    std::array<Sprite, 4> wordSprites;
    bool spritesLoaded = false;
    std::map<std::string, Sprite> icons;        // by file name without ".png"
    std::map<std::string, Sprite> backgrounds;  // a cache, also of pictures that did not load
};

// The folders under the content root.
std::filesystem::path SpriteFolder(const std::filesystem::path& root);
std::filesystem::path WordFolder(const std::filesystem::path& root);
std::filesystem::path BackgroundFolder(const std::filesystem::path& root);
std::filesystem::path IconFolder(const std::filesystem::path& root);

// Tries every picture of the sprite sheet and the words, then sets spritesLoaded.
void LoadSprites(PlayArt& art, const std::filesystem::path& root, const SpriteLoader& load);
// Every ".png" (exactly so) directly in the icon folder; a missing folder gives none.
void LoadIcons(PlayArt& art, const std::filesystem::path& root, const SpriteLoader& load);
// The level's background, looked for on disk once per name and run; null when there is
// none or it did not load.
const Sprite* Background(PlayArt& art, const std::string& name, const std::filesystem::path& root,
                         const SpriteLoader& load);

}  // namespace qz
