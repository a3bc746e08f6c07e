#pragma once
// The screens' art joined to the application (app_art.cpp, app_front.cpp): the splash art at
// boot, the title and achievement art on the first screen that needs it, the level map's art
// on its first showing, the interface atlas (the menu icons) with the About banner at the end
// of loading, and the play view's sprites and icons when a screen first draws them; their
// pictures are decoded ahead on worker threads, the play view's once the title shows. The pictures themselves are
// the screens' (Services); this keeps the decoding ahead and the atlas's page.
#include <filesystem>

#include "engine/app/render_thread.h"
#include "engine/app/splash_screen.h"
#include "engine/app/ui_atlas.h"
#include "game/app/desktop/screens/services.h"
#include "game/screens/pictures_ahead.h"

namespace qz {

class ArtLoader {
public:
    ArtLoader(Services& services, vesk::RenderThread& renderThread) : s_(services), renderThread_(renderThread) {}

    // Starts decoding the splash and the title's art on worker threads, right after the
    // packs are mounted.
    void DecodeAhead(const std::filesystem::path& root);
    // Starts decoding the play view's sprites and icons on worker threads, once the title is
    // shown.
    void DecodePlayAhead();
    bool PlayDecodedAhead() const { return playAhead_; }
    // The loader of pictures for the screens, taking those decoded ahead; a picture that is
    // there and is refused is handed to `refused`.
    SpriteLoader Loader();
    PictureRefused refused;
    // The splash art (at boot), the logo; and the splash screen drawn with them.
    void LoadSplash();
    vesk::app::SplashScreen Splash() const;
    // The screens' art; the play view's sprites and icons; the level map's art.
    void LoadUi();
    void LoadPlay();
    void LoadMap();
    // The interface atlas with its page, and the About banner.
    void LoadAtlases();
    // The atlas's page goes back to the device before it shuts down.
    void ReleaseAtlas();

private:
    Services& s_;
    vesk::RenderThread& renderThread_;
    PicturesAhead pictures_;
    vesk::app::UiAtlas uiAtlas_;
    Sprite uiAtlasPage_;
    bool playAhead_ = false;
};

}  // namespace qz
