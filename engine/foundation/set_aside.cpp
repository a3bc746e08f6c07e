#include "engine/foundation/set_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/foundation/files.h"
#include "engine/foundation/user_saves.h"

namespace vesk {
namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Renames without replacing what is at `to`: false with errno EEXIST when something is.
bool MoveOnto(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: looked at first, then renamed.
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string Named(const fs::path& path, bool wholePath) {
    return wholePath ? path.string() : path.filename().string();
}

// Moves an older "<path>.bad" to the first free numbered name; the numbered name, or empty
// with the reason in error.
fs::path KeepOlder(const fs::path& bad, std::string& error) {
    for (int n = 1; n <= kMostOlderCopies; ++n) {
        fs::path numbered = bad;
        numbered += "." + std::to_string(n);
        if (MoveOnto(bad, numbered)) return numbered;
        if (errno != EEXIST) {
            error = "the older copy couldn't be kept: " + WriteFailureText(errno);
            return {};
        }
    }
    error = "there are " + std::to_string(kMostOlderCopies) + " older copies beside it already";
    return {};
}

}  // namespace

std::string SetAside::KeptWords(bool wholePaths) const {
    std::string words = "kept as " + Named(kept, wholePaths);
    if (!older.empty()) words += " (the older copy as " + Named(older, wholePaths) + ")";
    return words;
}

SetAside SetAsideEntry(const fs::path& path) {
    SetAside result;
    result.error = SavesRefused();
    if (!result.error.empty()) return result;
    if (!Exists(path)) {
        result.error = "it's gone";
        return result;
    }
    fs::path bad = path;
    bad += ".bad";
    if (Exists(bad)) {
        result.older = KeepOlder(bad, result.error);
        if (result.older.empty()) return result;
    }
    if (!MoveOnto(path, bad)) {
        result.error = WriteFailureText(errno);
        return result;
    }
    result.kept = bad;
    SyncFolder(path.parent_path());
    return result;
}

}  // namespace vesk
