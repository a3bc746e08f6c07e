#include "engine/foundation/guarded_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "engine/foundation/files.h"
#include "engine/foundation/user_saves.h"

namespace vesk {
namespace fs = std::filesystem;

namespace {

// Names tried before giving up: each further one is only needed for a folder in the way.
constexpr int kTempNamesTried = 8;

std::atomic<unsigned> g_tempCount{0};

// Removes whatever isn't a folder at the path without opening it; a link goes, not its target.
void RemoveUnlessFolder(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(path.c_str());
}

}  // namespace

void IgnoreFileSizeSignal() {
    // Set again at every write rather than once: cheap beside the write, and it holds even
    // where something else set the signal back meanwhile.
    std::signal(SIGXFSZ, SIG_IGN);
}

int CreateNewFile(const fs::path& path, unsigned permissions) {
    IgnoreFileSizeSignal();
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), flags, mode_t(permissions));
    if (fd < 0 && errno == EEXIST) {
        RemoveUnlessFolder(path);
        fd = ::open(path.c_str(), flags, mode_t(permissions));
    }
    // The umask may have taken more than a private file asks for, never less.
    if (fd >= 0 && permissions != 0666) ::fchmod(fd, mode_t(permissions));
    return fd;
}

std::FILE* OpenNewFile(const fs::path& path) {
    const int fd = CreateNewFile(path, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
}

int CreateTempFile(const fs::path& target, unsigned permissions, fs::path& temp) {
    fs::path older = target;
    older += ".tmp";
    RemoveUnlessFolder(older);
    const std::string stem = target.string() + "." + std::to_string(::getpid()) + "-";
    for (int tried = 0; tried < kTempNamesTried; ++tried) {
        // Only a run with this process id makes this name: what is there was left by one
        // that was killed, and goes (unless it is a folder, which the next name avoids).
        temp = stem + std::to_string(g_tempCount.fetch_add(1)) + ".tmp";
        const int fd = CreateNewFile(temp, permissions);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temp.clear();
    errno = error;
    return -1;
}

std::FILE* OpenLogFile(const fs::path& path, LogStart start, std::string& why) {
    IgnoreFileSizeSignal();
    why = SavesRefused();
    if (!why.empty()) return nullptr;
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                      (start == LogStart::Append ? O_APPEND : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // A link (ELOOP) or a pipe no one reads (ENXIO) is named as any other such entry is.
        why = errno == ELOOP || errno == ENXIO ? "it isn't a plain file" : WriteFailureText(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "it isn't a plain file";
        ::close(fd);
        return nullptr;
    }
    // Emptied only once it is known to be a plain file: O_TRUNC would act before the check.
    if (start == LogStart::Empty && ::ftruncate(fd, 0) != 0) {
        why = WriteFailureText(errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, start == LogStart::Append ? "a" : "w");
    if (file == nullptr) {
        why = ErrorText(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace vesk
