#pragma once
// Game audio start-up: reads the sound bank and the music list from the game's data,
// starts the audio engine, applies the player's settings and starts the track director.
#include <filesystem>

#include "engine/audio/audio_engine.h"
#include "engine/audio/music_list.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/track_director.h"
#include "engine/foundation/settings.h"

namespace vesk::app {

// The heartbeat's definition, added when the bank has no "heartbeat" of its own.
SoundDef HeartbeatDef();

// True when the engine started. Missing or broken audio files never stop the game: what
// failed is left out (and the engine's status text tells the player why sound is off).
bool StartAudio(const std::filesystem::path& contentFolder, const Settings& settings, SoundBank& bank,
                AudioEngine& engine, MusicList& list, TrackDirector& director);

// Applies the eight volumes of the settings (master, then the categories) and the mute.
void ApplyVolumes(const Settings& settings, AudioEngine& engine);

}  // namespace vesk::app
