/*
 * Maps a kind of user data and a file name to a path, and reads, writes or deletes the file there.
 * An unknown kind, an unsafe name or a folder without a place gives an empty path, at which
 * nothing is touched. Writing and removing also need saving to be allowed and the folder lock to
 * be obtained, while reading needs neither. The outcome of an attempted write is noted, which is
 * what lets a failed one be retried later.
 */
#include "engine/foundation/user_documents.h"

#include <system_error>

#include "engine/foundation/files.h"
#include "engine/foundation/user_folders.h"
#include "engine/foundation/user_saves.h"

namespace vesk {
namespace fs = std::filesystem;

namespace {

const char* SubFolderName(UserDataKind kind) {
    switch (kind) {
        case UserDataKind::Layouts: return "Layouts";
        case UserDataKind::Blueprints: return "Blueprints";
        case UserDataKind::Replays: return "Replays";
        case UserDataKind::Levels: return "Levels";
        default: return nullptr;
    }
}

// A kind cast from a number may match no enumerator; a new one numbered above 5 needs this bound
// raised.
bool IsKnownKind(UserDataKind kind) { return static_cast<std::uint8_t>(kind) <= 5; }

}  // namespace

fs::path UserDataFolderIn(UserDataKind kind, const fs::path& userFolder, const fs::path& autosaveFolder) {
    if (kind == UserDataKind::Settings) return userFolder;
    if (kind == UserDataKind::Autosave) return autosaveFolder;
    const char* sub = SubFolderName(kind);
    // Without the check for an empty user folder, the result would be a relative path such as
    // "Replays", resolved against the current directory.
    return sub && !userFolder.empty() ? userFolder / sub : fs::path();
}

fs::path UserDataFolder(UserDataKind kind) {
    if (!IsKnownKind(kind)) return fs::path();
    if (kind == UserDataKind::Autosave) return AutosaveFolder();
    return UserDataFolderIn(kind, UserFolder(), fs::path());
}

fs::path DefaultUserDataFolder(UserDataKind kind) { return UserDataFolder(kind); }

// The limit is 200 bytes, not characters, and ".." is refused anywhere, so "a..b" fails too.
bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    if (name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the test for
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) return false;
    }
    return name.back() != '.' && name.back() != ' ';
}

fs::path UserDataPath(UserDataKind kind, std::string_view name) {
    if (!IsKnownKind(kind) || !IsSafeFileName(name)) return fs::path();
    const fs::path folder = UserDataFolder(kind);
    return folder.empty() ? fs::path() : folder / fs::path(std::string(name));
}

OutsideRead ReadUserDocument(UserDataKind kind, std::string_view name, FileKind fileKind, std::string& out) {
    const fs::path path = UserDataPath(kind, name);
    if (path.empty()) return OutsideRead();
    std::string text;
    // Reading into a local string leaves out unchanged on failure.
    OutsideRead outcome = ReadOutsideFile(path, fileKind, text);
    if (outcome.Ok()) out = std::move(text);
    return outcome;
}

bool ReadUserFile(UserDataKind kind, std::string_view name, std::string& out, FileKind fileKind) {
    return ReadUserDocument(kind, name, fileKind, out).Ok();
}

bool WriteUserFile(UserDataKind kind, std::string_view name, std::string_view bytes, unsigned permissions) {
    if (!SavesRefused().empty()) return false;
    const fs::path path = UserDataPath(kind, name);
    // Returns before NoteSave, so this refusal is neither reported nor queued for a retry.
    if (IsKeptUnsaved(path)) return false;
    std::string error = TakeFolderLockForSave();
    if (!SavesRefused().empty()) return false;  // another copy holds the folder after all
    if (error.empty() && path.empty()) {
        error = IsKnownKind(kind) && IsSafeFileName(name) ? "there's no user folder" : "its name can't be used";
    } else if (error.empty()) {
        MakeFolder(path.parent_path());
        // The result is left unused because error carries it: empty means the file was written.
        WriteFileAtomic(path, bytes, permissions, error);
    }
    // Successes are noted too, so that a later failure of the same file is news again.
    NoteSave(kind, name, bytes, permissions, error);
    return error.empty();
}

bool RemoveUserFile(UserDataKind kind, std::string_view name) {
    if (!SavesRefused().empty()) return false;
    // Only the copy that holds the folder deletes in it, as only it writes there.
    if (!TakeFolderLockForSave().empty() || !SavesRefused().empty()) return false;
    // Comes after the lock checks, so a removal that is refused there leaves the failed save
    // waiting for its retry.
    ForgetFailedSave(kind, name);
    const fs::path path = UserDataPath(kind, name);
    std::error_code error;
    // True only if something was deleted; a file that is already gone gives false.
    return !path.empty() && !IsKeptUnsaved(path) && fs::remove(path, error);
}

}  // namespace vesk
