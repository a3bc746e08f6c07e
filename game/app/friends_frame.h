#pragma once
// The friends service's part of the game's frame, so the application calls one function.
#include "engine/foundation/settings.h"
#include "game/app/friends_service.h"

namespace qz {

// Writes the game clock into the view; while the service has a client, runs its finished
// completions, syncs the view, marks "hadFriend" once the player has a friend and follows
// a newer board reset. True when a setting changed, so the caller saves the settings.
bool FriendsFrame(FriendsService& friends, vesk::Settings& settings, double now);

}  // namespace qz
