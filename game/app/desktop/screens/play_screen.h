#pragma once
// The play screen: the board drawn and played with the mouse, keys and pad, the sounds and
// callouts of the world's events, and the level result over it at a level's end.
#include "game/app/desktop/screens/services.h"
#include "game/screens/level_result_panel.h"
#include "game/screens/play_cues.h"
#include "game/screens/play_input.h"
#include "game/screens/play_view.h"

namespace qz {

class PlayScreen {
public:
    explicit PlayScreen(Services& services) : s_(services) {}

    void Draw();
    // The level result, while it is shown over a level being played.
    void DrawResult();
    // The sounds, callouts and rumble of the world's new events; once a frame.
    void Cues();
    // A new game: the board, the callouts and the input start afresh and the result closes.
    void NewGame(const World& world);

    PlayView view;
    PlayInputState input;
    CueState cues;
    LevelResultState result;

private:
    Services& s_;
};

}  // namespace qz
