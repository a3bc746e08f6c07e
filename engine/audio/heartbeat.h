#pragma once
// The synthesised "heartbeat" sound, made when the game's sound bank has none of its own.
#include <cstdint>

#include "engine/audio/wav_reader.h"

namespace vesk {

// Two low thumps, the softer one 0.24 s after the first: 0.62 s of mono 48 kHz audio,
// the same on every run.
SoundSamples MakeHeartbeat();

// One thump at tau seconds after its start, with frequency f (Hz), decay k (per second)
// and amplitude a. Before its start it is silent and leaves the noise state alone.
float HeartbeatThump(float tau, float f, float k, float a, std::uint32_t& noise);

}  // namespace vesk
