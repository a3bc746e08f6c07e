#include "engine/app/error_box.h"

#include <SDL.h>

#include <cstdio>

#include "engine/app/main_window.h"

namespace vesk::app {
namespace {
ErrorBoxFunction& Replacement() {
    static ErrorBoxFunction box;
    return box;
}
}  // namespace

void ShowErrorBox(const std::string& title, const std::string& text) {
    if (Replacement()) {
        Replacement()(title, text);
        return;
    }
    // The box needs a display; where there is none (or the box can't be shown) the words still
    // reach whoever started the game.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), MainWindow);
}

void SetErrorBox(ErrorBoxFunction box) { Replacement() = std::move(box); }

}  // namespace vesk::app
