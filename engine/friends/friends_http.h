#pragma once
// The transport the game uses online: the engine's web client, https only.
#include "engine/friends/reply.h"

namespace vesk::app {

// Each request is capped at 64 MiB of reply and 10 seconds of waiting. allowLocalHttp
// lets plain http reach this computer alone (tests and a local stand-in of the service).
friends::Transport FriendsHttp(bool allowLocalHttp = false);

}  // namespace vesk::app
