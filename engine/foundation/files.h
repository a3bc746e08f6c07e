#pragma once
// Whole-file helpers: reading a file (with the mounted content packs as a fall-back),
// listing a folder merged with what the packs hold there, copying
// a folder and writing a file atomically. Paths are UTF-8 std::filesystem paths.
// None of these throws for a missing or unreadable file; failure is the result.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/outside_file.h"

namespace vesk {

// Reads the whole file as raw bytes through the guard for outside files, with the cap of
// its kind. When nothing by that name is on disk, the mounted packs are asked for the
// same path, and what they hold is held to the same cap. Anything else that isn't read
// gives the outcome's sentence naming the file; the text is then empty.
OutsideRead ReadContentFile(const std::filesystem::path& path, FileKind kind, std::string& out);
// The same, true when read. Content whose kind the caller doesn't name is held to the
// data file's cap.
bool ReadFile(const std::filesystem::path& path, std::string& out, FileKind kind = FileKind::GameData);

// Names of the regular files (or sub-folders) directly in the folder, on disk and in the
// packs, sorted bytewise without duplicates. A missing folder lists what the packs hold.
std::vector<std::string> ListFiles(const std::filesystem::path& folder);
std::vector<std::string> ListFolders(const std::filesystem::path& folder);

// Copies a folder. A folder on disk is copied recursively, keeping files that already
// exist at the destination; otherwise the folder is taken from the packs and every
// packed file below it is written (replacing what is there). True when every file was
// copied; a failed file does not stop the others.
bool CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes the bytes to a new temporary file beside the target (CreateTempFile: nothing
// already there is opened), flushes them to the disk and renames the temporary file over
// the target, so the target holds the old or the new bytes, never a mix; a link in the
// target's place is replaced, never followed. A failure removes the temporary file and
// leaves the target untouched. The folder must exist. Permissions are those of a new file
// (0666 less the umask) unless given, as 0600 for files that hold secrets.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned permissions = 0666);
// The same, with the reason of a failure in error (WriteFailureText of the failing step).
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned permissions,
                     std::string& error);

// A failed write's errno as a short lower-case reason a player can act on: "the disk is
// full", "a folder is in its place", "its folder can't be written (permission denied)".
std::string WriteFailureText(int code);

// Makes a finished rename in the folder durable; a failure here undoes nothing.
void SyncFolder(const std::filesystem::path& folder);

// The mounted content packs as seen by the helpers above. The packs install it when
// they mount and clear it (nullptr) when they unmount; until then only the disk is
// read. Each function receives the path exactly as the caller gave it.
struct PackFallback {
    bool (*read)(const std::filesystem::path& path, std::string& out);
    std::vector<std::string> (*listFiles)(const std::filesystem::path& folder);
    std::vector<std::string> (*listFolders)(const std::filesystem::path& folder);
    // Every packed file below the folder, as paths relative to it ("a/b.png").
    std::vector<std::string> (*listTree)(const std::filesystem::path& folder);
};
void SetPackFallback(const PackFallback* fallback);

}  // namespace vesk
