#pragma once
// How the command palette finds commands from the words typed into it.
#include <string_view>
#include <vector>

#include "engine/commands/registry.h"

namespace vesk::app {

// The commands, in the registry's order, whose id, title and description hold every typed
// word (compared in lower case). A word holding "=" is a setting of a line being typed and
// doesn't narrow the list, so the line's command stays listed while it is typed.
std::vector<const cmd::Command*> PaletteMatches(const cmd::Registry& registry, std::string_view filter);

}  // namespace vesk::app
