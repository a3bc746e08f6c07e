#pragma once
// The game host the command fuzz targets run commands against: a real session on a small
// level with a bomb, a rock and a missing cell, and the board's picture as the game draws it.
#include <cstdint>
#include <string>

#include "game/app/board_picture.h"
#include "game/core/tests/test_host.h"

namespace qz::fuzz {

class PictureHost : public qz::testing::TestHost {
public:
    bool Picture(std::uint32_t width, std::string& png, std::string& error) override {
        return qz::BoardPicture(session.world, int(width), png, error);
    }
};

inline qz::Level SmallLevel() {
    qz::Level level;
    level.number = 1;
    level.score = 1000;
    level.moves = 5;
    level.rudarera = {0, 3, 0, 0, 0, 0};
    for (auto& row : level.cells)
        for (qz::LevelCell& cell : row) cell.exists = true;
    level.cells[0][0].exists = false;
    level.cells[8][3].piece = qz::kBomb;
    level.cells[4][4].rock = true;
    return level;
}

// A host with the small level, its session started afresh.
inline void StartAfresh(PictureHost& host) {
    if (host.levels.empty()) host.levels = {SmallLevel()};
    host.session = qz::Session();
    host.session.Start(host.levels[0], 1);
}

}  // namespace qz::fuzz
