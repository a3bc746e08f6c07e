#pragma once
// One running copy of the game per user folder: a lock file in the folder, held with flock
// for as long as the process runs (the system lets go of it when the process ends, however
// it ends, so a copy that crashed never leaves the folder locked).
#include <filesystem>
#include <string>

namespace vesk {

enum class FolderLock {
    Taken,           // this process holds the folder
    HeldByAnother,   // another running process holds it
    Unavailable,     // no folder, or the lock file can't be opened or locked, or isn't a plain file
};

inline constexpr const char* kFolderLockName = "running.lock";

// Why a copy of the game on a user folder that another running copy holds saves nothing.
inline constexpr const char* kAnotherCopySaves = "another copy of the game is running with this user folder";

// Takes the folder's lock for this process; a lock already held by this process is kept.
// Only a plain file is locked: a link is not followed, and a pipe or a folder in the lock
// file's place leaves the folder unavailable. When unavailable, `why` (if given) says so in
// a few words: "running.lock can't be opened: permission denied".
FolderLock LockFolder(const std::filesystem::path& folder, std::string* why = nullptr);

// Lets go of the lock this process holds, if any.
void UnlockFolder();

}  // namespace vesk
