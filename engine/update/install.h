#pragma once
// Installing a downloaded executable: the running executable is moved aside to an ".old"
// name in its folder, the verified ".new" file is moved into its place, and the next start
// runs the new version. Old executables are deleted once nothing runs them. When the
// folder needs an administrator, the same swap is made by an elevated copy of the program
// in its "--install-update" process mode.
//
// Each operation has a form that takes the executable's path (used by the tests and the
// developer tool); the short forms use the running executable.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/update/manifest.h"

namespace vesk::updater {

enum InstallResult : int { kInstalled = 0, kNoRights = 1, kInstallFailed = 2 };

// Swaps the verified new file in; on kInstallFailed the error says why. A failed swap
// leaves the executable at its path.
int Install(const std::filesystem::path& newPath, std::string& error);
int InstallAt(const std::filesystem::path& executable, const std::filesystem::path& newPath, std::string& error);

// Runs the swap in an elevated copy of the program (through pkexec) and waits up to 60 s.
// The elevated copy runs in the administrator's home, where the player's update_seen.txt
// isn't: the newest version the player has been offered is handed to it after the path,
// as "--seen VERSION".
bool InstallElevated(const std::filesystem::path& newPath, std::string& error);
// The same with the elevating command given (its arguments come before the program's) and
// the newest version seen to hand over (none when empty).
bool InstallElevatedWith(const std::vector<std::string>& elevate, const std::filesystem::path& executable,
                         const std::filesystem::path& newPath, std::string& error,
                         const std::string& highestSeen = {});

// The "--install-update" process mode with the argument after the switch; the exit code:
// 0 done, 2 refused: not this program's ".new" file (or none, or not the signed release's
// file), or a release that isn't newer than this program or is older than the newest the
// download site has offered (update_seen.txt), 3 the swap failed. Why it was refused or
// failed goes to standard error.
// The arguments are those after the switch: the new file's path, then "--seen VERSION" when
// the player's copy handed its newest version seen over.
int RunInstallUpdate(const std::vector<std::string>& arguments);

// The newest version seen that the step holds a release to: the higher of this account's own
// (`own`, from its update_seen.txt) and the one handed over in the arguments.
std::string HighestSeenFor(const std::vector<std::string>& arguments, const std::string& own);

// The mode's parts, for a given executable: how a remover of old files is started after a
// swap, and how long "--remove-old" keeps trying.
struct InstallMode {
    std::filesystem::path executable;
    std::function<bool(const std::filesystem::path& executable)> startRemover;
    int tries = 240;
    int waitMs = 500;
    update::PublicKey key = update::BuiltInPublicKey();  // signs the release's information
    // The running program's version, which the release must be newer than, and the newest
    // version the download site has offered before (empty when none is known), which it
    // may not be older than.
    std::string runningVersion;
    std::string highestSeen;
};

// Whether the new file is exactly the release that the signed information beside it
// (ReleaseInfoPath) describes, checked with the key; that information goes to release.
bool MatchesSignedRelease(const std::filesystem::path& newFile, const update::PublicKey& key,
                          update::Manifest& release);
// The process mode; why a refusal or failure happened goes to why (a short lower-case text).
int RunInstallUpdateWith(const InstallMode& mode, const std::string& argument, std::string& why);

// The leftover old executables beside the executable: exactly the names an install gives
// them (its name and ".old", ".old2" ... ".old49").
std::vector<std::filesystem::path> ListOldFiles();
std::vector<std::filesystem::path> ListOldFilesOf(const std::filesystem::path& executable);

// Deletes the file; true when it is gone (or was never there).
bool DeleteOldFile(const std::filesystem::path& path);

// Deletes what it can of the old executables now and keeps trying the rest on a detached
// thread for about a minute; what still remains is left for the next start.
void RemoveOldFiles();

// Waits and tries the files again, up to the given number of times, until none remain;
// gives those that remain.
std::vector<std::filesystem::path> DeleteOldFilesRetrying(std::vector<std::filesystem::path> files, int tries,
                                                          int waitMs);

// How to install the new file by hand, for the player.
std::string ManualInstallText(const std::filesystem::path& newPath);
std::string ManualInstallTextFor(const std::filesystem::path& executable, const std::filesystem::path& newPath);

}  // namespace vesk::updater
