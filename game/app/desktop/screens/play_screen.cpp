// The play screen: the board drawn and played with the mouse and keys, the sounds and callouts
// of the world's events, and the level result with what its buttons ask for.
#include "game/app/desktop/screens/play_screen.h"

#include <algorithm>

#include "engine/foundation/user_folders.h"
#include "game/screens/audio_cue_sink.h"

namespace qz {

void PlayScreen::NewGame(const World& world) {
    result.resultShown = false;
    view.NewGame(world);
    cues.NewGame();
    input.NewGame();
}

void PlayScreen::Cues() {
    AudioCueSink sink(&s_.audio, s_.operations.rumble);
    const bool counts = FinishedGameReason(s_.scoreBlock, s_.session.world.level).empty();
    PlayCues(cues, view.popups, s_.session.world, {s_.time.clock, false, s_.operations.levelBest(), counts, view.shownScore}, sink);
}

void PlayScreen::Draw() {
    PlayFrame frame;
    frame.session = &s_.session;
    frame.art = &s_.art;
    frame.panel = &s_.uiArt.panel;
    if (s_.spriteLoader && s_.session.world.running) {
        frame.background = Background(s_.art, s_.session.world.level.background, vesk::FindContentRoot(), s_.spriteLoader);
    }
    frame.clock = s_.time.clock;
    frame.frameTime = float(s_.time.smoothed);
    frame.displayScale = s_.displayScale;
    frame.demoRunning = s_.operations.demoRunning();
    frame.input = &input;
    frame.afterLayout = [this](const PlayLayout& layout, bool hovered) {
        PlayInputFrame in;
        in.watching = s_.session.watching;
        in.standBack = GameHoldsInput(s_.session.world, s_.navigator.IsOpen(Panel::kPause));
        in.padRewind = s_.operations.padRewind();
        ReadImGuiInput(in, view.canvasActive);
        in.boardHovered = hovered;
        HandlePlayInput(input, in, layout, s_.operations.runAsPlayer);
        s_.medals.UpdatePlayMedals(s_.session, FinishedGameReason(s_.scoreBlock, s_.session.world.level).empty());
    };
    // Nothing is docked beside the game, so a title bar would only be an empty strip under the
    // menu bar: the board fills the whole work area with the advanced menu on or off.
    frame.pinned = true;
    frame.titleBar = false;
    view.DrawWindow(frame);
}

void PlayScreen::DrawResult() {
    s_.kit.frameTime = float(s_.time.smoothed);
    s_.kit.scale = s_.displayScale;
    const World& world = s_.session.world;
    const ResultFacts facts =
        ResultFactsOf(world, s_.session.watching, !s_.session.lastReplay.IsNull(), s_.operations.levelBest(), result.resultCounts,
                      result.resultWhyNot, static_cast<std::int32_t>(s_.levels.size()));
    ResultActions actions;
    actions.startLevel = s_.operations.startLevel;
    actions.runLine = s_.operations.runAsPlayer;
    actions.setSpeed = [this](int speed) { s_.session.speed = static_cast<std::uint8_t>(speed); };
    actions.openLevelMap = s_.operations.openLevelMap;
    LevelResultFrame(result, s_.kit, world, facts, s_.art.starSprite, actions);
}

}  // namespace qz
