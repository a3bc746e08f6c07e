#pragma once
// Content packs: zip archives named "<pack>.dat" that hold game data under the content
// folder. Packs mounts the packs found in the content folder and the folders of
// downloaded data, installs downloads waiting beside them as "<pack>.dat.new", and
// answers reads, existence checks and listings for paths under the content folder.
//
// The process-wide Packs (Packs::Instance) is what the file helpers of files.h fall back
// on: while it is mounted, a file that can't be opened on disk is looked for in the
// packs, and folder listings merge the packed names in. Mounting happens once while the
// game boots, before its loading task starts; between a mount and the next mount or
// unmount nothing changes, so any thread may read without a lock.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/pack_archive.h"

namespace vesk {

// What is known of one pack file.
struct PackHeader {
    std::string name;               // the file name without ".dat" (and without ".new")
    std::int32_t version = 0;       // "version" of the pack's "packs/<name>.json", else 0
    std::filesystem::path path{};   // the pack file
    std::uint64_t entries = 0;      // files in it; filled when mounted, 0 from ReadPackHeader
    std::uint64_t size = 0;         // the file's size in bytes
};

// One mounted pack: its header and its open archive.
struct Pack : PackHeader {
    ZipFile zip;
};

class Packs {
public:
    // The process-wide packs, made on first use; the file helpers read through these.
    static Packs& Instance();

    Packs() = default;
    Packs(const Packs&) = delete;
    Packs& operator=(const Packs&) = delete;
    ~Packs();

    // The names of the packs to mount (exact bytes), filled before mounting; empty
    // means every pack found.
    std::vector<std::string>& Wanted() { return wanted_; }

    // Mounts afresh: installs waiting downloads, picks for every pack name the file of
    // the greatest version among the base folder and the further folders (the earlier
    // folder on a tie), opens and indexes them. Appends one line per pack that can't be
    // opened or indexed ("<file>: can't open", "<file>: <archive error>") to the report;
    // true when none failed.
    bool Mount(const std::filesystem::path& base, const std::vector<std::filesystem::path>& further,
               std::string& report);
    // Closes every pack and forgets the base folder.
    void Unmount();

    // The contents of a packed file, by its path on disk under the base folder.
    bool Read(const std::filesystem::path& path, std::string& bytes) const;
    bool Exists(const std::filesystem::path& path) const;
    // Names of the packed files, or of the folders holding packed files, directly in the
    // folder, sorted by bytes.
    std::vector<std::string> ListFiles(const std::filesystem::path& folder) const;
    std::vector<std::string> ListFolders(const std::filesystem::path& folder) const;
    // Every packed file below the folder as a path relative to it, sorted by bytes.
    std::vector<std::string> ListTree(const std::filesystem::path& folder) const;

    // The path relative to the base folder, "/" between parts and A to Z in lower case;
    // empty when nothing is mounted or the path is the base folder or lies outside it.
    std::string RelativePath(const std::filesystem::path& path) const;

    // Moves every "<name>.dat.new" in the folder over its "<name>.dat". The rename replaces
    // the old pack in one step, so a failed install leaves it in use; the download stays
    // for the next mount.
    static void InstallPending(const std::filesystem::path& folder);

    // The mounted packs' headers in mount order; empty when the game runs from loose files.
    const std::vector<PackHeader>& Mounted() const { return mounted_; }
    const std::filesystem::path& Base() const { return base_; }

private:
    void UnmountLocked();
    // The folder's normalised path with a final "/" ("" for the base folder itself);
    // false when the folder lies outside the base folder or nothing is mounted.
    bool FolderPrefix(const std::filesystem::path& folder, std::string& prefix) const;
    // The keys of the index below the prefix, with the prefix taken off.
    std::vector<std::string> KeysBelow(const std::filesystem::path& folder) const;

    std::mutex mountLock_;
    std::filesystem::path base_;
    std::vector<std::unique_ptr<Pack>> open_;
    std::vector<PackHeader> mounted_;
    PackIndex index_;
    std::vector<std::string> wanted_;
};

// Looks at a pack file without mounting it: name, path, size and version (entries 0).
// "<name>.dat.new" gives the name of the pack it will replace.
bool ReadPackHeader(const std::filesystem::path& path, PackHeader& header);

// The greatest version among "<name>.dat.new" and "<name>.dat" in the folders, or -1
// when no such file can be read.
int InstalledPackVersion(std::string_view name, const std::vector<std::filesystem::path>& folders);

}  // namespace vesk
