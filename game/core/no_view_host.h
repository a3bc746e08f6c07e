#pragma once
// A game host with no window: no one can be asked, and following or looking are refused
// because there is no view to move. Hosts that run the game without a window start here.
#include <cstdint>
#include <string>

#include "game/core/game_host.h"

namespace qz {

class NoViewHost : public GameHost {
public:
    bool CanAsk() override { return false; }
    bool Follow(std::uint32_t, std::string& error) override { return RefuseView(error); }
    bool Look(float, float, float, std::string& error) override { return RefuseView(error); }

private:
    static bool RefuseView(std::string& error) {
        error = "there's no view";
        return false;
    }
};

}  // namespace qz
