#pragma once
// Setting a damaged file aside: whatever stands where one of the player's files belongs and
// can't be read (a damaged file, a folder, a pipe, a link) is moved whole to "<name>.bad"
// beside it, so that the player keeps it and the game's next save goes to a fresh file.
// Nothing is ever deleted: an older "<name>.bad" of any kind is kept under a numbered name.
#include <filesystem>
#include <string>

namespace vesk {

// The most older copies kept beside a file, "<name>.bad.1" to "<name>.bad.99"; with all of
// them taken nothing more is set aside, and the caller leaves the damaged file where it is.
inline constexpr int kMostOlderCopies = 99;

struct SetAside {
    std::filesystem::path kept;   // where the entry now is, "<path>.bad"; empty when not moved
    std::filesystem::path older;  // where an older "<path>.bad" went, "<path>.bad.1"; empty when none
    std::string error;            // why nothing was moved, short and lower-case

    bool Moved() const { return !kept.empty(); }
    // What was kept where, for a sentence: "kept as settings.ini.bad (the older copy as
    // settings.ini.bad.1)", with file names or with whole paths.
    std::string KeptWords(bool wholePaths) const;
};

// Moves the entry at the path aside as above. Nothing is moved while this copy saves nothing
// (another copy has the folder: the error is that reason), nor when nothing is at the path.
SetAside SetAsideEntry(const std::filesystem::path& path);

}  // namespace vesk
