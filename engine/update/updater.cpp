#include "engine/update/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/foundation/files.h"
#include "engine/foundation/guarded_write.h"
#include "engine/foundation/packs.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/user_folders.h"
#include "engine/update/http.h"

namespace vesk::update {

bool PacksForRequirements(const Manifest& release, const std::vector<RequiredPack>& required,
                          const std::function<std::int32_t(const RequiredPack&)>& installedVersion,
                          std::vector<PackFile>& out, std::string& error) {
    out.clear();
    std::string problems;
    for (const RequiredPack& need : required) {
        if (installedVersion && installedVersion(need) >= need.version) continue;
        const PackFile* offered = nullptr;
        for (const PackFile& pack : release.packs) {
            if (pack.name == need.name) offered = &pack;  // the last of a repeated name counts
        }
        if (offered && offered->version >= need.version) {
            out.push_back(*offered);
            continue;
        }
        if (!problems.empty()) problems += ", ";
        problems += need.name + " " + std::to_string(need.version) +
                    (offered ? " (the release has " + std::to_string(offered->version) + ")" : " (not in the release)");
    }
    if (problems.empty()) return true;
    out.clear();
    error = "the download site doesn't have the data this version needs yet: " + problems;
    return false;
}

}  // namespace vesk::update

namespace vesk::updater {
namespace fs = std::filesystem;
using update::Manifest;
using update::PackFile;

namespace {

constexpr std::size_t kBlock = 65536;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// Opens a file to read a block at a time through the guard for outside files: a local
// source or the running program may be anything, and a named pipe must not hold the
// updater up. Null when it isn't a plain file or can't be opened.
File OpenToRead(const fs::path& path) {
    OutsideRead outcome;
    const int fd = OpenOutsideFile(path, FileKind::Archive, outcome);
    if (fd < 0) return File();
    File file(::fdopen(fd, "rb"));
    if (!file) ::close(fd);
    return file;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Flushes a written file to the disk, so a verified file never reaches its final name
// with its bytes still only in memory.
bool SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// One file to bring in, with the texts its failures give.
struct Fetch {
    std::string remoteName;     // on the site and in a local source
    fs::path part;              // written while it arrives
    fs::path target;            // its verified final name
    std::uint64_t size = 0;
    std::string sha512;
    std::string cantRead;       // a local source that can't be read
    std::string endedEarly;
    std::string mismatch;
    std::string cantRename;     // followed by the system's text
    std::function<bool(std::uint64_t count)> progress;  // after each block; false cancels
};

// Copies a file of the local source into the ".part" file; false with the error.
bool CopyLocal(const Source& source, const Fetch& fetch, crypto_hash_sha512_state& sha, std::uint64_t& count,
               std::string& error) {
    File in(OpenToRead(source.localFolder / fetch.remoteName));
    File out(in ? OpenNewFile(fetch.part) : nullptr);
    if (!in || !out) {
        error = fetch.cantRead;
        return false;
    }
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        const std::size_t got = std::fread(block.get(), 1, kBlock, in.get());
        if (got == 0) break;
        count += got;
        if (count > fetch.size) {
            error = "the download is bigger than it should be";
            return false;
        }
        crypto_hash_sha512_update(&sha, reinterpret_cast<const unsigned char*>(block.get()), got);
        if (std::fwrite(block.get(), 1, got, out.get()) != got) {
            error = "couldn't write the download (is the disk full?)";
            return false;
        }
        if (fetch.progress && !fetch.progress(count)) {
            error = "cancelled";
            return false;
        }
    }
    if (std::ferror(in.get())) {
        error = fetch.cantRead;
        return false;
    }
    if (std::fclose(out.release()) != 0) {
        error = "couldn't write the download (is the disk full?)";
        return false;
    }
    return true;
}

// Brings one file in: to the ".part" name, measured and hashed as it is written, then
// renamed to its final name. Every failure removes the ".part" file and leaves the final
// name as it was.
bool FetchFile(const Source& source, const Fetch& fetch, std::string& error) {
    RemoveQuietly(fetch.part);
    crypto_hash_sha512_state sha;
    crypto_hash_sha512_init(&sha);
    std::uint64_t count = 0;
    bool fetched;
    if (!source.localFolder.empty()) {
        fetched = CopyLocal(source, fetch, sha, count, error);
    } else {
        const DownloadProgress progress = [&](std::uint64_t written, std::uint64_t) {
            return !fetch.progress || fetch.progress(written);
        };
        fetched = HttpDownloadToFile(source.base + fetch.remoteName, fetch.part, fetch.size, sha, progress, count,
                                     error, source.allowLocalHttp);
    }
    if (fetched && count != fetch.size) {
        error = fetch.endedEarly;
        fetched = false;
    } else if (fetched && update::Sha512Hex(sha) != fetch.sha512) {
        error = fetch.mismatch;
        fetched = false;
    } else if (fetched && !SyncFile(fetch.part)) {
        error = "couldn't write the download (is the disk full?)";
        fetched = false;
    }
    if (!fetched) {
        RemoveQuietly(fetch.part);
        return false;
    }
    std::error_code failed;
    fs::rename(fetch.part, fetch.target, failed);
    if (failed) {
        error = fetch.cantRename + failed.message();
        RemoveQuietly(fetch.part);
        return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

Source CurrentSource() {
    Source source;
    source.localFolder = UpdateSourceFolder();
    source.variable = UpdateFromVariable();
    source.base = update::DownloadBase();
    source.host = update::DownloadHost();
    source.key = update::BuiltInPublicKey();
    // Another site, such as a stand-in on this computer: its files must still be signed
    // with the key, so naming a site trusts nothing more.
    if (const char* site = GetEnv("VESK_UPDATE_SITE"); site && *site) {
        source.base = site;
        if (source.base.back() != '/') source.base += '/';
        source.host = HostOf(source.base);
        source.allowLocalHttp = source.base.rfind("http://", 0) == 0;
    }
#ifdef VESK_UPDATE_TEST_KEYS
    // Builds with tests also trust the key VESK_UPDATE_KEY names (64 hex digits), so the
    // game can be tried against a stand-in site signed with a test key. A release build
    // trusts only the maker's key.
    if (const char* hex = GetEnv("VESK_UPDATE_KEY"); hex && std::strlen(hex) == 64) {
        update::PublicKey key{};
        std::size_t length = 0;
        if (sodium_hex2bin(key.data(), key.size(), hex, 64, nullptr, &length, nullptr) == 0 && length == key.size()) {
            source.key = key;
        }
    }
#endif
    return source;
}

std::string HostOf(const std::string& address) {
    std::size_t start = address.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const std::size_t end = address.find_first_of(":/?#", start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

fs::path UpdateSourceFolder() {
    const char* value = GetEnv(UpdateFromVariable().c_str());
    if (!value) return {};
    const std::size_t length = std::strlen(value);
    return length >= 1 && length <= 519 ? fs::path(value) : fs::path();
}

const fs::path& ExecutablePath() {
    static const fs::path path = [] {
        std::error_code error;
        const fs::path exe = fs::read_symlink("/proc/self/exe", error);
        return error ? fs::path() : exe;
    }();
    return path;
}

namespace {
// Read while the program starts: once the program has been swapped, the system names the
// running file by its ".old" name.
[[maybe_unused]] const fs::path& kExecutableAtStart = ExecutablePath();
}  // namespace

std::string WriteTestName() {
    const ProductInfo& info = ProductInfo::Current();
    const char* prefix = info.series && info.series->envPrefix && *info.series->envPrefix ? info.series->envPrefix
                                                                                          : info.code;
    return "." + Lower(prefix ? prefix : "") + "_write_test";
}

bool IsFolderWritable(const fs::path& folder) {
    const fs::path test = folder / WriteTestName();
    const int fd = ::open(test.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::unlink(test.c_str());
    ::close(fd);
    return true;
}

fs::path DownloadFolderFor(const fs::path& executable, bool& nextToGame) {
    nextToGame = IsFolderWritable(executable.parent_path());
    if (nextToGame) return executable.parent_path();
    const char* named = std::getenv("XDG_DOWNLOAD_DIR");
    if (named && fs::path(named).is_absolute()) return MakeFolder(named);
    const char* home = std::getenv("HOME");
    if (home && fs::path(home).is_absolute()) return MakeFolder(fs::path(home) / "Downloads");
    return {};
}

fs::path DownloadFolder(bool& nextToGame) { return DownloadFolderFor(ExecutablePath(), nextToGame); }

bool FetchManifest(Manifest& out, std::string& error) { return FetchManifest(CurrentSource(), out, error); }

bool FetchManifest(const Source& source, Manifest& out, std::string& error) {
    const std::string name = update::ManifestName();
    std::string text;
    if (!source.localFolder.empty()) {
        if (!ReadCappedFile(source.localFolder / name, update::kLargestManifest, text)) {
            error = "no " + name + " in " + source.variable;
            return false;
        }
        if (text.size() > update::kLargestManifest) {
            error = "the reply was too long";
            return false;
        }
    } else {
        HttpOptions options;
        options.cap = update::kLargestManifest;
        options.timeout = 30;
        options.allowLocalHttp = source.allowLocalHttp;
        HttpResult reply = HttpPerform("GET", source.base + name, {}, options);
        if (!reply.ok) {
            error = reply.error;
            return false;
        }
        if (reply.status != 200) {
            error = source.host + " said " + std::to_string(reply.status);
            return false;
        }
        text = std::move(reply.body);
    }
    return update::ParseManifest(text, source.key, out, error);
}

bool IsCurrent(const Manifest& release) { return IsCurrentFile(ExecutablePath(), release); }

bool IsCurrentFile(const fs::path& file, const Manifest& release) {
    File in(OpenToRead(file));
    if (!in) return false;
    crypto_hash_sha512_state sha;
    crypto_hash_sha512_init(&sha);
    std::uint64_t count = 0;
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (std::size_t got; (got = std::fread(block.get(), 1, kBlock, in.get())) > 0;) {
        crypto_hash_sha512_update(&sha, reinterpret_cast<const unsigned char*>(block.get()), got);
        count += got;
    }
    return count == release.size && update::Sha512Hex(sha) == release.sha512;
}

std::vector<fs::path> DataFolders() {
    const fs::path data = vesk::DataFolder();
    // Without a data folder (no usable HOME) there are none, rather than two in the working folder.
    if (data.empty()) return {};
    const char* id = ProductInfo::Current().id;
    return {MakeFolder(data / (id ? id : "")), MakeFolder(data / "shared")};
}

fs::path PackFolder(const PackFile&) {
    // No series of this engine shares packs yet, so every pack is the game's own.
    const std::vector<fs::path> folders = DataFolders();
    return folders.empty() ? fs::path() : folders.front();
}

std::vector<PackFile> PacksToFetch(const Manifest& release, const std::vector<fs::path>& folders) {
    std::vector<PackFile> fetch;
    for (const PackFile& pack : release.packs) {
        if (InstalledPackVersion(pack.name, folders) < pack.version) fetch.push_back(pack);
    }
    return fetch;
}

std::string RemotePackName(const PackFile& pack) { return pack.name + "-" + std::to_string(pack.version) + ".dat"; }

bool DownloadPack(const PackFile& pack, const fs::path& folder, const PackProgress& progress, std::string& error) {
    return DownloadPack(CurrentSource(), pack, folder, progress, error);
}

bool DownloadPack(const Source& source, const PackFile& pack, const fs::path& folder, const PackProgress& progress,
                  std::string& error) {
    Fetch fetch;
    fetch.remoteName = RemotePackName(pack);
    fetch.part = folder / (pack.name + ".dat.new.part");
    fetch.target = folder / (pack.name + ".dat.new");
    fetch.size = pack.size;
    fetch.sha512 = pack.sha512;
    fetch.cantRead = "couldn't read " + fetch.remoteName + " from " + source.variable;
    fetch.endedEarly = fetch.remoteName + " ended early";
    fetch.mismatch = fetch.remoteName + " doesn't match the signed release";
    fetch.cantRename = "couldn't rename " + fetch.remoteName + ": ";
    fetch.progress = progress;
    return FetchFile(source, fetch, error);
}

bool Download(const Manifest& release, const fs::path& folder, std::atomic<float>& progress,
              std::atomic<bool>& cancel, fs::path& outPath, std::string& error) {
    return Download(CurrentSource(), ExecutablePath().filename().string(), release, folder, progress, cancel, outPath,
                    error);
}

bool Download(const Source& source, const std::string& executableName, const Manifest& release,
              const fs::path& folder, std::atomic<float>& progress, std::atomic<bool>& cancel, fs::path& outPath,
              std::string& error) {
    Fetch fetch;
    fetch.remoteName = release.file;
    fetch.part = folder / (executableName + ".new.part");
    fetch.target = folder / (executableName + ".new");
    fetch.size = release.size;
    fetch.sha512 = release.sha512;
    fetch.cantRead = "couldn't read the release from " + source.variable;
    fetch.endedEarly = "the download ended early";
    fetch.mismatch = "the download doesn't match the signed release (it may have been damaged or tampered with)";
    fetch.cantRename = "couldn't rename the download: ";
    fetch.progress = [&](std::uint64_t count) {
        progress = float(double(count) / double(release.size ? release.size : 1));
        return !cancel.load();
    };
    if (!FetchFile(source, fetch, error)) return false;
    // The new program can be run by whoever can read it, as the running one.
    struct stat info;
    if (::stat(fetch.target.c_str(), &info) == 0) {
        ::chmod(fetch.target.c_str(), (info.st_mode & 0777) | ((info.st_mode & 0444) >> 2));
    }
    // The signed information goes beside the new program, so that the install step can
    // check the file against the release again before it swaps anything.
    if (!WriteFileAtomic(ReleaseInfoPath(fetch.target), release.text, 0644)) {
        error = "couldn't write the download (is the disk full?)";
        RemoveQuietly(fetch.target);
        return false;
    }
    outPath = fetch.target;
    return true;
}

fs::path ReleaseInfoPath(const fs::path& newFile) {
    fs::path info = newFile;
    info += ".info";
    return info;
}

bool ReadCappedFile(const fs::path& path, std::uint64_t most, std::string& text) {
    File in(OpenToRead(path));
    if (!in) return false;
    text.clear();
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) {
        text.append(block, got);
        if (text.size() > most) return true;  // one byte more than allowed tells the caller
    }
    return !std::ferror(in.get());
}

}  // namespace vesk::updater
