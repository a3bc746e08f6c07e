#pragma once
// The small device interface between the audio engine and the sound library: an output
// chain of a mastering voice, submix voices and source voices, shaped like XAudio2. The
// engine's rules only ever talk to this interface, so a recording fake can check them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vesk {

struct VoiceState {
    std::uint32_t buffersQueued = 0;
    std::uint64_t samplesPlayed = 0;  // frames played since the voice was made
};

// One submix or source voice. Destroying the object destroys the voice.
class AudioVoice {
public:
    virtual ~AudioVoice() = default;

    // Queues 16-bit interleaved samples. The memory must stay valid and unchanged until
    // the buffer has played. The last buffer of a sound is marked as the end of its stream.
    virtual bool Submit(const std::int16_t* samples, std::size_t count, bool endOfStream) = 0;
    virtual void Start() = 0;
    // Stopping keeps the position: a started voice continues where it stopped.
    virtual void Stop() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetFrequencyRatio(float ratio) = 0;
    // The levels towards the voice's one destination of two channels: for the left, then
    // the right output channel, the level of each source channel.
    virtual void SetOutputMatrix(int sourceChannels, const float* levels) = 0;
    // The state, with the played-sample count only when asked for (it costs a lock).
    virtual VoiceState GetState(bool withSamplesPlayed) = 0;
};

struct PcmFormat {
    int channels = 0;
    int sampleRate = 0;
};

// The sound library's engine. Each step of opening it can fail on its own, so the engine
// can say which one did.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Whether the library is there at all.
    virtual bool Load() = 0;
    // Makes the library's engine object.
    virtual bool CreateEngine() = 0;
    // Opens the output device with a mastering voice of that format.
    virtual bool CreateMasteringVoice(int channels, int sampleRate) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual std::unique_ptr<AudioVoice> CreateSubmixVoice(int channels, int sampleRate) = 0;
    // A source voice of 16-bit PCM that sends only to the given submix.
    virtual std::unique_ptr<AudioVoice> CreateSourceVoice(PcmFormat format, float maxFrequencyRatio,
                                                          AudioVoice& send) = 0;
    // Destroys the mastering voice, releases the engine object and frees the library.
    // Every other voice must have been destroyed first.
    virtual void Close() = 0;
};

using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

// The device over FAudio, which plays through SDL's audio output.
std::unique_ptr<AudioDevice> MakeFAudioDevice();

}  // namespace vesk
