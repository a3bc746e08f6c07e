#pragma once
// The About window (the game's banner, version, credits and the details for support) and the
// splash picture's fade over the first screen after loading.
#include <string>

#include "engine/app/splash_screen.h"
#include "game/app/desktop/screens/services.h"

namespace qz {

// The splash as the loading screen and its fade draw it, from the front's pictures.
vesk::app::SplashScreen SplashOf(const FrontArt& art);

class AboutScreen {
public:
    explicit AboutScreen(Services& services) : s_(services) {}

    // The About window, while its panel is open.
    void Draw();
    // The splash and the logo fading out over whatever the first frames show.
    void DrawSplashFade();

    double fadeLeft = 0;           // seconds left of the splash fade
    std::string creditsSelection;  // the licence file of the credits row shown

private:
    Services& s_;
};

}  // namespace qz
