// Feeds arbitrary bytes to the pack archive reader as a file: reading the directory, every
// entry and the pack version must never crash, hang or allocate what the file can't back.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/pack_archive.h"

namespace {

// One in-memory file for the whole run, opened by its /proc path like any pack file.
int MemoryFile() {
    static const int fd = memfd_create("pack", MFD_CLOEXEC);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = MemoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)) return 0;

    vesk::ZipFile zip;
    if (!zip.Open("/proc/self/fd/" + std::to_string(fd))) return 0;
    vesk::PackIndex index;
    std::uint64_t count = 0;
    std::string error;
    zip.ReadDirectory(0, index, count, error);
    std::string contents;
    for (const auto& [name, entry] : index) zip.ReadEntry(entry, contents);
    zip.ReadVersion("core");
    return 0;
}
