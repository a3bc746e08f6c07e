#pragma once
// The one function a game's program entry calls: runs a switch's handler, hands a
// document to a copy that is already running, or runs the window and the game.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/game.h"
#include "engine/app/run_options.h"
#include "engine/foundation/folder_lock.h"

namespace vesk::app {

// The tag of a hand-over message that carries a document path.
inline constexpr uint32_t kOpenDocumentTag = 0xCC9E;

// Why a copy of the game started on a user folder that another running copy holds saves nothing.
using vesk::kAnotherCopySaves;

// Why this copy must save nothing, given what became of the user folder's lock and its
// reason (LockFolder's `why`); empty when it may save. A copy that can't be sure it is alone
// saves nothing, as a second copy doesn't; a user folder that can't take files at all is
// reported as such instead, since nothing can be saved there by any copy (and each save
// then takes the lock first: SavesNeedFolderLock).
std::string LockRefusal(FolderLock lock, const std::string& why, bool folderTakesFiles);

// `arguments` excludes the program's own path. Returns the process exit code.
int RunGame(const std::vector<std::filesystem::path>& arguments, const RunOptions& options, Game& game);

// The index of the switch handler an argument list asks for and the arguments after it;
// -1 when no argument names a switch. Switches compare case-sensitively, with any run of
// '/' and '\' counting as one separator.
struct SwitchMatch {
    int handler = -1;
    std::vector<std::filesystem::path> rest;
};
SwitchMatch MatchSwitch(const std::vector<std::filesystem::path>& arguments,
                        const std::vector<CommandLineHandler>& handlers);

// The last argument whose extension, lower-cased, equals `extension`; empty when none
// or when `extension` is empty.
std::filesystem::path FindDocument(const std::vector<std::filesystem::path>& arguments,
                                   const std::string& extension);

// Sends the document to a running copy found by its window class; true when one took it.
bool ForwardToRunningInstance(const std::string& windowClass, const std::filesystem::path& document);

}  // namespace vesk::app
