// The front of the game: the splash art loaded at boot and the loading screen drawn with it.
// Its fade over the first screen and the About window are the About screen's.
#include <imgui.h>

#include <string>

#include "engine/foundation/user_folders.h"
#include "game/app/desktop/app.h"
#include "game/app/game_data.h"

namespace qz {

void App::LoadSplashArt() {
    const std::filesystem::path root = vesk::FindContentRoot();
    const std::filesystem::path branding = root / "branding";
    const SpriteLoader load = renderer.device ? pictures.Loader(renderer.device.get(),
                                                                [this](const std::string& why) { PictureRefused(why); })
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

vesk::app::SplashScreen App::SplashArt() const { return SplashOf(front); }

void App::DrawLoading(float progress, const char* text) {
    // The logo is the splash logo for this drawing only.
    vesk::app::SplashLogoInfo& splashLogo = vesk::app::SplashLogo();
    const vesk::app::SplashLogoInfo before = splashLogo;
    splashLogo = {front.logo.Id(), front.logo.width, front.logo.height};
    SplashArt().Draw(progress, text, displayScale);
    splashLogo = before;
}

}  // namespace qz
