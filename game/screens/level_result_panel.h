#pragma once
// The level result panel drawn with the screen kit, and what its buttons do.
#include <functional>
#include <optional>
#include <string>

#include "game/screens/level_result.h"
#include "game/screens/screen_kit.h"

namespace qz {

// What the panel's buttons ask of the application.
struct ResultActions {
    std::function<void(std::int32_t number)> startLevel;     // a level afresh, as a new game
    std::function<void(const std::string& line)> runLine;    // through the script tools' runner
    std::function<void(int speed)> setSpeed;                 // the session's speed
    std::function<void(std::int32_t number)> openLevelMap;   // the map at that level
};

// The panel's state, kept by the application.
struct LevelResultState {
    bool resultShown = false;  // set at a level's end
    bool resultCounts = true;  // the finished game counts for the best score
    std::string resultWhyNot;  // why it does not, when it does not
    bool appearing = true;     // the next frame is the panel's first: its first button takes the focus

    // Opens the panel at a level's end.
    void Open(bool counts, std::string whyNot) {
        resultShown = true;
        resultCounts = counts;
        resultWhyNot = std::move(whyNot);
        appearing = true;
    }
};

// Draws the panel (centred on the main viewport) and returns the button pressed this frame.
std::optional<ResultButton> DrawLevelResult(UiKit& kit, const ResultFacts& facts, const Sprite& star, bool appearing);

// Does what a pressed button asks and closes the panel.
void ApplyResultButton(ResultButton button, const ResultFacts& facts, LevelResultState& state,
                       const ResultActions& actions);

}  // namespace qz

namespace qz {

// The panel's work for one frame: nothing unless it is shown and a level is being played;
// closed when the level is no longer decided (another game has started); otherwise drawn,
// and a pressed button done.
void LevelResultFrame(LevelResultState& state, UiKit& kit, const World& world, const ResultFacts& facts,
                      const Sprite& star, const ResultActions& actions);

}  // namespace qz
