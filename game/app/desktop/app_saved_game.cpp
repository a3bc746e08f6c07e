// The game carried on between runs, and the bookkeeping when a level ends.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/foundation/set_aside.h"
#include "engine/foundation/user_documents.h"
#include "engine/foundation/user_saves.h"
#include "game/app/desktop/app.h"
#include "game/app/saved_game.h"

namespace qz {

void App::DeleteSavedGame() {
    if (!savedGameStuck) vesk::RemoveUserFile(vesk::UserDataKind::Autosave, kSavedGameName);
}

bool App::SaveGame() {
    // Until start-up has finished the game in "game.json" has not been carried on yet: a
    // suspend or a quit then must neither overwrite nor delete it. Nor may a damaged saved
    // game that couldn't be set aside.
    if (session.watching || startup.startingUp || startup.loading || savedGameStuck) return false;
    if (!Playing() || session.world.outcome != 0) {
        DeleteSavedGame();
        return false;
    }
    const vesk::json::Value document = SavedGameDocument(session, triggers, scoreBlock.gameReason);
    return vesk::WriteUserFile(vesk::UserDataKind::Autosave, kSavedGameName, vesk::json::ToText(document, -1));
}

bool App::LoadGame() {
    const std::filesystem::path path = vesk::UserDataPath(vesk::UserDataKind::Autosave, kSavedGameName);
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, error))) return false;
    std::string text;
    CarriedGame carried;
    const vesk::OutsideRead read =
        vesk::ReadUserDocument(vesk::UserDataKind::Autosave, kSavedGameName, vesk::FileKind::SavedGame, text);
    if (read.Ok()) {
        carried = ReadSavedGame(text, session, triggers);
    } else {
        // The file's own sentence goes to the log as the other player files' do; the title
        // gives the player the fuller one below.
        std::fprintf(stderr, "orbalune: %s\n", read.Sentence().c_str());
        carried.damage = std::filesystem::is_directory(path, error) ? "a folder is in its place"
                         : read.why.empty()                         ? "it can't be read"
                                                                    : read.why;
    }
    if (!carried.damage.empty()) {
        SetAsideSavedGame(path, carried.damage);
        return false;
    }
    if (!carried.carried) return false;
    scoreBlock.nextGameReason = carried.reason;
    lastOutcome = 0;
    eventsCursor = 0;
    eventsStarts = session.starts;
    World::EventsSince(eventsCursor, session.world);
    Notice("Carrying on: " + GameSummary());
    return true;
}

void App::SetAsideSavedGame(const std::filesystem::path& path, const std::string& damage) {
    // The player's game is never lost without a word: the file is kept beside as
    // "game.json.bad" (the newest damaged one), where no later save or quit touches it.
    const std::string lost = "The game last played couldn't be carried on: " + damage + ".";
    const vesk::SetAside aside = vesk::SetAsideEntry(path);
    if (aside.Moved()) {
        AddMessage(lost + " The file is " + aside.KeptWords(true) + ".");
        return;
    }
    savedGameStuck = true;
    AddMessage(lost + " It couldn't be set aside (" + aside.error + "), so " + path.string() +
               " is left as it is and no game is saved over it.");
}

void App::FinishLevel() {
    const World& world = session.world;
    if (!Playing() || world.outcome == lastOutcome) return;
    lastOutcome = world.outcome;
    if (world.outcome == 0) return;

    if (!session.watching && !session.lastReplay.IsNull()) {
        vesk::WriteUserFile(vesk::UserDataKind::Replays, kLastReplayName, vesk::json::ToText(session.lastReplay, -1));
    }
    resultWhyNot = FinishedGameReason(scoreBlock, world.level);
    resultCounts = resultWhyNot.empty();
    if (resultCounts) {
        RecordFinishedLevel(settings, world);
        friendsLink.ReportFinishedLevel();
    }
    if (scoreBlock.gameReason.empty() && !world.level.user && world.outcome == 1) {
        medals.LevelWon(world.level, StarsFor(world.level, world.score));
    }
    settings.Save();
    play.result.Open(resultCounts, resultWhyNot);
    sound.audio.Play(world.outcome == 1 ? "m_win" : "m_fail", 1);
    Rumble(0.3f, 0.6f, 0.5f);
    DeleteSavedGame();
}

void App::StartAfresh() {
    ForgetScores(settings);
    settings.Save();
    DeleteSavedGame();
    const bool onPlayScreen = screen == 1;
    session = qz::Session();
    play.result.resultShown = false;
    navigator.Show(ScreenId::kTitle);
    if (onPlayScreen && session.speed != 0) session.speed = 0;
    Notice("Started afresh.");
}

}  // namespace qz
