/*
 * Finds the play view's pictures under the content root and fills PlayArt through whichever
 * SpriteLoader it is given. LoadSprites and LoadIcons fill their slots in one go, while Background
 * loads on demand and remembers the outcome in the art's cache.
 */
#include "game/screens/play_art.h"

#include <system_error>

namespace qz {

namespace fs = std::filesystem;

fs::path SpriteFolder(const fs::path& root) { return root / "sprites" / "rudarera"; }
fs::path WordFolder(const fs::path& root) { return root / "sprites" / "words"; }
fs::path BackgroundFolder(const fs::path& root) { return root / "sprites" / "backgrounds"; }
fs::path IconFolder(const fs::path& root) { return root / "ui" / "icons"; }

namespace {

// Names are UTF-8, which is also the file system's own encoding here.
fs::path PictureFile(const fs::path& folder, const std::string& name) { return folder / (name + ".png"); }

// A background name comes from a level file, which players write too: it names a picture
// in the background folder and never reaches outside it.
bool PlainName(const std::string& name) {
    // "cave" passes, "../cave" fails on the slash. An empty name would pass too; Background turns
    // it away first.
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

template <std::size_t N>
void LoadNumbered(std::array<Sprite, N>& slots, const fs::path& folder, const char* stem, const SpriteLoader& load) {
    // Slots count from 0 but files from 1: the four bomb slots load "bomb1.png" to "bomb4.png".
    for (std::size_t i = 0; i < N; ++i) slots[i] = load(PictureFile(folder, stem + std::to_string(i + 1)));
}

}  // namespace

void LoadSprites(PlayArt& art, const fs::path& root, const SpriteLoader& load) {
    const fs::path sprites = SpriteFolder(root);
    // Colours count from 1 in the file names and poses from 0, so "m1_stand.png" goes to slot
    // [0][0] and "m6_hurt.png" to [5][4].
    for (int c = 1; c <= 6; ++c)
        for (int p = 0; p < kPoses; ++p)
            art.rudarerAprites[c - 1][p] =
                load(PictureFile(sprites, "m" + std::to_string(c) + "_" + kPoseNames[std::size_t(p)]));
    LoadNumbered(art.bombSprites, sprites, "bomb", load);
    LoadNumbered(art.explodeSprites, sprites, "explode", load);
    LoadNumbered(art.rockSprites, sprites, "rock", load);
    art.glassSprite = load(PictureFile(sprites, "glass"));
    art.highlightSprite = load(PictureFile(sprites, "highlight"));
    art.cellSprite = load(PictureFile(sprites, "cell"));
    art.handSprite = load(PictureFile(sprites, "hand"));
    art.starSprite = load(PictureFile(sprites, "star"));
    const fs::path words = WordFolder(root);
    for (std::size_t i = 0; i < kWordNames.size(); ++i) art.wordSprites[i] = load(PictureFile(words, kWordNames[i]));
    // Set whether or not any picture loaded: it records the attempt, and each sprite's Loaded()
    // tells the result.
    art.spritesLoaded = true;
}

void LoadIcons(PlayArt& art, const fs::path& root, const SpriteLoader& load) {
    // The error code keeps a missing or unreadable folder from throwing.
    std::error_code ec;
    fs::directory_iterator it(IconFolder(root), ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::path& file = it->path();
        if (file.extension() != ".png") continue;
        Sprite sprite = load(file);
        // Icons that failed to load get no entry, unlike backgrounds, so finding a name in the map
        // means it has a picture.
        if (sprite.Loaded()) art.icons[file.stem().string()] = std::move(sprite);
    }
}

const Sprite* Background(PlayArt& art, const std::string& name, const fs::path& root, const SpriteLoader& load) {
    if (name.empty()) return nullptr;
    auto it = art.backgrounds.find(name);
    if (it == art.backgrounds.end()) {
        // A refused name is cached as an empty sprite, just like a file that did not load, so
        // neither is tried again.
        Sprite sprite = PlainName(name) ? load(PictureFile(BackgroundFolder(root), name)) : Sprite{};
        it = art.backgrounds.emplace(name, std::move(sprite)).first;
    }
    // The pointer refers into the map, whose entries stay put when others are added; it holds
    // until this entry is removed or the map goes.
    return it->second.Loaded() ? &it->second : nullptr;
}

}  // namespace qz
