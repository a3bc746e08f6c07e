#pragma once
// The game's friends side: the player service started at the end of start-up and kept in
// step every frame, the best-score report after each counted level, and the pictures the
// friends screen draws players with. The screen itself is screens/friends_screen.h.
#include "game/app/desktop/screens/services.h"
#include "game/screens/player_pictures.h"

namespace qz {

class FriendsLink {
public:
    explicit FriendsLink(Services& services) : services_(services) {}

    void Start();
    void Step();
    // The level just finished, to the service's boards when it beats what was sent.
    void ReportFinishedLevel();
    PictureSource Pictures() const;

private:
    Services& services_;
};

}  // namespace qz
