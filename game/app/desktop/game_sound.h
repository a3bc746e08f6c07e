#pragma once
// The game's sound: the engine, the bank, the music list and the track director. It starts on
// a task of its own while loading, since opening the output device can take a while (a sound
// server that is slow to answer); until the task has finished nothing else touches any of them.
#include <filesystem>
#include <future>

#include "engine/audio/audio_engine.h"
#include "engine/audio/music_list.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/track_director.h"
#include "engine/foundation/settings.h"

namespace qz {

class GameSound {
public:
    // Starts the sound on its task, the title's music chosen.
    void Start(const std::filesystem::path& root, vesk::Settings& settings);
    // Takes in the finished start (waiting for it when asked); true once sound has started.
    bool Started(bool wait);
    // The music for the director's scene, held while paused.
    void UpdateMusic(float dt, bool paused);
    // The loading frames' music, once sound has started.
    void LoadingFrame(float dt);

    vesk::SoundBank soundBank;
    vesk::AudioEngine audio;
    vesk::MusicList musicList;
    vesk::TrackDirector director;

private:
    std::future<void> start_;
};

}  // namespace qz
