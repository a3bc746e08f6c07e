#pragma once
// The engine's read-only reader of zip archives, as used by the content packs.
//
// A ZipFile keeps one archive open, reads its central directory into an index of
// entries and reads single entries on demand, stored or deflated, checking each
// entry's CRC-32. There is no zip64, no encryption, no other compression method and
// no writing. Every read goes to an explicit file offset, so once the directory has
// been read any number of threads may read entries of one open ZipFile at once.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk {

// One file of an archive as the index knows it.
struct PackEntry {
    std::uint64_t pack = 0;            // the number of the pack that holds the entry
    std::uint64_t offset = 0;          // where the entry's local header starts
    std::uint32_t compressedSize = 0;  // bytes of stored or deflated data
    std::uint32_t size = 0;            // bytes of the entry's contents
    std::uint32_t crc = 0;             // CRC-32 of the contents
    std::uint16_t method = 0;          // 0 stored, 8 deflated
};

// Entries by normalised name: "\" turned into "/" and ASCII letters in lower case.
using PackIndex = std::unordered_map<std::string, PackEntry>;

// One entry of an archive's directory as it is stored: the name exactly as written, whether
// it stands for a folder (a name ending in "/" or the directory attribute), and where its
// data lies (the pack number is left 0).
struct ZipListing {
    std::string name;
    bool folder = false;
    PackEntry entry;
};

inline constexpr std::uint16_t kZipStored = 0;
inline constexpr std::uint16_t kZipDeflated = 8;

// The name under which an entry is indexed: every "\" becomes "/", A to Z become a to z,
// every other byte (UTF-8 included) stays.
std::string NormalisePackName(std::string_view name);

// Whether a packed file's path, taken relative to a folder, stays inside that folder when
// joined onto another: not empty, no leading "/", no "\" and no ".." part.
bool IsSafePackPath(std::string_view relative);

class ZipFile {
public:
    ZipFile() = default;
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;
    ZipFile(ZipFile&& other) noexcept;
    ZipFile& operator=(ZipFile&& other) noexcept;
    ~ZipFile();

    // Closes a file already open, then opens the path for reading. Fails, leaving nothing
    // open, when the path can't be opened, isn't a regular file or is empty.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return handle_ >= 0; }
    // The file's size in bytes; above 0 whenever a file is open.
    std::uint64_t Size() const { return size_; }

    // Reads count bytes at the offset; false when they don't all lie inside the file or
    // the read fails. A count of 0 gives true.
    bool ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) const;

    // Adds the archive's entries to the index (the first entry of a name wins) and their
    // number, duplicates included, to entryCount. On failure the error text is one of
    // "too small", "can't read", "not a zip archive", "damaged directory", "can't read
    // the directory", "damaged directory entry", "<name>: unsupported compression" or
    // "<name>: zip64 is not supported"; entries added before the error stay.
    bool ReadDirectory(std::uint64_t pack, PackIndex& index, std::uint64_t& entryCount, std::string& error) const;

    // Every entry of the central directory in its stored order, folders and every
    // compression method included. On failure (the first six errors of ReadDirectory)
    // the entries read before the damage stay in the listing.
    bool ListDirectory(std::vector<ZipListing>& listing, std::string& error) const;

    // Reads one entry's contents. False for a missing local header, data outside the
    // file, a failed inflate, a wrong length or a CRC mismatch.
    bool ReadEntry(const PackEntry& entry, std::string& contents) const;

    // The pack's version: the whole part of the number "version" in the entry
    // "packs/<name>.json"; 0 when there is no such entry or no such number.
    int ReadVersion(std::string_view name) const;

private:
    int handle_ = -1;
    std::uint64_t size_ = 0;
};

// The version that a pack's "packs/<name>.json" entry in the index declares (see
// ZipFile::ReadVersion); used when the directory has been read already.
int PackVersionFromIndex(const ZipFile& zip, const PackIndex& index, std::string_view name);

}  // namespace vesk
