#pragma once
// The player's own documents, addressed by a kind and a file name instead of a path,
// so that only the engine decides where each kind lives and no caller can be led to
// read or write outside those folders.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/foundation/outside_file.h"

namespace vesk {

enum class UserDataKind : std::uint8_t {
    Settings = 0,    // the user folder
    Autosave = 1,    // the autosave folder
    Layouts = 2,     // the user folder's "Layouts"
    Blueprints = 3,  // the user folder's "Blueprints"
    Replays = 4,     // the user folder's "Replays"
    Levels = 5,      // the user folder's "Levels"
};

// The folder of a kind given the user and autosave folders; empty for any other value.
std::filesystem::path UserDataFolderIn(UserDataKind kind, const std::filesystem::path& userFolder,
                                       const std::filesystem::path& autosaveFolder);

// The folder of a kind for this process (the user and autosave folders are created when
// asked for; the four sub-folders are not). DefaultUserDataFolder is the same table.
std::filesystem::path UserDataFolder(UserDataKind kind);
std::filesystem::path DefaultUserDataFolder(UserDataKind kind);

// Whether a UTF-8 name may be used for a document: 1 to 200 bytes; not "." or ".." and
// no ".." inside; no control byte and none of " * / : < > ? \ |; not ending in '.' or ' '.
bool IsSafeFileName(std::string_view name);

// The kind's folder and the name; empty when the kind has no folder or the name is unsafe.
std::filesystem::path UserDataPath(UserDataKind kind, std::string_view name);

// Reads the document whole from disk (never from the packs) through the guard for
// outside files, with the cap of the file's kind; an unsafe name reads as a missing file.
// On failure out is untouched and the outcome names the file.
OutsideRead ReadUserDocument(UserDataKind kind, std::string_view name, FileKind fileKind, std::string& out);
// The same, true when read.
bool ReadUserFile(UserDataKind kind, std::string_view name, std::string& out, FileKind fileKind = FileKind::Settings);

// Writes the document atomically, creating its folder first. The permissions apply to
// the document itself: 0600 for a document that holds a secret. Every outcome goes to the
// save reports (user_saves.h); while saves are refused, and for a damaged document kept
// unsaved, nothing is written and false returned.
bool WriteUserFile(UserDataKind kind, std::string_view name, std::string_view bytes, unsigned permissions = 0666);

// Deletes the document, and forgets a failed save of it that was to be tried again; true
// when one was deleted. Nothing is deleted while saves are refused, nor a document kept unsaved.
bool RemoveUserFile(UserDataKind kind, std::string_view name);

}  // namespace vesk
