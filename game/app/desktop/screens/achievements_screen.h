#pragma once
// The achievements screen with every medal by group and its progress, the badge drawing the
// medals share, and the notice that slides in over every screen when a medal is earned.
#include <imgui.h>

#include <cstdint>
#include <map>
#include <string>

#include "game/app/desktop/screens/services.h"

namespace qz {

class AchievementsScreen {
public:
    explicit AchievementsScreen(Services& services) : s_(services) {}

    void Draw();
    // The earliest earned medal waiting, sliding in at the top of the window.
    void DrawToasts();
    void DrawBadge(ImDrawList* list, const std::string& id, ImVec2 centre, float half, bool earned, bool secret,
                   float shine);

    std::uint8_t backTo = 0;                // the screen Back goes to
    double toastStart = -1;                 // the application clock when the shown toast came; -1 for none
    std::map<std::string, float> medalHover;  // each badge's hover amount, 0 to 1

private:
    Services& s_;
};

}  // namespace qz
