// The screens' art joined to the application: the title and achievement art on the first
// screen that needs it, the level map's art on its first showing, and the interface atlas
// (the menu icons) with the About banner at the end of loading, the play view's sprites and
// icons just after the title first shows; their pictures are decoded ahead while loading.
#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/app/menu_icons.h"
#include "engine/foundation/files.h"
#include "engine/foundation/packs.h"
#include "engine/foundation/user_folders.h"
#include "game/app/desktop/app.h"

namespace qz {
namespace {

bool ReadManifest(const std::filesystem::path& path, std::string& text) {
    return vesk::ReadFile(path, text, vesk::FileKind::Manifest);
}

// Without a graphics device no picture loads.
SpriteLoader OrNothing(const SpriteLoader& load) {
    if (load) return load;
    return [](const std::filesystem::path&) { return Sprite(); };
}

}  // namespace

void App::LoadUiArt() {
    qz::LoadUiArt(uiArt, vesk::FindContentRoot(), OrNothing(spriteLoader), ReadManifest);
}

void App::LoadPlayArt() {
    const std::filesystem::path root = vesk::FindContentRoot();
    LoadSprites(art, root, spriteLoader);
    LoadIcons(art, root, spriteLoader);
}

void App::DecodeArtAhead(const std::filesystem::path& root) {
    // The splash's two pictures first, as the first frame waits for them; then what the
    // title loads, noted by the very loader that takes it. The play view's art waits for
    // the title to be shown (DecodePlayArtAhead): decoded now, it would only make the game
    // start later.
    std::vector<std::filesystem::path> files = {root / "branding" / "loading.png", root / "branding" / "logo.png"};
    UiArt title;
    qz::LoadUiArt(title, root, PicturesAhead::Noting(files), ReadManifest);
    pictures.Decode(files, std::max(2u, std::thread::hardware_concurrency() / 2));
}

void App::DecodePlayArtAhead() {
    const std::filesystem::path root = vesk::FindContentRoot();
    std::vector<std::filesystem::path> files;
    const SpriteLoader note = PicturesAhead::Noting(files);
    PlayArt play;
    LoadSprites(play, root, note);
    LoadIcons(play, root, note);
    pictures.Decode(files, std::max(2u, std::thread::hardware_concurrency() / 2));
    playArtAhead_ = true;
}

void App::LoadMapArt() {
    qz::LoadMapArt(mapArt, vesk::FindContentRoot(), OrNothing(spriteLoader),
                   [](const std::filesystem::path& path) {
                       std::error_code ec;
                       return std::filesystem::is_regular_file(path, ec) || vesk::Packs::Instance().Exists(path);
                   });
}

void App::LoadUiAtlases() {
    renderThread.Wait();
    const std::filesystem::path root = vesk::FindContentRoot();
    std::string error;
    std::string manifest;
    uiAtlasPage = Sprite();
    if (!vesk::ReadFile(root / "ui" / "atlases" / "manifest.json", manifest, vesk::FileKind::Manifest)) {
        error = "cannot read ui/atlases/manifest.json";
    } else if (uiAtlas.Load(manifest, error)) {
        uiAtlasPage = OrNothing(spriteLoader)(root / uiAtlas.pageFile);
    }
    vesk::app::ActiveUiAtlas = uiAtlasPage.Loaded() ? &uiAtlas : nullptr;
    vesk::app::UiAtlasTexture = uiAtlasPage.Loaded() ? uiAtlasPage.Id() : nullptr;
    front.aboutBanner = OrNothing(spriteLoader)(root / "branding" / "about_banner.png");
}

}  // namespace qz
