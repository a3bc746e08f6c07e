#pragma once
// The screens' art joined to the application (app_art.cpp, app_front.cpp): the splash art at
// boot, the title's art on the first screen, the level map's art on its first showing, the
// interface atlas (the menu icons) at the end of loading, and the play view's sprites and
// icons, the achievements' art and the About banner after the title; their pictures are
// decoded ahead on worker threads, those the title doesn't draw once it has shown. The
// pictures themselves are the screens' (Services); this keeps the decoding ahead and the
// atlas's page.
#include <atomic>
#include <filesystem>
#include <vector>

#include "engine/app/render_thread.h"
#include "engine/app/splash_screen.h"
#include "engine/app/ui_atlas.h"
#include "game/app/desktop/screens/services.h"
#include "game/screens/pictures_ahead.h"

namespace qz {

class ArtLoader {
public:
    ArtLoader(Services& services, vesk::RenderThread& renderThread) : s_(services), renderThread_(renderThread) {}

    // Starts decoding the splash, the title's art and the interface atlas's page on worker
    // threads, right after the packs are mounted.
    void DecodeAhead(const std::filesystem::path& root);
    // Told by the render worker once the title has been shown.
    void TitleShown() { titleShown_ = true; }
    bool TitleWasShown() const { return titleShown_; }
    // Once the title has been shown (and then only once), starts decoding on worker threads
    // what no screen before it draws: the play view's sprites and icons, the achievements'
    // art and the About banner. Decoded earlier, they would only make the title come later.
    void DecodeAfterTitle();
    // The loader of pictures for the screens, taking those decoded ahead; a picture that is
    // there and is refused is handed to `refused`.
    SpriteLoader Loader();
    PictureRefused refused;
    // The splash art (at boot), the logo; and the splash screen drawn with them.
    void LoadSplash();
    vesk::app::SplashScreen Splash() const;
    // The title's art; the play view's sprites and icons; the level map's art.
    void LoadUi();
    void LoadPlay();
    void LoadMap();
    // The achievements' art and the About banner, once: at once when `needed` (a screen
    // draws them this frame), else only when their pictures have been decoded after the
    // title, so that no frame waits for them.
    void LoadLater(bool needed);
    // The interface atlas with its page.
    void LoadAtlases();
    // The atlas's page goes back to the device before it shuts down.
    void ReleaseAtlas();
    // Ends the decoding ahead, leaving what hasn't begun: the workers read the packs, which
    // are unmounted next.
    void FinishDecoding() { pictures_.Finish(); }

private:
    Services& s_;
    vesk::RenderThread& renderThread_;
    PicturesAhead pictures_;
    vesk::app::UiAtlas uiAtlas_;
    Sprite uiAtlasPage_;
    std::atomic<bool> titleShown_ = false;
    bool afterTitle_ = false;
    std::vector<std::filesystem::path> later_;  // the pictures LoadLater takes
};

}  // namespace qz
