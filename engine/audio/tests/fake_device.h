#pragma once
// A recording fake of the audio device: every voice it makes keeps a log of what the
// engine asked of it (also after the engine destroyed it), and each step of opening the
// device can be made to fail. Tests play a voice out by setting its queued count.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace vesk::testing {

struct FakeVoiceLog {
    bool source = false;
    PcmFormat format;
    float maxFrequencyRatio = 0;
    const FakeVoiceLog* send = nullptr;  // the submix a source voice sends to
    bool started = false;
    bool destroyed = false;
    int starts = 0, stops = 0;
    float volume = 1;
    int volumeSets = 0;
    float ratio = 1;
    int ratioSets = 0;
    std::vector<float> matrix;
    int matrixSets = 0;
    std::vector<std::vector<std::int16_t>> submitted;
    bool lastEndOfStream = false;
    std::uint32_t queued = 0;
    std::uint64_t played = 0;
    bool failSubmit = false;
};

struct FakeAudio {
    bool load = true;
    bool engine = true;
    bool mastering = true;
    int failSubmixAt = -1;  // the index of the submix whose creation fails
    bool failSources = false;
    bool failSubmits = false;  // source voices made from now on refuse buffers
    bool closed = false;
    float masterVolume = -1;
    int masterSets = 0;
    std::vector<std::shared_ptr<FakeVoiceLog>> submixes;
    std::vector<std::shared_ptr<FakeVoiceLog>> sources;

    // The source voices still alive, in the order they were made.
    std::vector<std::shared_ptr<FakeVoiceLog>> LiveSources() const {
        std::vector<std::shared_ptr<FakeVoiceLog>> live;
        for (const auto& voice : sources) {
            if (!voice->destroyed) live.push_back(voice);
        }
        return live;
    }
};

class FakeVoice final : public AudioVoice {
public:
    explicit FakeVoice(std::shared_ptr<FakeVoiceLog> log) : log_(std::move(log)) {}
    ~FakeVoice() override { log_->destroyed = true; }
    const FakeVoiceLog* Log() const { return log_.get(); }

    bool Submit(const std::int16_t* samples, std::size_t count, bool endOfStream) override {
        if (log_->failSubmit) return false;
        log_->submitted.emplace_back(samples, samples + count);
        log_->lastEndOfStream = endOfStream;
        ++log_->queued;
        return true;
    }
    void Start() override {
        log_->started = true;
        ++log_->starts;
    }
    void Stop() override {
        log_->started = false;
        ++log_->stops;
    }
    void SetVolume(float volume) override {
        log_->volume = volume;
        ++log_->volumeSets;
    }
    void SetFrequencyRatio(float ratio) override {
        log_->ratio = ratio;
        ++log_->ratioSets;
    }
    void SetOutputMatrix(int sourceChannels, const float* levels) override {
        log_->matrix.assign(levels, levels + 2 * sourceChannels);
        ++log_->matrixSets;
    }
    VoiceState GetState(bool withSamplesPlayed) override {
        return {log_->queued, withSamplesPlayed ? log_->played : 0};
    }

private:
    std::shared_ptr<FakeVoiceLog> log_;
};

class FakeDevice final : public AudioDevice {
public:
    explicit FakeDevice(std::shared_ptr<FakeAudio> audio) : audio_(std::move(audio)) {}

    bool Load() override { return audio_->load; }
    bool CreateEngine() override { return audio_->engine; }
    bool CreateMasteringVoice(int channels, int sampleRate) override {
        return audio_->mastering && channels == 2 && sampleRate == 48000;
    }
    void SetMasterVolume(float volume) override {
        audio_->masterVolume = volume;
        ++audio_->masterSets;
    }
    std::unique_ptr<AudioVoice> CreateSubmixVoice(int channels, int sampleRate) override {
        if (int(audio_->submixes.size()) == audio_->failSubmixAt) return nullptr;
        auto log = std::make_shared<FakeVoiceLog>();
        log->format = {channels, sampleRate};
        audio_->submixes.push_back(log);
        return std::make_unique<FakeVoice>(log);
    }
    std::unique_ptr<AudioVoice> CreateSourceVoice(PcmFormat format, float maxFrequencyRatio, AudioVoice& send) override {
        if (audio_->failSources) return nullptr;
        auto log = std::make_shared<FakeVoiceLog>();
        log->source = true;
        log->format = format;
        log->maxFrequencyRatio = maxFrequencyRatio;
        log->send = static_cast<FakeVoice&>(send).Log();
        log->failSubmit = audio_->failSubmits;
        audio_->sources.push_back(log);
        return std::make_unique<FakeVoice>(log);
    }
    void Close() override { audio_->closed = true; }

private:
    std::shared_ptr<FakeAudio> audio_;
};

inline AudioDeviceFactory FakeFactory(const std::shared_ptr<FakeAudio>& audio) {
    return [audio] { return std::make_unique<FakeDevice>(audio); };
}

}  // namespace vesk::testing
