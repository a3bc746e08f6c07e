#pragma once
// Reading a file that comes from outside the program: the player's folder, the content
// folder and its packs, or a path a caller names. Such a file may be anything at all: a
// named pipe that would hold open() up for ever, a link to a device that never ends, a
// folder, or a file far bigger than the game could sensibly hold. Every such file is
// opened without waiting, and only a plain file within the cap of its kind is read; what
// it is decides before a single byte is read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk {

// What a file from outside holds; each kind has a size cap of its own, below.
enum class FileKind : std::uint8_t {
    Settings,     // settings.ini and the small text files beside it
    SavedGame,    // game.json, the game carried on between runs
    Layout,       // layout.ini, the interface library's window places
    Records,      // replays and other recorded games
    Script,       // scripts and macros, by name or by a path a caller gives
    UpdateNotes,  // the update notes and the newest version seen
    Manifest,     // the content's manifests and lists (atlases, sounds, music, splash)
    Licence,      // the licences shown in the credits
    Picture,      // pictures, the game's own and the players'
    Sound,        // sound effects and music
    Plugin,       // any file of a plugin
    GameData,     // the level pack, demonstrations and other content data
    Font,         // the interface's fonts
    Archive,      // content packs and an update's files, read a block at a time
};

// settings.ini holds a few hundred keys and a row of records per level; even a player
// with thousands of levels of their own writes well under 1 MB.
inline constexpr std::uint64_t kMaxSettingsBytes = std::uint64_t(4) << 20;
// A saved game holds one level's board, its moves for the replay and the triggers; the
// longest games played write a few hundred KB.
inline constexpr std::uint64_t kMaxSavedGameBytes = std::uint64_t(16) << 20;
// The interface library keeps a few lines for each window ever opened, some forty in all:
// a few KB. Its own reader takes time in proportion to the entries, so the cap is tight.
inline constexpr std::uint64_t kMaxLayoutBytes = std::uint64_t(256) << 10;
// A replay holds a level's moves: a very long game is a few MB.
inline constexpr std::uint64_t kMaxRecordsBytes = std::uint64_t(16) << 20;
// Scripts and macros are typed by people; 4 MB is as much as a plugin file may hold.
inline constexpr std::uint64_t kMaxScriptBytes = std::uint64_t(4) << 20;
// Update notes are a page or two of text; the version seen is one line.
inline constexpr std::uint64_t kMaxUpdateNotesBytes = std::uint64_t(1) << 20;
// The largest manifest, the interface atlas's, is about 30 KB for some two hundred
// sprites; a content pack with many times as many still fits.
inline constexpr std::uint64_t kMaxManifestBytes = std::uint64_t(4) << 20;
// The longest licence text shipped is some 30 KB.
inline constexpr std::uint64_t kMaxLicenceBytes = std::uint64_t(1) << 20;
// The game's largest picture is a compressed page of a few hundred KB; the decoder's own
// limits on sides keep the decoded size down, this keeps the file read down.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t(32) << 20;
// A music track of several minutes in Ogg Vorbis is a few MB; an uncompressed sound
// effect is far smaller.
inline constexpr std::uint64_t kMaxSoundBytes = std::uint64_t(64) << 20;
// The same cap the plugin scan has always had.
inline constexpr std::uint64_t kMaxPluginBytes = std::uint64_t(4) << 20;
// The level pack is some 250 KB for 234 levels; a pack of a few thousand levels fits.
inline constexpr std::uint64_t kMaxGameDataBytes = std::uint64_t(32) << 20;
// A font with every script's glyphs is some 20 MB.
inline constexpr std::uint64_t kMaxFontBytes = std::uint64_t(32) << 20;
// Archives are read a block at a time, never whole; the cap only keeps a file that
// claims to be endless (a device behind a link) out. The packs and the program are far
// smaller than 4 GB.
inline constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t(4) << 30;

// The cap of the kind, in bytes.
std::uint64_t MaxBytes(FileKind kind);
// What a file of the kind is called in a sentence: "a settings file", "a saved game".
const char* KindName(FileKind kind);

// What became of a read.
enum class ReadStatus : std::uint8_t {
    Read,     // the whole file is in the text
    Missing,  // nothing by that name (or a folder on its way is missing)
    Refused,  // something other than a plain file, or bigger than the cap
    Failed,   // it is there but couldn't be opened or read (no permission, an I/O error)
};

struct OutsideRead {
    ReadStatus status = ReadStatus::Missing;
    // Why, in a few words about "it", when refused or failed: "it isn't a plain file",
    // "it's bigger than 4 MB, the most a settings file may hold", "permission denied".
    std::string why;
    std::string file;  // the file's name, for the sentence

    bool Ok() const { return status == ReadStatus::Read; }
    // The sentence that names the file, such as "settings.ini can't be read: it isn't a
    // plain file"; empty when the file was read or isn't there.
    std::string Sentence() const;
};

// Reads the whole file as raw bytes through the guard. The text is cleared unless the
// file was read; a file that grows while it is read stops at the cap all the same.
OutsideRead ReadOutsideFile(const std::filesystem::path& path, FileKind kind, std::string& text);

// Opens a file for reading through the same guard, for a reader that streams it: the
// descriptor of a plain file within the kind's cap (the caller closes it), or -1 with
// the outcome saying why.
int OpenOutsideFile(const std::filesystem::path& path, FileKind kind, OutsideRead& outcome);

// The system's text for an errno with its first letter in lower case: "permission denied".
std::string ErrorText(int code);

// The reason for a file bigger than the cap: "it's bigger than 4 MB, the most a
// settings file may hold".
std::string TooBigReason(FileKind kind);

}  // namespace vesk
