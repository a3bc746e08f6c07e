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
#include "game/app/desktop/art_loader.h"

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

void ArtLoader::LoadUi() {
    qz::LoadUiArt(s_.uiArt, vesk::FindContentRoot(), OrNothing(s_.spriteLoader), ReadManifest);
}

void ArtLoader::LoadPlay() {
    const std::filesystem::path root = vesk::FindContentRoot();
    LoadSprites(s_.art, root, s_.spriteLoader);
    LoadIcons(s_.art, root, s_.spriteLoader);
}

SpriteLoader ArtLoader::Loader() { return pictures_.Loader(s_.renderer.device.get(), refused); }

void ArtLoader::DecodeAhead(const std::filesystem::path& root) {
    // The splash's two pictures first, as the first frame waits for them; then what the
    // title loads, noted by the very loader that takes it. The play view's art waits for
    // the title to be shown (DecodePlayAhead): decoded now, it would only make the game
    // start later.
    std::vector<std::filesystem::path> files = {root / "branding" / "loading.png", root / "branding" / "logo.png"};
    UiArt title;
    qz::LoadUiArt(title, root, PicturesAhead::Noting(files), ReadManifest);
    pictures_.Decode(files, std::max(2u, std::thread::hardware_concurrency() / 2));
}

void ArtLoader::DecodePlayAhead() {
    const std::filesystem::path root = vesk::FindContentRoot();
    std::vector<std::filesystem::path> files;
    const SpriteLoader note = PicturesAhead::Noting(files);
    PlayArt play;
    LoadSprites(play, root, note);
    LoadIcons(play, root, note);
    pictures_.Decode(files, std::max(2u, std::thread::hardware_concurrency() / 2));
    playAhead_ = true;
}

void ArtLoader::LoadMap() {
    qz::LoadMapArt(s_.mapArt, vesk::FindContentRoot(), OrNothing(s_.spriteLoader),
                   [](const std::filesystem::path& path) {
                       std::error_code ec;
                       return std::filesystem::is_regular_file(path, ec) || vesk::Packs::Instance().Exists(path);
                   });
}

void ArtLoader::LoadAtlases() {
    renderThread_.Wait();
    const std::filesystem::path root = vesk::FindContentRoot();
    std::string error;
    std::string manifest;
    uiAtlasPage_ = Sprite();
    if (!vesk::ReadFile(root / "ui" / "atlases" / "manifest.json", manifest, vesk::FileKind::Manifest)) {
        error = "cannot read ui/atlases/manifest.json";
    } else if (uiAtlas_.Load(manifest, error)) {
        uiAtlasPage_ = OrNothing(s_.spriteLoader)(root / uiAtlas_.pageFile);
    }
    vesk::app::ActiveUiAtlas = uiAtlasPage_.Loaded() ? &uiAtlas_ : nullptr;
    vesk::app::UiAtlasTexture = uiAtlasPage_.Loaded() ? uiAtlasPage_.Id() : nullptr;
    s_.front.aboutBanner = OrNothing(s_.spriteLoader)(root / "branding" / "about_banner.png");
}

void ArtLoader::ReleaseAtlas() {
    vesk::app::ActiveUiAtlas = nullptr;
    vesk::app::UiAtlasTexture = nullptr;
    uiAtlasPage_ = Sprite();
}

}  // namespace qz
