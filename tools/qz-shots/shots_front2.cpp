// Shots of the game's front as a new player meets it: the title, the level map its Play
// button opens, Options and the Start afresh question, the pause menu, the Controls and
// Message popups, the achievements screen and a medal's notice, and, with the advanced menu
// on, the menu bar with a menu open and the performance overlay.
#include <SDL.h>

#include <filesystem>
#include <memory>

#include "engine/foundation/user_folders.h"
#include "game/core/bot.h"
#include "tools/qz-shots/shots.h"

namespace qz::shots {
namespace {

[[maybe_unused]] const bool added =
    Add({"title", "the title screen a new player starts on", [](Driver& d) { d.Frames(2); }}) &&
    Add({"map", "the level map opened with the title's Play button, level 1 marked",
         [](Driver& d) {
             d.Frames(2);
             d.Click("Play");
         },
         45}) &&
    Add({"options", "the Options window opened with the title's Options button",
         [](Driver& d) {
             d.Frames(2);
             d.Click("Options");
         }}) &&
    Add({"options-large", "the Options window at the interface scale 1.35 (View > Appearance > UI scale)",
         [](Driver& d) {
             ChooseUiScale(d, "1.35");
             d.Click("Options");
         }}) &&
    Add({"start-afresh", "the Start afresh? question over Options",
         [](Driver& d) {
             d.Frames(2);
             d.Click("Options");
             d.Click("Start afresh...", "Options");
         }}) &&
    Add({"pause", "the pause menu over level 1, opened with Escape",
         [](Driver& d) {
             PlayNextLevel(d);
             d.Key(SDLK_ESCAPE);
         }}) &&
    Add({"controls", "the Controls table over level 1, opened with F1",
         [](Driver& d) {
             PlayNextLevel(d);
             d.Key(SDLK_F1);
         }}) &&
    Add({"message", "the Message popup: a recent script that has since been deleted is opened",
         [](Driver& d) {
             d.Frames(2);
             // What the Scripts menu's recent item does with a file that is gone.
             d.app.scriptTools.OpenScript(vesk::UserFolder() / "Scripts" / "tidy the board.lua");
         }}) &&
    Add({"medals", "the achievements screen with a few medals earned and others on their way",
         [](Driver& d) {
             GiveRecords(d.app, 4);
             vesk::Records& records = d.app.settings.records;
             records.earnedMedals = {"first_line", "level_1", "long_line", "combo_5"};
             records.stats["rudarera"] = 640;
             records.stats["rocks"] = 9;
             d.Frames(2);
             d.Click("Achievements");
         }}) &&
    Add({"medal-toast", "a medal's notice sliding in as level 1's first line is played",
         [](Driver& d) {
             PlayNextLevel(d);
             // The game's own player plays the board through its inputs until a medal is earned.
             auto bot = std::make_shared<BotPlayer>();
             d.app.session.tickHook = [bot](World& world) { bot->BeforeTick(world); };
             d.FramesUntil([&d] { return !d.app.medals.toasts.empty(); }, 1200);
             d.app.session.tickHook = nullptr;
             // Once it has slid all the way in and the shine has passed over the badge.
             d.FramesUntil([&d] { return d.app.toastStart >= 0 && d.app.time.clock - d.app.toastStart > 1.5; }, 240);
         },
         0}) &&
    Add({"medal-shine", "a medal's notice over the title with the shine half way over its round badge",
         [](Driver& d) {
             d.Frames(2);
             d.app.medals.UnlockMedal("combo_5");
             // The shine passes between 0.3 and 1.3 seconds after the notice appears.
             d.FramesUntil([&d] { return d.app.toastStart >= 0 && d.app.time.clock - d.app.toastStart >= 0.7; }, 600);
         },
         0}) &&
    Add({"menu-bar", "the advanced menu's bar over level 1 with its Game menu open",
         [](Driver& d) {
             TurnOnAdvancedMenu(d);
             PlayNextLevel(d);
             d.Click("Game");
         },
         10}) &&
    Add({"stats", "the performance overlay over level 1, turned on from the View menu",
         [](Driver& d) {
             // View > "Performance overlay" with the advanced menu on, which is put away again.
             TurnOnAdvancedMenu(d);
             ChooseFromMenu(d, {"View", "Performance overlay"});
             TurnOffAdvancedMenu(d);
             PlayNextLevel(d);
         },
         60});

}  // namespace
}  // namespace qz::shots
