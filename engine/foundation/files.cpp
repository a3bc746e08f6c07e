/*
 * Reads, lists, copies and writes whole files, with the mounted content packs standing behind the
 * disk for everything but writing. The packs are reached through one shared atomic pointer to a
 * table of functions, which each reading helper loads once per call. Reads and folder copies turn
 * to the packs only when the disk has nothing at the path, whereas listings merge both. Writes go
 * through a temporary file that is renamed over the target, and packed files copied out take the
 * same route.
 */
#include "engine/foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstring>
#include <system_error>

#include "engine/foundation/guarded_write.h"
#include "engine/foundation/pack_archive.h"

namespace vesk {
namespace fs = std::filesystem;

namespace {

// Only the pointer is held, never a copy, so the installed table must stay valid for as long as a
// call may still be using it.
std::atomic<const PackFallback*> g_packs{nullptr};

// Acquire pairs with the release in SetPackFallback: a thread that sees the pointer also sees the
// table's functions filled in.
const PackFallback* MountedPacks() { return g_packs.load(std::memory_order_acquire); }

// Closes a descriptor when it goes out of scope unless it was released.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool Close() {
        // The descriptor is forgotten before closing, even if the close fails, so the destructor
        // can't close the same number again after another thread has been given it.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// One write may take only part of the bytes: if 4 of 10 go out, the next round offers the
// remaining 6. On failure errno is left for the caller to read.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(put));
    }
    return true;
}

void SortUnique(std::vector<std::string>& names) {
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

enum class EntryKind { File, Folder };

// Names on disk directly in the folder whose entries are of the kind; links are followed.
void AddDiskNames(const fs::path& folder, EntryKind kind, std::vector<std::string>& names) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that is missing or can't be opened adds no names and is no error to the caller.
    if (ec) return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        // Kept apart from ec so that one entry whose type can't be read is skipped without ending
        // the listing.
        std::error_code typeError;
        const bool match =
            kind == EntryKind::File ? it->is_regular_file(typeError) : it->is_directory(typeError);
        if (match && !typeError) names.push_back(it->path().filename().string());
    }
}

std::vector<std::string> ListEntries(const fs::path& folder, EntryKind kind) {
    std::vector<std::string> names;
    // Pack fall-back: the packs' names in this folder come first, then the disk's.
    if (const PackFallback* packs = MountedPacks()) {
        names = kind == EntryKind::File ? packs->listFiles(folder) : packs->listFolders(folder);
    }
    AddDiskNames(folder, kind, names);
    SortUnique(names);
    return names;
}

}  // namespace

void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which here means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void SetPackFallback(const PackFallback* fallback) { g_packs.store(fallback, std::memory_order_release); }

OutsideRead ReadContentFile(const fs::path& path, FileKind kind, std::string& out) {
    OutsideRead outcome = ReadOutsideFile(path, kind, out);
    const PackFallback* packs = MountedPacks();
    // Pack fall-back: only a file that isn't on disk is looked for in the packs.
    if (outcome.status != ReadStatus::Missing || !packs || !packs->read(path, out)) return outcome;
    // The cap is checked after the packs have filled out, so an oversized text is emptied again; a
    // size exactly at the cap passes.
    if (std::uint64_t(out.size()) > MaxBytes(kind)) {
        out.clear();
        outcome.status = ReadStatus::Refused;
        outcome.why = TooBigReason(kind);
    } else {
        outcome.status = ReadStatus::Read;
    }
    return outcome;
}

bool ReadFile(const fs::path& path, std::string& out, FileKind kind) { return ReadContentFile(path, kind, out).Ok(); }

std::vector<std::string> ListFiles(const fs::path& folder) { return ListEntries(folder, EntryKind::File); }

std::vector<std::string> ListFolders(const fs::path& folder) { return ListEntries(folder, EntryKind::Folder); }

bool CopyFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_directory(from, ec)) {
        fs::create_directories(to, ec);
        // A failure to make the destination is dropped here because the copy that follows reports
        // its own.
        ec.clear();
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
        return !ec;
    }
    // Pack fall-back: a folder that is not on disk is copied out of the packs.
    const PackFallback* packs = MountedPacks();
    if (!packs) return false;
    bool ok = true;
    for (const std::string& relative : packs->listTree(from)) {
        // A packed name is not trusted to stay inside the destination.
        if (!IsSafePackPath(relative)) {
            ok = false;
            continue;
        }
        const fs::path target = to / fs::path(relative);
        // This error needs no handling: without the folder the write below fails and clears ok.
        std::error_code ignored;
        fs::create_directories(target.parent_path(), ignored);
        std::string bytes;
        if (!packs->read(from / fs::path(relative), bytes) || !WriteFileAtomic(target, bytes)) ok = false;
    }
    return ok;
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, unsigned permissions) {
    std::string ignored;
    return WriteFileAtomic(path, bytes, permissions, ignored);
}

// The order carries the guarantee: the bytes are written and flushed before the rename, so the
// target's name never points to a half-written file after a crash. Each step runs only if those
// before it succeeded, except the close, which always happens. On success error is left as it was.
bool WriteFileAtomic(const fs::path& path, std::string_view bytes, unsigned permissions, std::string& error) {
    fs::path temp;
    FileHandle file(CreateTempFile(path, permissions, temp));
    if (file.Get() < 0) {
        // errno must be read straight after the failed creation, before another call can change
        // it.
        error = WriteFailureText(errno);
        return false;
    }
    bool ok = WriteAll(file.Get(), bytes);
    ok = ok && ::fsync(file.Get()) == 0;
    // The first failing step's errno is the reason; a failed close sets its own.
    int failure = ok ? 0 : errno;
    if (!file.Close() && ok) {
        ok = false;
        failure = errno;
    }
    // The temporary file lies beside the target and so on the same file system, where rename swaps
    // the name in one step.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        error = WriteFailureText(failure);
        ::unlink(temp.c_str());
        return false;
    }
    // Flushes the folder entry so the new name survives a power cut; its outcome doesn't change
    // the result, as the file is already in place.
    SyncFolder(path.parent_path());
    return true;
}

// The codes are read as failures of creating or replacing a file, so ENOENT speaks of the folder
// above it and not of the file itself. Codes without a sentence of their own get the general text.
std::string WriteFailureText(int code) {
    switch (code) {
        case EACCES:
        case EPERM: return "its folder can't be written (permission denied)";
        case EROFS: return "the disk is read-only";
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EISDIR:
        case ENOTEMPTY:
        case EEXIST: return "a folder is in its place";
        case ENOENT:
        case ENOTDIR: return "its folder couldn't be made";
        case EFBIG: return "it would pass the system's limit on file sizes";
        default: return ErrorText(code);
    }
}

}  // namespace vesk
