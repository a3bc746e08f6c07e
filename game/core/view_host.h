#pragma once
// What the view commands need of the game: a view to move and a picture of it. The same
// object answers the trigger commands, so the game hands one host to all of them.
#include <cstdint>
#include <string>

#include "engine/commands/triggers.h"

namespace qz {

class ViewHost : public vesk::TriggerHost {
public:
    // Points the view at the thing with this id; false with the reason in error.
    virtual bool Follow(std::uint32_t id, std::string& error) = 0;
    // Centres the view on x, y (the game's pixels) at a zoom in screen pixels per game
    // pixel (0 keeps the zoom); false with the reason in error.
    virtual bool Look(float x, float y, float zoom, std::string& error) = 0;
    // Writes a PNG of what the player sees, at most width pixels across, into png; false
    // with the reason in error.
    virtual bool Picture(std::uint32_t width, std::string& png, std::string& error) = 0;
};

}  // namespace qz
