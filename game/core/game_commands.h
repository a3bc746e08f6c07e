#pragma once
// The nine commands through which the player, scripts, macros, triggers and AIs play:
// info.game, game.start, game.restart, game.touch, game.release, game.line, game.rewind,
// game.replay and game.speed. They keep no state: input commands queue input in the world
// for the next tick, the others change the session at once.
#include "engine/commands/registry.h"
#include "game/core/game_host.h"

namespace qz {

// Registers the view commands (and before them the trigger commands), then the nine game
// commands in the order above. The registry and the host must outlive them.
void RegisterGameCommands(vesk::cmd::Registry& registry, GameHost& host);

// info.game's result: the level being played and how it's going, with the board.
vesk::cmd::Result DescribeGame(GameHost& host);

}  // namespace qz
