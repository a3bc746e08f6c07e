// The screens' art joined to the application: the title's art on the first screen, the level
// map's art on its first showing, the interface atlas (the menu icons) at the end of loading,
// and the play view's sprites and icons, the achievements' art and the About banner after the
// title has shown; their pictures are decoded ahead on worker threads.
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

// Decoding ahead takes half the processor's threads (two at least); the main thread and the
// render worker keep the rest.
unsigned DecodeThreads() { return std::max(2u, std::thread::hardware_concurrency() / 2); }

// The interface atlas's manifest, read by both the decoding ahead and the atlas itself.
std::filesystem::path AtlasManifest(const std::filesystem::path& root) { return root / "ui" / "atlases" / "manifest.json"; }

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
    // title loads, noted by the very loader that takes it, and the atlas's page that loading
    // ends with.
    std::vector<std::filesystem::path> files = {root / "branding" / "loading.png", root / "branding" / "logo.png"};
    UiArt title;
    qz::LoadUiArt(title, root, PicturesAhead::Noting(files), ReadManifest);
    std::string manifest, error;
    vesk::app::UiAtlas atlas;
    if (ReadManifest(AtlasManifest(root), manifest) && atlas.Load(manifest, error)) {
        files.push_back(root / atlas.pageFile);
    }
    pictures_.Decode(files, DecodeThreads());
}

void ArtLoader::DecodeAfterTitle() {
    if (!titleShown_ || afterTitle_) return;
    afterTitle_ = true;
    const std::filesystem::path root = vesk::FindContentRoot();
    std::vector<std::filesystem::path> files;
    const SpriteLoader note = PicturesAhead::Noting(files);
    UiArt medals;
    LoadMedalArt(medals, root, note, ReadManifest);
    files.push_back(root / "branding" / "about_banner.png");
    later_ = files;
    PlayArt play;
    LoadSprites(play, root, note);
    LoadIcons(play, root, note);
    pictures_.Decode(files, DecodeThreads());
}

void ArtLoader::LoadLater(bool needed) {
    if (s_.uiArt.medalsLoaded) return;
    if (!needed && (!afterTitle_ || !pictures_.Ready(later_))) return;
    // Without a device no picture loads, and the badge sheet's layout is still read.
    const std::filesystem::path root = vesk::FindContentRoot();
    const SpriteLoader load = OrNothing(s_.spriteLoader);
    LoadMedalArt(s_.uiArt, root, load, ReadManifest);
    s_.front.aboutBanner = load(root / "branding" / "about_banner.png");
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
    if (!ReadManifest(AtlasManifest(root), manifest)) {
        error = "cannot read ui/atlases/manifest.json";
    } else if (uiAtlas_.Load(manifest, error)) {
        uiAtlasPage_ = OrNothing(s_.spriteLoader)(root / uiAtlas_.pageFile);
    }
    vesk::app::ActiveUiAtlas = uiAtlasPage_.Loaded() ? &uiAtlas_ : nullptr;
    vesk::app::UiAtlasTexture = uiAtlasPage_.Loaded() ? uiAtlasPage_.Id() : nullptr;
}

void ArtLoader::ReleaseAtlas() {
    vesk::app::ActiveUiAtlas = nullptr;
    vesk::app::UiAtlasTexture = nullptr;
    uiAtlasPage_ = Sprite();
}

}  // namespace qz
