#include "game/app/desktop/navigator.h"

namespace qz {

void Navigator::Show(ScreenId target) {
    if (On(target)) return;
    const std::size_t left = screen_;
    if (left < hooks.size() && hooks[left].leave) hooks[left].leave();
    // The windows over a screen belong to it: the pause menu to play, the others to whichever
    // screen they were opened over.
    CloseAll();
    if (others.leaveAny) others.leaveAny();
    screen_ = std::uint8_t(target);
    if (hooks[std::size_t(target)].enter) hooks[std::size_t(target)].enter();
}

void Navigator::CloseAll() {
    panels_ = {};
    if (others.closeUpdates) others.closeUpdates();
}

void Navigator::ToggleOptions() {
    const bool updatesOpen = others.updatesOpen && others.updatesOpen();
    const bool anyOpen = IsOpen(Panel::kOptions) || IsOpen(Panel::kJoypad) || updatesOpen;
    panels_[std::size_t(Panel::kOptions)] = !anyOpen;
    Close(Panel::kJoypad);
    if (others.closeUpdates) others.closeUpdates();
}

bool Navigator::AnythingOpen() const {
    for (const bool open : panels_) {
        if (open) return true;
    }
    if (others.resultShown && others.resultShown()) return true;
    if (others.updatesOpen && others.updatesOpen()) return true;
    return others.modalOpen && others.modalOpen();
}

}  // namespace qz
