#pragma once
// camera.follow, camera.look and view.picture: looking at the game the way the player
// sees it. The game supplies what they do through its ViewHost.
#include "engine/commands/registry.h"
#include "game/core/view_host.h"

namespace qz {

// Registers the trigger commands first, then the three view commands in that order. The
// registry and the host must outlive them.
void RegisterViewCommands(vesk::cmd::Registry& registry, ViewHost& host);

// The handlers.
vesk::cmd::Result FollowCommand(ViewHost& host, const vesk::cmd::Args& args);
vesk::cmd::Result LookCommand(ViewHost& host, const vesk::cmd::Args& args);
vesk::cmd::Result PictureCommand(ViewHost& host, const vesk::cmd::Args& args);

}  // namespace qz
