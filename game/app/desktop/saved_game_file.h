#pragma once
// The game carried on between runs in "game.json": saved at suspend, at each autosave and at
// quit, carried on at start-up, deleted once its level is over. A damaged one is kept beside
// as "game.json.bad" and the player is told; one that can't be moved stays where it is and is
// never saved over.
#include <filesystem>
#include <string>

namespace qz {

struct AppParts;

class SavedGameFile {
public:
    explicit SavedGameFile(AppParts& parts) : parts_(parts) {}

    // Saves the game in play; with none, or one that is over, deletes the file instead.
    bool Save();
    // Carries on the saved game; true when one was.
    bool Load();
    // Deletes "game.json", unless a damaged one couldn't be set aside.
    void Delete();

private:
    void SetAside(const std::filesystem::path& path, const std::string& damage);

    AppParts& parts_;
    bool stuck_ = false;  // a damaged saved game couldn't be set aside
};

}  // namespace qz
