#pragma once
// The game's identity as the engine reads it, and its own persistent values.
//
// qz::RegisterGame installs the identity hook. It runs from a static initialiser in
// product_info.cpp; since a static library's object file is only linked when something
// refers to it, programs call qz::RegisterGame themselves as well (it may run any number
// of times), which also pulls the static initialiser in.
#include <vector>

#include "engine/commands/api_records.h"
#include "engine/foundation/product_info.h"

namespace qz {

// The game's constant identity record.
const vesk::ProductInfo& GetProductInfo();

// The game's own persistent values, as setting items the settings store adds to its
// registry (kept in "settings.ini" with every other setting).
std::vector<vesk::api::Item> GameValues();

// Hands the engine the game's identity hook and its names of the AI access levels.
void RegisterGame();

}  // namespace qz
