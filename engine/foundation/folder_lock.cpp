#include "engine/foundation/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "engine/foundation/outside_file.h"

namespace vesk {
namespace {

struct HeldLock {
    std::mutex mutex;
    int fd = -1;
};

HeldLock& Held() {
    static HeldLock held;
    return held;
}

FolderLock Unavailable(std::string* why, const std::string& reason) {
    if (why != nullptr) *why = reason;
    return FolderLock::Unavailable;
}

}  // namespace

FolderLock LockFolder(const std::filesystem::path& folder, std::string* why) {
    HeldLock& held = Held();
    const std::lock_guard guard(held.mutex);
    if (held.fd >= 0) return FolderLock::Taken;
    if (folder.empty()) return Unavailable(why, "there's no user folder");
    const std::filesystem::path path = folder / kFolderLockName;
    const std::string named = std::string(kFolderLockName) + " can't be opened: ";
    // A read-only folder that already holds the lock file can still be locked through it; an
    // entry that is not a plain file is never waited on.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    const int createError = errno;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A lock file that isn't there is named by why it couldn't be made.
        const int error = errno == ENOENT ? createError : errno;
        return Unavailable(why, named + (error == ELOOP ? "it isn't a plain file" : ErrorText(error)));
    }
    // Another copy would lock a different file through a link's new target, or the same
    // pipe or folder: only a plain file is a lock every copy agrees on.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Unavailable(why, named + "it isn't a plain file");
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return FolderLock::HeldByAnother;
        return Unavailable(why, std::string(kFolderLockName) + " can't be locked: " + ErrorText(error));
    }
    held.fd = fd;
    return FolderLock::Taken;
}

void UnlockFolder() {
    HeldLock& held = Held();
    const std::lock_guard guard(held.mutex);
    if (held.fd < 0) return;
    ::close(held.fd);
    held.fd = -1;
}

}  // namespace vesk
