#pragma once
// The cues' sink in the game: sounds through the audio engine, rumble through the pad.
#include <functional>

#include "engine/audio/audio_engine.h"
#include "game/screens/play_cues.h"

namespace qz {

class AudioCueSink : public CueSink {
public:
    using RumbleFn = std::function<void(float low, float high, float seconds)>;
    AudioCueSink(vesk::AudioEngine* audio, RumbleFn rumble) : audio_(audio), rumble_(std::move(rumble)) {}

    void Play(std::string_view sound, float gain) override {
        if (audio_ != nullptr) audio_->Play(sound, gain);
    }
    void Rumble(float low, float high, float seconds) override {
        if (rumble_) rumble_(low, high, seconds);
    }

private:
    vesk::AudioEngine* audio_;
    RumbleFn rumble_;
};

}  // namespace qz
