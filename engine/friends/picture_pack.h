#pragma once
// The picture pack: the players' pictures that the service publishes, kept unpacked in
// the folder "pack" of the friends folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::friends {

struct PackPicture {
    std::int32_t id = 0;
    std::string name;
    std::string file;
};

// A path inside the pack: 1 to 200 characters of letters, digits, "-", ".", "/" and "_",
// not beginning with "/" and without "..".
bool IsSafePackPath(std::string_view path);

// Reads "pack/manifest.json" of the friends folder: the pictures (numbers above 0 with a
// safe file), sorted by number, and the pack's id. False when there is no readable manifest.
bool ParsePackManifest(const std::filesystem::path& folder, std::vector<PackPicture>& pictures,
                       std::int64_t& packId);

// Unpacks zip bytes into the folder: every entry that is not a folder and has a safe name,
// in the archive's order. False with error "not a zip" when the bytes are no archive,
// or "damaged" when an entry could not be read or written. The scratch file holds the
// bytes while they are read and is removed afterwards.
bool UnpackZip(std::string_view bytes, const std::filesystem::path& scratch, const std::filesystem::path& folder,
               std::string& error);

}  // namespace vesk::friends
