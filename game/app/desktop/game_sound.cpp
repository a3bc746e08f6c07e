/*
 * Sound starts on a background task, and the frames take it in when it is ready. The future
 * carries that state: Start fills it, Started empties it, and LoadingFrame does nothing until it
 * is empty.
 */
#include "game/app/desktop/game_sound.h"

#include <chrono>

#include "engine/audio/start_audio.h"
#include "engine/foundation/signal_stack.h"
#include "engine/foundation/user_folders.h"

namespace qz {

void GameSound::Start(const std::filesystem::path& root, vesk::Settings& settings) {
    // The root is copied, but the settings are held by reference and must outlive the task.
    start_ = std::async(std::launch::async, [this, root, &settings] {
        const vesk::SignalStack signalStack;
        vesk::app::StartAudio(root, settings, soundBank, audio, musicList, director);
        director.key = "title";
    });
}

bool GameSound::Started(bool wait) {
    // Without wait this only polls, with a zero timeout, so a loading frame is never held up.
    if (start_.valid() && (wait || start_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
        // Taking the result empties the future, so later calls return true at once; an exception
        // from the task is thrown here.
        start_.get();
    }
    return !start_.valid();
}

void GameSound::UpdateMusic(float dt, bool paused) {
    audio.UpdateMusic(director, vesk::FindContentRoot(), dt, paused, nullptr);
}

void GameSound::LoadingFrame(float dt) {
    if (!Started(false)) return;
    UpdateMusic(dt, false);
    audio.Update(dt);
}

}  // namespace qz
