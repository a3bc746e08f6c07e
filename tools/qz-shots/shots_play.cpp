// Shots of the play screen, its level result and the level map.
#include <memory>
#include <string>

#include "game/core/bot.h"
#include "tools/qz-shots/shots.h"

namespace qz::shots {
namespace {

// Waits until the glorbits have fallen in and the level takes input.
void WaitUntilSettled(Driver& d) {
    d.FramesUntil([&d] { return PiecesAtRest(d.app.session.world) && d.app.session.world.tutorialWait == 0; }, 240);
}

// The first seed at which the game's own player wins the level with nothing left moving
// when the result comes up. A level is decided the moment its target is reached and stops a
// little later, so a board still falling then stays so behind the result; the seed makes
// the picture the same every time.
std::uint64_t SettledWinSeed(const Level& level) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const BotPlay play = PlayLevel(level, seed);
        if (play.outcome == 1 && PiecesAtRest(play.world)) return seed;
    }
    return 1;
}

[[maybe_unused]] const bool added =
    Add({"play", "level 1 over its meadow: a tap on a glorbit that waits for the swap is answered with its word",
         [](Driver& d) {
             PlayNextLevel(d);  // a new player's next level is level 1
             WaitUntilSettled(d);
             d.Frames(20);  // the tutorial hand starts its swap
             // The player taps the glorbit at the bottom left, which waits for the swap.
             const PlayLayout& l = d.app.play.view.layout;
             d.ClickAt(int(l.CellCentreX(0)), int(l.CellCentreY(8)));
         },
         6}) &&
    Add({"play-bombs", "a level over the volcano with bombs and rocks on the board",
         [](Driver& d) {
             GiveRecords(d.app, 95);  // a player who has come that far: level 96 is next
             PlayNextLevel(d);
             WaitUntilSettled(d);
             // The medals those records earn were announced long ago, on the way there.
             d.app.medals.toasts.clear();
         }}) &&
    Add({"level-map", "the level map after a few levels won, the next level marked",
         [](Driver& d) {
             GiveRecords(d.app, 6);
             d.Click("Play");  // the map opens on the next level to play
         },
         45}) &&
    Add({"level-map-far", "the level map dragged up until levels 63 to 65 reach the top, the total of stars clear of them",
         [](Driver& d) {
             GiveRecords(d.app, 6);
             d.app.OpenLevelMap(0);
             d.Frames(2);
             // The medals those records earn are announced in the first frames; a notice
             // still sliding when the picture is taken would cover the badges.
             d.app.medals.toasts.clear();
             d.app.toastStart = -1;
             // Where a drag upwards leaves the map: level 64's badge just below the view's top.
             d.app.levelMapScreen.state.scroll = float(d.app.levels[63].map[1]) - 40;
         },
         45}) &&
    Add({"level-panel", "the next level's panel, opened with the map's Next level button",
         [](Driver& d) {
             GiveRecords(d.app, 6);
             d.Click("Play");
             d.Click("Next level");
             d.FramesUntil([&d] { return d.app.levelMapScreen.state.panelLevel != 0; }, 60);
         },
         45}) &&
    Add({"result", "the level result after level 1 is won", [](Driver& d) {
             // Started from the title and the map, then again with the seed found, as a
             // player may type it, held still until the frame takes it up.
             const std::int32_t number = d.app.NextLevelToPlay();  // level 1
             const std::uint64_t seed = SettledWinSeed(d.app.levels[std::size_t(number - 1)]);
             PlayNextLevel(d);
             d.Run("game.start level=" + std::to_string(number) + " seed=" + std::to_string(seed));
             d.Run("game.speed speed=pause");
             d.FramesUntil([&d] { return d.app.lastGameCounter == d.app.session.starts; }, 30);
             // The game's own player plays it through its inputs, tick by tick from
             // the start, so the game goes as it went when the seed was chosen.
             auto bot = std::make_shared<BotPlayer>();
             d.app.session.tickHook = [bot](World& world) { bot->BeforeTick(world); };
             d.app.session.Step(std::uint32_t(kBotMaxTicks));
             d.app.session.tickHook = nullptr;
             d.app.session.speed = 1;
             // Winning level 1 earns medals; their notices, one after another, have
             // gone before the picture, so that only the result is over the board.
             d.FramesUntil([&d] { return d.app.resultShown && d.app.medals.toasts.empty(); }, 1200);
         },
         60});

}  // namespace
}  // namespace qz::shots
