/*
 * Keeps an index from normalised relative paths to entries in open zip archives, and answers file
 * reads and folder listings from it. Mounting runs in a fixed order: waiting downloads are renamed
 * into place, one file is chosen for each pack name, then each chosen archive is opened and its
 * directory merged into the index. Lookups turn a disk path into an index key relative to the base
 * folder, so they find nothing until a base is set. The process-wide instance also registers
 * itself with the file helpers at the end of a mount and withdraws before its state is cleared.
 */
#include "engine/foundation/packs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "engine/foundation/files.h"

namespace vesk {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPackExtension = ".dat";
constexpr std::string_view kPendingSuffix = ".dat.new";
// With the wait below, a file that stays busy costs about 30 x 100 ms = 3 seconds for each
// download, and Mount holds its lock all that time.
constexpr int kInstallAttempts = 30;
constexpr auto kInstallWait = std::chrono::milliseconds(100);

// The file helpers' view of the process-wide packs.
const PackFallback kFallback{
    [](const fs::path& path, std::string& out) { return Packs::Instance().Read(path, out); },
    [](const fs::path& folder) { return Packs::Instance().ListFiles(folder); },
    [](const fs::path& folder) { return Packs::Instance().ListFolders(folder); },
    [](const fs::path& folder) { return Packs::Instance().ListTree(folder); },
};

// Absolute (against the current folder) and lexically normal, without a final separator.
fs::path Normal(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return {};
    absolute = absolute.lexically_normal();
    // A path written with a final slash ends in an empty file name, so "/game/art/" becomes
    // "/game/art" and compares equal to the form without it. A bare root has no relative part and
    // stays as it is.
    if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
    return absolute;
}

// The path relative to the base, "/" between its parts, A to Z lower-cased; "." for the
// base itself; empty when it lies outside.
std::string Relative(const fs::path& base, const fs::path& path) {
    if (base.empty() || path.empty()) return {};
    const fs::path normal = Normal(path);
    if (normal.empty()) return {};
    // Purely lexical, so symbolic links are not resolved. The base must already be in Normal's
    // form, as Mount stores it; normalising the path first keeps "content/../saves" from passing
    // as something inside "content".
    const fs::path relative = normal.lexically_relative(base);
    // For base "/game/content", the path "/game/saves/a" gives "../saves/a" and is refused; paths
    // with different roots give an empty result.
    if (relative.empty() || *relative.begin() == "..") return {};
    return NormalisePackName(relative.generic_string());
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void SortUnique(std::vector<std::string>& names) {
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

bool TransientRenameError(int error) { return error == EBUSY || error == ETXTBSY || error == EINTR; }

// A pack file picked for mounting.
struct Choice {
    std::string name;
    fs::path path;
    int version = 0;
};

// The ".dat" files of a folder, by file name.
std::vector<fs::path> PackFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that can't be opened, or an error part way through, ends the loop without throwing;
    // the names found so far are kept.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        // Only the last extension counts: "a.dat.new" has the extension ".new" and is not taken
        // for a pack.
        if (it->path().extension() == kPackExtension) files.push_back(it->path());
    }
    // Directory order is unspecified, while the mount order decides which pack wins a path held by
    // two; sorting makes that the same on every run.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    return files;
}

}  // namespace

Packs& Packs::Instance() {
    static Packs packs;
    return packs;
}

Packs::~Packs() { Unmount(); }

bool Packs::Mount(const fs::path& base, const std::vector<fs::path>& further, std::string& report) {
    // Serialises mounts and unmounts only; the lookups take no lock. The mutex is not recursive,
    // so the call below must be UnmountLocked, as Unmount would lock it again.
    std::lock_guard lock(mountLock_);
    UnmountLocked();
    // Must follow UnmountLocked, which clears the base. With an empty base the packs still open,
    // but every lookup by path comes back empty.
    if (!base.empty()) base_ = Normal(base);

    std::vector<fs::path> folders{base};
    folders.insert(folders.end(), further.begin(), further.end());
    const auto searched = std::count_if(folders.begin(), folders.end(), [](const fs::path& f) { return !f.empty(); });

    std::vector<Choice> chosen;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec)) continue;
        // Comes before the folder is listed, so a download installed here is mounted in this same
        // pass.
        InstallPending(folder);
        for (const fs::path& file : PackFiles(folder)) {
            const std::string name = file.stem().string();
            if (!wanted_.empty() && std::find(wanted_.begin(), wanted_.end(), name) == wanted_.end()) continue;
            int version = 0;
            // Versions matter only when two folders can hold the same name, so a single folder is
            // spared opening each archive twice. An unreadable file counts as -1 and loses to a
            // readable one of version 0 or more.
            if (searched > 1) {
                PackHeader header;
                version = ReadPackHeader(file, header) ? header.version : -1;
            }
            const auto same = std::find_if(chosen.begin(), chosen.end(), [&](const Choice& c) { return c.name == name; });
            if (same == chosen.end()) {
                chosen.push_back({name, file, version});
            } else if (version > same->version) {
                same->path = file;
                same->version = version;
            }
        }
    }

    bool ok = true;
    for (const Choice& choice : chosen) {
        const std::string fileName = choice.path.filename().string();
        auto pack = std::make_unique<Pack>();
        if (!pack->zip.Open(choice.path)) {
            report += fileName + ": can't open\n";
            ok = false;
            continue;
        }
        PackIndex own;
        std::uint64_t entries = 0;
        std::string error;
        // The number passed is the position this pack will take in open_, and Read uses it to find
        // the archive again. A pack that fails is never added, so the next one gets the same
        // number.
        if (!pack->zip.ReadDirectory(open_.size(), own, entries, error)) {
            report += fileName + ": " + error + "\n";
            ok = false;
            continue;
        }
        // Copies each pair, leaving own whole for the version lookup below.
        for (auto& [path, entry] : own) index_.emplace(path, entry);  // an earlier pack keeps its file
        pack->name = choice.name;
        pack->path = choice.path;
        pack->version = PackVersionFromIndex(pack->zip, own, choice.name);
        pack->entries = entries;
        pack->size = pack->zip.Size();
        // Copies only the header part of the pack, and must happen before the pointer is moved
        // away on the next line.
        mounted_.push_back(*pack);
        open_.push_back(std::move(pack));
    }
    // Done last, when the index is complete, and even if some packs failed: those that opened are
    // still served.
    if (this == &Instance()) SetPackFallback(&kFallback);
    return ok;
}

void Packs::Unmount() {
    std::lock_guard lock(mountLock_);
    UnmountLocked();
}

void Packs::UnmountLocked() {
    // The file helpers are detached before anything they could read through is cleared. The caller
    // must hold mountLock_.
    if (this == &Instance()) SetPackFallback(nullptr);
    index_.clear();
    mounted_.clear();
    open_.clear();
    base_.clear();
}

bool Packs::Read(const fs::path& path, std::string& bytes) const {
    if (index_.empty()) return false;
    const std::string key = RelativePath(path);
    // The key is lower-cased, so "Art/Hero.PNG" under the base is looked up as "art/hero.png".
    const auto found = key.empty() ? index_.end() : index_.find(key);
    if (found == index_.end() || found->second.pack >= open_.size()) return false;
    return open_[found->second.pack]->zip.ReadEntry(found->second, bytes);
}

bool Packs::Exists(const fs::path& path) const {
    const std::string key = RelativePath(path);
    return !key.empty() && index_.count(key) > 0;
}

std::string Packs::RelativePath(const fs::path& path) const {
    std::string relative = Relative(base_, path);
    // The base folder itself is no file, so its "." becomes the same empty answer as a path
    // outside.
    return relative == "." ? std::string() : relative;
}

bool Packs::FolderPrefix(const fs::path& folder, std::string& prefix) const {
    prefix = Relative(base_, folder);
    if (prefix.empty()) return false;
    if (prefix == ".") prefix.clear();
    else if (prefix.back() != '/') prefix += '/';
    return true;
}

std::vector<std::string> Packs::KeysBelow(const fs::path& folder) const {
    std::vector<std::string> rests;
    std::string prefix;
    if (!FolderPrefix(folder, prefix)) return rests;
    for (const auto& [key, entry] : index_) {
        // Goes through the whole index, so a listing costs time in proportion to all packed files.
        // With the prefix "art/", the key "art/ui/a.png" gives "ui/a.png"; the empty prefix of the
        // base folder matches every key.
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) rests.push_back(key.substr(prefix.size()));
    }
    return rests;
}

std::vector<std::string> Packs::ListFiles(const fs::path& folder) const {
    std::vector<std::string> names = KeysBelow(folder);
    // A slash left in the rest means the file lies in a deeper folder.
    std::erase_if(names, [](const std::string& rest) { return rest.find('/') != std::string::npos; });
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Packs::ListFolders(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const std::string& rest : KeysBelow(folder)) {
        const std::size_t slash = rest.find('/');
        // Folders exist only through the files in them: "ui/a.png" and "ui/b.png" both give "ui",
        // which is why the duplicates are removed below.
        if (slash != std::string::npos && slash > 0) names.push_back(rest.substr(0, slash));
    }
    SortUnique(names);
    return names;
}

std::vector<std::string> Packs::ListTree(const fs::path& folder) const {
    std::vector<std::string> paths = KeysBelow(folder);
    std::sort(paths.begin(), paths.end());
    return paths;
}

void Packs::InstallPending(const fs::path& folder) {
    // The names are gathered before any rename, because changing a folder while iterating over it
    // may or may not show up in the iteration.
    std::vector<fs::path> pending;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (EndsWith(it->path().filename().native(), kPendingSuffix)) pending.push_back(it->path());
    }
    for (const fs::path& download : pending) {
        fs::path target = download;
        target.replace_extension();  // "<name>.dat.new" becomes "<name>.dat"
        // rename() replaces the old pack in one step: there is never a moment without
        // one, and a failure leaves the old pack in place. Only a busy file is worth
        // waiting for; any other error stays the same until the next mount.
        for (int attempt = 0; attempt < kInstallAttempts; ++attempt) {
            // errno is looked at only after a failed rename, when it holds that call's error.
            if (std::rename(download.c_str(), target.c_str()) == 0 || !TransientRenameError(errno)) break;
            std::this_thread::sleep_for(kInstallWait);
        }
    }
}

bool ReadPackHeader(const fs::path& path, PackHeader& header) {
    ZipFile zip;
    if (!zip.Open(path)) return false;
    std::string name = path.filename().stem().string();
    // "a.dat.new" has the stem "a.dat", so a second extension comes off to give "a". Five
    // characters is the shortest such stem, one letter and ".dat".
    if (path.extension() == ".new" && name.size() >= 5) name = fs::path(name).stem().string();
    header.name = name;
    header.path = path;
    header.size = zip.Size();
    header.entries = 0;
    header.version = zip.ReadVersion(name);
    return true;
}

int InstalledPackVersion(std::string_view name, const std::vector<fs::path>& folders) {
    // Starting at -1 tells a missing pack from one of version 0.
    int best = -1;
    for (const fs::path& folder : folders) {
        if (folder.empty()) continue;
        // A waiting download counts as well: "a.dat" at version 3 beside "a.dat.new" at version 5
        // gives 5, even before the next mount installs it.
        for (std::string_view suffix : {kPendingSuffix, kPackExtension}) {
            PackHeader header;
            if (ReadPackHeader(folder / (std::string(name) + std::string(suffix)), header))
                best = std::max(best, int(header.version));
        }
    }
    return best;
}

}  // namespace vesk
