#pragma once
// An early controller map wrote the D-pad's directions one place off ("up" on the D-pad's
// down, "down" on its right) and had no "right" at all. Such a map is dropped at start so
// that the default buttons apply again.
#include <string>

namespace qz {

// True when the map is the old one that has to go.
bool IsBrokenPadMap(const std::string& padMap);

}  // namespace qz
