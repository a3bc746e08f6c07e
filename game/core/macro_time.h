#pragma once
// The time in a recorded macro. The player's moves are queued for the world's next tick, so a
// macro that gave them again all at once would play a different game: while a macro is
// recorded, the ticks the level ran between two recorded lines are written down between them
// as "game.advance ticks=N", and game.advance runs that many ticks at once when the macro
// plays. A macro of a played level so replays it to the same world.
#include "engine/commands/registry.h"
#include "game/core/game_host.h"

namespace qz {

// Registers game.advance and gives the registry the recorder's clock. The registry and the
// host must outlive them.
void RegisterMacroTime(vesk::cmd::Registry& registry, GameHost& host);

}  // namespace qz
