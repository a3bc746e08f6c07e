// What the player is told about the saving of their files.
#include "game/app/desktop/save_reports.h"

#include <string>

#include "engine/foundation/user_folders.h"
#include "engine/foundation/user_saves.h"

namespace qz {

void TellSavingAtStart(Notices& notices) {
    const std::string refused = vesk::SavesRefused();
    // A refusal is told alone: the return skips the folder check, whose message promises new tries
    // at saving.
    if (!refused.empty()) {
        notices.AddMessage("This copy of the game saves nothing: " + refused + ".");
        return;
    }
    const std::string problem = vesk::UserFolderProblem();
    if (problem.empty()) return;
    notices.AddMessage("Your progress can't be saved: " + problem +
                       ". The game plays on and tries again at every autosave and when it ends.");
    // Reached only after the folder message was added, so a refusal or a working folder never
    // notes it as told.
    vesk::NoteSavesToldAtStart();
}

void TellFailedSaves(Notices& notices) {
    std::string text;
    // The failures taken in one frame are joined into a single notice, because each Notice
    // replaces the one before and only the last file would be seen.
    for (const vesk::SaveFailure& failure : vesk::TakeSaveNews()) {
        if (!text.empty()) text += " ";
        text += "Couldn't save " + failure.name + ": " + failure.reason + ".";
    }
    if (!text.empty()) notices.Notice(text + " It's tried again at the next autosave.");
}

}  // namespace qz
