#pragma once
// The definitions of the game's effect sounds, read from "audio/manifest.json", and how
// a definition places a sound: its distance attenuation and its pan.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_category.h"

namespace vesk {

// 64-bit FNV-1a over a text's bytes, the hash of every sound-name index.
std::uint64_t Fnv1a64(std::string_view bytes);

struct Fnv1aHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::size_t(Fnv1a64(text)); }
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <typename T>
using NameIndex = std::unordered_map<std::string, T, Fnv1aHash, NameEqual>;

// Where the sounds are heard from: a position, the axis that points to the right and the
// height of the ear above the scene.
struct AudioListener {
    float x = 0, y = 0, z = 0;
    float rightX = 1, rightY = 0, rightZ = 0;
    float height = 18;
};

// One effect sound as the manifest defines it.
struct SoundDef {
    std::string id;
    std::string file;  // relative to the content folder; may hold sub-folders
    AudioCategory category = AudioCategory::Effects;
    bool loop = false;
    std::uint32_t loopStartFrame = 0;
    std::uint32_t loopEndFrameExclusive = 0;
    std::uint32_t frames = 0;
    std::int32_t channels = 1;
    std::int32_t sampleRate = 48000;
    float defaultGainDb = 0;
    std::array<float, 2> pitchRange = {1, 1};  // low, high
    bool spatial = true;
    std::int32_t maxInstances = 4;
    float cooldownSeconds = 0;
    std::int32_t priority = 50;
    float referenceDistanceMetres = 1.5f;
    float maxDistanceMetres = 20;
    float durationSeconds = 0;
    std::string subtitle;

    // The gain (0..1) and pan (-1 left .. +1 right) of this sound at (x, y, z) as the
    // listener hears it. A sound that is not spatial is at gain 1 and centred.
    void Attenuate(float x, float y, float z, const AudioListener& listener, float& gain, float& pan) const;
};

class SoundBank {
public:
    // Parses a manifest. On a JSON error the bank keeps what it held; a manifest that
    // defines no playable sound fails with "audio manifest: no sounds".
    bool Load(std::string_view text, std::string& error);

    // The definition with that id (the last one when two share it), or nullptr.
    const SoundDef* Find(std::string_view id) const;

    // The definitions in manifest order. Clips point into this list, so the bank is not
    // loaded again once its clips have started loading.
    const std::vector<SoundDef>& Defs() const { return defs_; }

private:
    std::vector<SoundDef> defs_;
    NameIndex<std::size_t> index_;
};

}  // namespace vesk
