#pragma once
// Telling the player about the saving of their files: at start-up when this copy saves
// nothing or the user folder can't take files, and during play each save that failed, once
// until that file saves again (the failed saves are tried again at each autosave and at quit).
#include "game/app/desktop/notices.h"

namespace qz {

// Start-up: the message when this copy saves nothing or the user folder can't take files.
void TellSavingAtStart(Notices& notices);
// Every frame: a notice of each save that failed since the last frame.
void TellFailedSaves(Notices& notices);

}  // namespace qz
