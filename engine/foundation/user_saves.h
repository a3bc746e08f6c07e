#pragma once
// What became of the saves of the player's documents. A process that must not save (another
// copy of the game has the user folder) refuses every save; a save that fails is kept so that
// it can be tried again, and its reason is handed to the game once, until that document saves
// again, so that the player hears of each failure without being told it every 30 seconds.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/user_documents.h"

namespace vesk {

// From now on every save of a user document gives false and writes nothing, for the reason
// given; an empty reason lets saving go ahead again.
void RefuseSaves(std::string reason);
// Why saves are refused; empty while they are not.
std::string SavesRefused();

// One save's outcome, as WriteUserFile reports it: an empty error is a success, which forgets
// the document's earlier failure; a failure keeps the bytes for RetryFailedSaves.
void NoteSave(UserDataKind kind, std::string_view name, std::string_view bytes, unsigned permissions,
              const std::string& error);

// The document is gone on purpose (the player started afresh, the level ended): a failed
// save of it is forgotten, so that no retry brings it back.
void ForgetFailedSave(UserDataKind kind, std::string_view name);

// From now on each save first takes the user folder's lock (LockFolder) until it holds it:
// set by a copy that couldn't take it at start because the folder took no files. A save
// while another copy holds it refuses every save from then on (kAnotherCopySaves); one while
// the lock can't be taken fails for that reason and is tried again as any failed save is.
void SavesNeedFolderLock(bool needed);
// For a save about to be written, as above: empty when it may go ahead, else why not.
std::string TakeFolderLockForSave();

// A damaged document that couldn't be set aside stays where it is: from now on no save
// writes over it and none deletes it (each gives false), so that it isn't lost.
void KeepUnsaved(const std::filesystem::path& path);
bool IsKeptUnsaved(const std::filesystem::path& path);

// The player has just been told that nothing can be saved (the user folder is unusable):
// failures bring no news until a save succeeds again.
void NoteSavesToldAtStart();

struct SaveFailure {
    std::string name;    // the document's file name, "settings.ini"
    std::string reason;  // short and lower-case, "the disk is full"
};

// The failures the player has not been told of, oldest first; each is handed out once.
std::vector<SaveFailure> TakeSaveNews();

// Saves again every document whose last save failed, with the bytes of that save. True when
// no document is left failing.
bool RetryFailedSaves();

// Forgets every failure, the news, the refusal and the documents kept unsaved; for tests
// that start afresh.
void ResetSaveReports();

}  // namespace vesk
