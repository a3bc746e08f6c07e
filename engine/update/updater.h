#pragma once
// The updater: fetches the verified update information of the newest release and brings
// its files onto the computer. Every file arrives under a ".part" name, is measured
// against the size and SHA-512 of the signed update information while it is written, and
// only then takes its final name (".new" for the executable, ".dat.new" for a pack).
//
// Files come from the maker's download site or, when the variable that
// vesk::UpdateFromVariable names holds a folder, from that folder, with the same checks.
// Each operation has a form that takes the source explicitly; the short forms use
// CurrentSource(). All of them block; the game runs them on background tasks.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/update/manifest.h"

namespace vesk::update {

// One data pack a game version needs: its name and the least version that will do.
struct RequiredPack {
    std::string name;
    std::int32_t version = 0;
};

// The release packs to download so that every required pack is met: a pack already
// installed in a good enough version (as the callable tells; none means nothing is
// installed) needs nothing. False, with an empty list and "the download site doesn't have
// the data this version needs yet: " and the problems, when the release lacks a pack or
// has it only in an older version.
bool PacksForRequirements(const Manifest& release, const std::vector<RequiredPack>& required,
                          const std::function<std::int32_t(const RequiredPack&)>& installedVersion,
                          std::vector<PackFile>& out, std::string& error);

}  // namespace vesk::update

namespace vesk::updater {

// Where the files of a release come from.
struct Source {
    std::filesystem::path localFolder;  // when not empty, every file is read from here
    std::string variable;               // the name of the variable that named the folder
    std::string base;                   // the site's address of the game's folder, ending in "/"
    std::string host;                   // the site's name, as messages give it
    bool allowLocalHttp = false;        // plain http to this computer (tests and local servers)
    update::PublicKey key{};            // the key that signs the update information
};

// The maker's site (or the local folder the variable names) and the built-in key. The
// variable VESK_UPDATE_SITE names another site (a stand-in on this computer may use plain
// http); in builds with test keys, VESK_UPDATE_KEY names another public key in hex.
Source CurrentSource();

// The host name of a web address ("127.0.0.1" of "http://127.0.0.1:8000/x/").
std::string HostOf(const std::string& address);

// The folder the update-source variable names when it holds 1 to 519 characters, else empty.
std::filesystem::path UpdateSourceFolder();

// The running executable's full path, read once.
const std::filesystem::path& ExecutablePath();

// The write-test file's name: "." + the prefix in lower case + "_write_test".
std::string WriteTestName();

// Whether a file can be created in the folder; nothing is left behind.
bool IsFolderWritable(const std::filesystem::path& folder);

// The folder for a new executable: the executable's own (nextToGame true) when writable,
// else the user's Downloads folder (false); empty when there is none.
std::filesystem::path DownloadFolder(bool& nextToGame);
std::filesystem::path DownloadFolderFor(const std::filesystem::path& executable, bool& nextToGame);

// The verified update information of the newest release.
bool FetchManifest(update::Manifest& out, std::string& error);
bool FetchManifest(const Source& source, update::Manifest& out, std::string& error);

// Whether the file (by default the running executable) is exactly the release's.
bool IsCurrent(const update::Manifest& release);
bool IsCurrentFile(const std::filesystem::path& file, const update::Manifest& release);

// The game's pack folder and the shared one under the folder of downloaded data, made
// when missing.
std::vector<std::filesystem::path> DataFolders();

// The folder the pack belongs in: the shared one when the series shares it, else the game's.
std::filesystem::path PackFolder(const update::PackFile& pack);

// The release's packs newer than anything the folders already hold.
std::vector<update::PackFile> PacksToFetch(const update::Manifest& release,
                                           const std::vector<std::filesystem::path>& folders);

// The pack's name on the site (and in a local source): "<name>-<version>.dat".
std::string RemotePackName(const update::PackFile& pack);

// Brings the pack into the folder as "<name>.dat.new", verified. The progress callable
// gets the pack's bytes so far and answers whether to go on.
using PackProgress = std::function<bool(std::uint64_t bytes)>;
bool DownloadPack(const update::PackFile& pack, const std::filesystem::path& folder, const PackProgress& progress,
                  std::string& error);
bool DownloadPack(const Source& source, const update::PackFile& pack, const std::filesystem::path& folder,
                  const PackProgress& progress, std::string& error);

// Brings the release's executable into the folder as "<executable's name>.new", verified,
// with the release's signed information beside it (ReleaseInfoPath);
// the progress value goes from 0 to 1 and the cancel flag is read after each block.
bool Download(const update::Manifest& release, const std::filesystem::path& folder, std::atomic<float>& progress,
              std::atomic<bool>& cancel, std::filesystem::path& outPath, std::string& error);
bool Download(const Source& source, const std::string& executableName, const update::Manifest& release,
              const std::filesystem::path& folder, std::atomic<float>& progress, std::atomic<bool>& cancel,
              std::filesystem::path& outPath, std::string& error);

// Where Download leaves the release's signed information: the new file's name and ".info".
std::filesystem::path ReleaseInfoPath(const std::filesystem::path& newFile);

// Reads a file of at most `most` bytes; a longer one gives its first most + 1 bytes, so the
// caller can refuse it without reading it all. False when it can't be read.
bool ReadCappedFile(const std::filesystem::path& path, std::uint64_t most, std::string& text);

}  // namespace vesk::updater
