// The game carried on between runs.
#include "game/app/desktop/saved_game_file.h"

#include <cstdio>
#include <system_error>

#include "engine/foundation/set_aside.h"
#include "engine/foundation/user_documents.h"
#include "engine/foundation/user_saves.h"
#include "game/app/desktop/app_parts.h"
#include "game/app/saved_game.h"

namespace qz {

void SavedGameFile::Delete() {
    if (!stuck_) vesk::RemoveUserFile(vesk::UserDataKind::Autosave, kSavedGameName);
}

bool SavedGameFile::Save() {
    const Session& session = parts_.session;
    // Until start-up has finished the game in "game.json" has not been carried on yet: a
    // suspend or a quit then must neither overwrite nor delete it. Nor may a damaged saved
    // game that couldn't be set aside.
    if (session.watching || parts_.startup.startingUp || parts_.startup.loading || stuck_) return false;
    if (!session.world.running || session.world.outcome != 0) {
        Delete();
        return false;
    }
    const vesk::json::Value document = SavedGameDocument(session, parts_.triggers, parts_.scoreBlock.gameReason);
    return vesk::WriteUserFile(vesk::UserDataKind::Autosave, kSavedGameName, vesk::json::ToText(document, -1));
}

bool SavedGameFile::Load() {
    const std::filesystem::path path = vesk::UserDataPath(vesk::UserDataKind::Autosave, kSavedGameName);
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, error))) return false;
    std::string text;
    CarriedGame carried;
    const vesk::OutsideRead read =
        vesk::ReadUserDocument(vesk::UserDataKind::Autosave, kSavedGameName, vesk::FileKind::SavedGame, text);
    if (read.Ok()) {
        carried = ReadSavedGame(text, parts_.session, parts_.triggers);
    } else {
        // The file's own sentence goes to the log as the other player files' do; the title
        // gives the player the fuller one below.
        std::fprintf(stderr, "orbalune: %s\n", read.Sentence().c_str());
        carried.damage = std::filesystem::is_directory(path, error) ? "a folder is in its place"
                         : read.why.empty()                         ? "it can't be read"
                                                                    : read.why;
    }
    if (!carried.damage.empty()) {
        SetAside(path, carried.damage);
        return false;
    }
    if (!carried.carried) return false;
    parts_.scoreBlock.nextGameReason = carried.reason;
    parts_.lastOutcome = 0;
    parts_.eventsCursor = 0;
    parts_.eventsStarts = parts_.session.starts;
    World::EventsSince(parts_.eventsCursor, parts_.session.world);
    return true;
}

void SavedGameFile::SetAside(const std::filesystem::path& path, const std::string& damage) {
    // The player's game is never lost without a word: the file is kept beside as
    // "game.json.bad" (the newest damaged one), where no later save or quit touches it.
    const std::string lost = "The game last played couldn't be carried on: " + damage + ".";
    const vesk::SetAside aside = vesk::SetAsideEntry(path);
    if (aside.Moved()) {
        parts_.notices.AddMessage(lost + " The file is " + aside.KeptWords(true) + ".");
        return;
    }
    stuck_ = true;
    parts_.notices.AddMessage(lost + " It couldn't be set aside (" + aside.error + "), so " + path.string() +
                              " is left as it is and no game is saved over it.");
}

}  // namespace qz
