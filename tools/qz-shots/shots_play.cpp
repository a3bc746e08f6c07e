// Shots of the play screen, its level result and the level map.
#include "game/core/bot.h"
#include "tools/qz-shots/shots.h"

namespace qz::shots {
namespace {

// What the title's play button does: start the next level to play, and wait for the frame
// that takes the new game up and shows it (a game decided before that frame shows no result).
void PressPlay(Driver& d) {
    d.app.StartLevel(d.app.NextLevelToPlay());
    d.FramesUntil([&d] { return d.app.Playing() && d.app.lastGameCounter == d.app.session.starts; }, 30);
}

[[maybe_unused]] const bool added = Add({"play", "level 1 with the tutorial hand showing the swap", [](Driver& d) {
                            PressPlay(d);  // a new player's next level is level 1
                            d.Frames(90);  // the glorbits fall in and the hand starts
                        }}) &&
                   Add({"level-map", "the level map after a few levels won, the next level marked",
                        [](Driver& d) {
                            GiveRecords(d.app, 6);
                            d.app.OpenLevelMap(0);  // on the next level to play, as the title's Play button opens it
                        },
                        45}) &&
                   Add({"level-panel", "the next level's panel, opened with the map's Next level button",
                        [](Driver& d) {
                            GiveRecords(d.app, 6);
                            d.app.OpenLevelMap(0);
                            d.Frames(5);
                            d.Click("Next level");
                        },
                        45}) &&
                   Add({"result", "the level result after level 1 is won", [](Driver& d) {
                            PressPlay(d);
                            // The game's own player plays the board through its inputs.
                            auto bot = std::make_shared<BotPlayer>();
                            d.app.session.tickHook = [bot](World& world) { bot->BeforeTick(world); };
                            for (int second = 0; second < 600 && d.app.session.world.outcome == 0; ++second) {
                                d.app.session.Advance(1.0);
                            }
                            d.app.session.tickHook = nullptr;
                            d.FramesUntil([&d] { return d.app.resultShown; }, 60);
                        },
                        60});

}  // namespace
}  // namespace qz::shots
