// The front of the game: the splash art loaded at boot and the loading screen drawn with it.
// Its fade over the first screen and the About window are the About screen's.
#include <imgui.h>

#include <string>

#include "engine/foundation/user_folders.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/art_loader.h"
#include "game/app/desktop/screens/about_screen.h"
#include "game/app/game_data.h"

namespace qz {

void ArtLoader::LoadSplash() {
    const std::filesystem::path root = vesk::FindContentRoot();
    const std::filesystem::path branding = root / "branding";
    FrontArt& front = s_.front;
    const SpriteLoader load = s_.renderer.device ? Loader()
                                                 : SpriteLoader([](const std::filesystem::path&) { return Sprite(); });
    front.splashPicture = load(branding / "loading.png");
    if (!front.splashPicture.Loaded()) front.splashPicture = load(FrontFolder(root) / "title.png");
    front.splashFramed = !front.splashPicture.Loaded();
    front.splashFooterTop = 1;
    if (front.splashFramed) {
        front.splashPicture = load(branding / "splash.png");
        front.splashFooterTop = vesk::app::ReadSplashFooterTop(branding);
    }
    front.logo = load(branding / "logo.png");
}

vesk::app::SplashScreen ArtLoader::Splash() const { return SplashOf(s_.front); }

void App::DrawLoading(float progress, const char* text) {
    // The logo is the splash logo for this drawing only.
    vesk::app::SplashLogoInfo& splashLogo = vesk::app::SplashLogo();
    const vesk::app::SplashLogoInfo before = splashLogo;
    splashLogo = {front.logo.Id(), front.logo.width, front.logo.height};
    SplashArt().Draw(progress, text, displayScale);
    splashLogo = before;
}

}  // namespace qz
