#pragma once
// The key the game signs its reports to the player service with. It is made at run time
// from a secret seed of the release build and written straight into the caller's buffer,
// which the caller wipes after use.
#include <cstdint>

namespace qz {

// Whether this build was given a seed (a build without one sends its reports unsigned).
bool HasFriendsSigningKey();

// Writes the 32-byte key; false when the build has no seed.
bool FriendsSigningKey(std::uint8_t* key32);

}  // namespace qz
