#pragma once
// Where start-up stands: the game's data being read on the loading task, and what went wrong
// on the way, told to the player once loading ends. Start-up (app_startup.cpp) and the frame
// write it; the saved game and the still screens read it.
#include <filesystem>
#include <future>
#include <string>

#include "game/app/game_data.h"

namespace qz {

struct StartupState {
    std::future<GameData> loadingTask;  // the data read on the loading task, handed over whole
    bool loading = false;
    // From the start of Init until start-up has finished: the saved game is left alone, since
    // the game it would save (or delete) has not been read yet.
    bool startingUp = false;
    bool loadingFramesAllowed = true;  // off once start-up is over: its frames draw no more
    bool packsMounted = false;         // the data's packs are mounted, and the splash's pictures decoding
    // Start-up has finished, and the update check and the friends service are still to begin,
    // once the title has been shown (or another screen has come first).
    bool onlineDue = false;
    double loadingStart = 0;
    double lastLoadingFrame = -1;
    std::string packProblems;
    std::string loadingError;
    // The player's files that were there but couldn't be read, a sentence each; shown with
    // start-up's message once loading ends.
    std::string fileProblems;

    // Whether a loading frame is to be drawn now: the first, and then one every 1/30 s at most.
    // On a quick machine start-up so goes from the first straight to the title without drawing
    // the ones between, which would have been seen for a few milliseconds each.
    static constexpr double kLoadingFrameGap = 1.0 / 30;
    bool LoadingFrameDue(double now) const { return lastLoadingFrame < 0 || now - lastLoadingFrame >= kLoadingFrameGap; }

    // Keeps a sentence about a player's file that couldn't be read (nothing for an empty
    // one), and writes it to standard error at once. Given the file's path, the file is
    // moved aside first (as "<name>.bad"), so the next save neither replaces nor fails on it;
    // one that can't be moved aside stays, and no save goes over it.
    void FileProblem(const std::string& sentence, const std::filesystem::path& path = {});
};

}  // namespace qz
