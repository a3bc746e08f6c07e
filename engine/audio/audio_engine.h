#pragma once
// The engine's sound system: the output chain (a mastering voice and one submix voice per
// category), the decoded effect sounds, the effect voices that play, the music streams
// and the mixer thread that feeds them.
//
// Every call comes from the main thread. The mixer thread fades, retires and refills the
// music streams; the engine mutex guards the stream list, the streams' fade fields and
// the music gain. Effect voices, clips and the rest are touched by the main thread only.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/ogg_stream.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/wav_reader.h"

namespace vesk {

class TrackDirector;

// A request to play a named effect at a position.
struct SoundRequest {
    std::string name;
    float x = 0, y = 0, z = 0;
    float gain = 1;
};

class AudioEngine {
public:
    using Listener = AudioListener;

    struct Clip {
        const SoundDef* def = nullptr;  // owned by the sound bank or by the engine
        SoundSamples samples;
    };

    // One playing effect.
    struct Voice {
        std::unique_ptr<AudioVoice> source;
        const Clip* clip = nullptr;
        bool looping = false;
        float x = 0, y = 0, z = 0;
        float gain = 1;
        float pitch = 1;        // the caller's multiplier, 0.25..4
        float randomPitch = 1;  // drawn once at the start
        float lastPitch = -1;
        float fade = 1, fadeTarget = 1;
        float lastGain = -1;
        float lastPan = -2;
    };

    // One playing music track.
    struct Stream {
        static constexpr std::uint32_t kBufferFrames = 9600;
        static constexpr int kBufferCount = 4;

        std::uint64_t id = 0;
        OggStream ogg;
        std::unique_ptr<AudioVoice> voice;
        std::array<std::vector<std::int16_t>, kBufferCount> buffers;
        int next = 0;
        bool loop = false;
        bool pausesWithGame = false;
        bool ended = false;
        float gain = 1;    // the fade position
        float target = 1;  // 0 or 1
        float rate = 1;    // gain units a second
        float lastVolume = -1;
    };

    // Where the newest stream is, for the Sound menu.
    struct NowPlaying {
        bool present = false;
        double positionSeconds = 0;
        double lengthSeconds = 0;
        float volume = 0;
    };

    // The device comes from the factory at Start; by default FAudio. Without the mixer
    // thread (for tests) the caller runs MixerTurn itself.
    explicit AudioEngine(AudioDeviceFactory factory = MakeFAudioDevice, bool mixerThread = true);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the device and builds the output chain; true when sound is on.
    bool Start();
    // Tears everything down; safe when never started and more than once.
    void Stop();

    // Starts decoding every sound of the bank in the background, each file relative to
    // folder. The bank must outlive the engine's use of it. Does nothing while sound is off
    // or once a load has been started.
    void LoadAsync(const SoundBank& bank, const std::filesystem::path& folder);
    // Adds a sound whose samples are already made; only before the load is taken in.
    void AddSound(const SoundDef& def, const SoundSamples& samples);
    const Clip* FindClip(std::string_view name) const;

    // Slot -1 (any negative) is the master, 0..6 a category; higher slots do nothing.
    void SetVolume(int slot, float value);
    void SetMuted(bool muted);
    void SetPaused(bool paused);

    // Plays a named effect at the listener's position, or drops it silently.
    void Play(std::string_view name, float gain = 1);
    void PlayAt(const SoundRequest& request);

    // Once a frame with the frame's time step: the clock, the finished load, ducking and
    // the voices' fades and parameters.
    void Update(float dt);

    // Music. Starts a stream of an Ogg Vorbis file; the mixer thread fills its buffers.
    bool StartStream(const std::filesystem::path& path, bool loop, float fadeIn, bool pausesWithGame);
    // Once a frame: carries out the director's cue. freeze stops the director's timers;
    // the link player is called with a spoken link's sound id and may be empty.
    void UpdateMusic(TrackDirector& director, const std::filesystem::path& folder, float dt, bool freeze,
                     const std::function<void(const std::string&)>& linkPlayer);
    // One turn of the mixer thread: fades and retires streams under the mutex, then
    // refills the ones that need data outside it.
    void MixerTurn(float dt);
    // Sets the music gain (clamped to 0..4) and makes every stream apply it anew.
    void SetMusicGain(float gain);
    NowPlaying GetNowPlaying();

    // Blocks until the background load, if any, has finished (Update still takes it in).
    void WaitForLoad();

    bool Running() const { return running_.load(); }
    bool Loaded() const { return loaded_; }
    bool Muted() const { return muted_; }
    bool Paused() const { return paused_; }
    float MasterVolume() const { return master_; }
    float CategoryVolume(int category) const { return volumes_[std::size_t(category)]; }
    float DuckLevel() const { return duck_; }
    float Clock() const { return clock_; }
    float MusicGain();
    const std::string& Status() const { return status_; }
    const std::vector<Voice>& Voices() const { return voices_; }
    std::size_t StreamCount();
    // Where sounds are heard from; callers place their sounds relative to it.
    const Listener& GetListener() const { return listener_; }

private:
    void MixerLoop();
    void UpdateStreams(float dt, std::vector<Stream*>& refill);
    void RefillStream(Stream& stream);
    void StartVoice(const Clip& clip, const SoundRequest& request, float fadeIn, float pitch);
    void ApplyVoice(Voice& voice, bool force);
    void RemoveVoice(std::size_t index);
    void ApplyCategoryVolume(int category);
    void AdoptLoad();
    bool Evict(int priority);

    AudioDeviceFactory factory_;
    bool useMixerThread_;
    std::unique_ptr<AudioDevice> device_;
    bool mastering_ = false;
    std::array<std::unique_ptr<AudioVoice>, kAudioCategoryCount> submixes_;

    std::array<float, kAudioCategoryCount> volumes_;
    float duck_ = 1;

    std::vector<Clip> clips_;
    std::vector<std::unique_ptr<SoundDef>> extraDefs_;
    std::vector<Clip> pendingClips_;
    NameIndex<std::size_t> nameIndex_;
    std::future<std::vector<Clip>> load_;
    bool loaded_ = false;

    std::vector<Voice> voices_;
    std::unordered_map<const Clip*, float> cooldowns_;
    Listener listener_;
    float clock_ = 0;
    float master_ = 0.5f;
    bool muted_ = false;
    bool paused_ = false;
    std::string status_ = "Sound is off";
    std::uint32_t pitchState_ = 0x9e3779b9u;

    std::vector<std::unique_ptr<Stream>> streams_;
    std::mutex mutex_;
    std::thread mixer_;
    std::atomic<bool> running_{false};
    float musicGain_ = 0.5f;
    std::uint64_t lastStreamId_ = 0;
};

}  // namespace vesk
