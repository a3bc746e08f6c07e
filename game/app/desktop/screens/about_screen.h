#pragma once
// The About window (the game's banner, version, credits and the details for support) and the
// splash picture's fade over the first screen after loading.
#include <string>

#include "engine/app/splash_screen.h"
#include "game/app/desktop/screens/services.h"

namespace qz {

// The splash as the loading screen and its fade draw it, from the front's pictures, with its
// picture's layer drawn once into the front's still part.
vesk::app::SplashScreen SplashOf(FrontArt& art);

class AboutScreen {
public:
    explicit AboutScreen(Services& services) : s_(services) {}

    // The About window, while its panel is open.
    void Draw();
    // The splash and the logo fading out over whatever the first frames show.
    void DrawSplashFade();
    // Starts the fade over the first screen: `seconds` from the first frame that draws it.
    // That frame's step, the time since the frame before it (start-up's last loading frame,
    // however long start-up took since), is not part of the fade, so that the first screen
    // always begins under the whole picture.
    void StartSplashFade(double seconds) {
        fadeLeft = seconds;
        fadeStarting_ = true;
    }

    double fadeLeft = 0;           // seconds left of the splash fade
    std::string creditsSelection;  // the licence file of the credits row shown

private:
    Services& s_;
    bool fadeStarting_ = false;  // the next fade frame is the first
};

}  // namespace qz
