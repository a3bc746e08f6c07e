#include "engine/update/install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/foundation/product_info.h"
#include "engine/foundation/signal_stack.h"
#include "engine/update/game_updates.h"
#include "engine/update/updater.h"

extern char** environ;

namespace vesk::updater {
namespace fs = std::filesystem;

namespace {

// The names an install moves the running program to: ".old", ".old2" ... ".old49".
constexpr int kMostOldNames = 49;
// Hands the player's newest version seen to the elevated step.
constexpr const char* kSeenSwitch = "--seen";

void RemoveQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

bool IsRightsError(int error) { return error == EACCES || error == EPERM; }

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

// Moves a file to a name that no file has; the system's error number, or 0.
int MoveNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace move: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

// Whether something has the name: 1 yes, 0 no, -1 (with errno) when that can't be told.
int NameTaken(const fs::path& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) return 1;
    return errno == ENOENT ? 0 : -1;
}

// The new executable gets the running one's permissions, so it can be started.
void MakeRunnableLike(const fs::path& executable, const fs::path& newPath) {
    struct stat info;
    if (::stat(executable.c_str(), &info) == 0) ::chmod(newPath.c_str(), info.st_mode & 0777);
}

// Starts the executable with the arguments, its folder as the current folder and no
// descriptors but the standard ones; gives the process or -1.
pid_t Start(const std::vector<std::string>& argv, const fs::path& folder) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool StartRemover(const fs::path& executable) {
    const pid_t pid = Start({executable.string(), "--install-update", "--remove-old"}, executable.parent_path());
    return pid > 0;
}

}  // namespace

int Install(const fs::path& newPath, std::string& error) { return InstallAt(ExecutablePath(), newPath, error); }

int InstallAt(const fs::path& executable, const fs::path& newPath, std::string& error) {
    MakeRunnableLike(executable, newPath);
    fs::path old = WithSuffix(executable, ".old");
    for (int counter = 2;; ++counter) {
        const int taken = NameTaken(old);
        if (taken < 0) {
            error = "couldn't look at " + old.filename().string() + " (error " + std::to_string(errno) + ")";
            return kInstallFailed;
        }
        if (!taken || counter > kMostOldNames || DeleteOldFile(old)) break;
        old = WithSuffix(executable, ".old" + std::to_string(counter));
    }
    if (const int failed = MoveNoReplace(executable, old)) {
        if (IsRightsError(failed)) return kNoRights;
        error = "couldn't rename the running game (error " + std::to_string(failed) + ")";
        return kInstallFailed;
    }
    if (const int failed = MoveNoReplace(newPath, executable)) {
        MoveNoReplace(old, executable);
        if (IsRightsError(failed)) return kNoRights;
        error = "couldn't move the new version into place (error " + std::to_string(failed) + ")";
        return kInstallFailed;
    }
    return kInstalled;
}

bool InstallElevated(const fs::path& newPath, std::string& error) {
    return InstallElevatedWith({"pkexec"}, ExecutablePath(), newPath, error, LoadHighestSeen());
}

bool InstallElevatedWith(const std::vector<std::string>& elevate, const fs::path& executable,
                         const fs::path& newPath, std::string& error, const std::string& highestSeen) {
    std::vector<std::string> argv = elevate;
    argv.insert(argv.end(), {executable.string(), "--install-update", newPath.string()});
    if (!highestSeen.empty()) argv.insert(argv.end(), {kSeenSwitch, highestSeen});
    const pid_t pid = Start(argv, {});
    // pkexec answers 126 when the player dismissed the question and 127 when not allowed.
    const auto refused = [&] {
        error = "the system didn't allow the update (it needs an administrator)";
        return false;
    };
    if (pid <= 0) return refused();
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < 60000 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int code = done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (done == pid && (code == 126 || code == 127)) return refused();
    if (done != pid || code != 0) {
        error = "the administrator step couldn't swap the files";
        return false;
    }
    return true;
}

std::string HighestSeenFor(const std::vector<std::string>& arguments, const std::string& own) {
    std::string handed;
    if (arguments.size() >= 3 && arguments[1] == kSeenSwitch) handed = ParseHighestSeen(arguments[2]);
    if (handed.empty()) return own;
    return own.empty() || update::CompareVersions(handed, own) > 0 ? handed : own;
}

int RunInstallUpdate(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return 2;
    InstallMode mode;
    mode.executable = ExecutablePath();
    mode.startRemover = &StartRemover;
    mode.key = CurrentSource().key;  // the key the game's downloads were checked with
    mode.runningVersion = ProductInfo::Current().version;
    mode.highestSeen = HighestSeenFor(arguments, LoadHighestSeen());
    std::string why;
    const int code = RunInstallUpdateWith(mode, arguments.front(), why);
    if (code != 0) std::fprintf(stderr, "The update wasn't installed: %s.\n", why.c_str());
    return code;
}

int RunInstallUpdateWith(const InstallMode& mode, const std::string& argument, std::string& why) {
    if (argument == "--remove-old") {
        // Files that stay are left for the next start of the game, which tries again.
        std::vector<fs::path> files = ListOldFilesOf(mode.executable);
        std::erase_if(files, [](const fs::path& file) { return DeleteOldFile(file); });
        DeleteOldFilesRetrying(std::move(files), mode.tries - 1, mode.waitMs);
        return 0;
    }
    const auto refuse = [&why](std::string reason) {
        why = std::move(reason);
        return 2;
    };
    // Only this program's own new file is swapped in, and only a plain file: the step may
    // run as an administrator, and a link would put whatever it points at in the
    // program's place.
    const fs::path newFile = WithSuffix(mode.executable, ".new");
    const std::string notOurs = "it isn't this program's " + newFile.filename().string() + " file";
    struct stat info;
    if (argument.empty() || ::lstat(newFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return refuse(notOurs);
    std::error_code failed;
    const fs::path expected = fs::weakly_canonical(newFile, failed);
    if (failed) return refuse(notOurs);
    const fs::path given = fs::weakly_canonical(fs::path(argument), failed);
    if (failed || given != expected) return refuse(notOurs);
    // The file must be the signed release's, byte for byte, as the download found it.
    update::Manifest release;
    if (!MatchesSignedRelease(newFile, mode.key, release)) return refuse("it isn't the signed release's file");
    // A signed release may still be an old one: installing it would bring back what a later
    // release mended, so only a newer release than this program's goes in, and none older
    // than the newest the download site has offered.
    if (update::CompareVersions(release.version, mode.runningVersion) <= 0) {
        return refuse("version " + release.version + " isn't newer than this program's " + mode.runningVersion);
    }
    if (!mode.highestSeen.empty() && update::CompareVersions(release.version, mode.highestSeen) < 0) {
        return refuse("version " + release.version + " is older than " + mode.highestSeen +
                      ", which the download site has offered already");
    }
    if (InstallAt(mode.executable, newFile, why) != kInstalled) {
        if (why.empty()) why = "the folder may not be written without an administrator";
        return 3;
    }
    RemoveQuietly(ReleaseInfoPath(newFile));
    if (mode.startRemover) mode.startRemover(mode.executable);
    return 0;
}

bool MatchesSignedRelease(const fs::path& newFile, const update::PublicKey& key, update::Manifest& release) {
    std::string text, error;
    return ReadCappedFile(ReleaseInfoPath(newFile), update::kLargestManifest, text) &&
           text.size() <= update::kLargestManifest && update::ParseManifest(text, key, release, error) &&
           IsCurrentFile(newFile, release);
}

std::vector<fs::path> ListOldFiles() { return ListOldFilesOf(ExecutablePath()); }

std::vector<fs::path> ListOldFilesOf(const fs::path& executable) {
    // Only the names an install gives the program it moves aside: ".old", then ".old2" up
    // to ".old49". Other files that merely begin the same way are the player's.
    std::vector<fs::path> old;
    const fs::path folder = executable.has_parent_path() ? executable.parent_path() : fs::path(".");
    const std::string name = executable.filename().string();
    for (int number = 1; number <= kMostOldNames; ++number) {
        const fs::path path = folder / (name + ".old" + (number > 1 ? std::to_string(number) : std::string()));
        if (NameTaken(path) == 1) old.push_back(path);
    }
    return old;
}

bool DeleteOldFile(const fs::path& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

std::vector<fs::path> DeleteOldFilesRetrying(std::vector<fs::path> files, int tries, int waitMs) {
    for (int i = 0; i < tries && !files.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        std::erase_if(files, [](const fs::path& file) { return DeleteOldFile(file); });
    }
    return files;
}

void RemoveOldFiles() {
    std::vector<fs::path> remaining = ListOldFiles();
    std::erase_if(remaining, [](const fs::path& file) { return DeleteOldFile(file); });
    if (remaining.empty()) return;
    std::thread(WithSignalStack([files = std::move(remaining)]() mutable { DeleteOldFilesRetrying(std::move(files), 120, 500); }))
        .detach();
}

std::string ManualInstallText(const fs::path& newPath) { return ManualInstallTextFor(ExecutablePath(), newPath); }

std::string ManualInstallTextFor(const fs::path& executable, const fs::path& newPath) {
    const std::string name = executable.filename().string();
    return "To install it by hand: close the game, delete (or rename) " + name + ", and rename " +
           newPath.filename().string() + " to " + name + ". The new file is in " + newPath.parent_path().string() +
           ".";
}

}  // namespace vesk::updater
