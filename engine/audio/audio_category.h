#pragma once
// The sound categories. Each category has its own submix voice and volume, so the
// player can set interface clicks, effects and music apart.
#include <cstdint>
#include <string_view>

namespace vesk {

enum class AudioCategory : std::uint8_t {
    Interface = 0,
    Voices = 1,
    Ambience = 2,
    Effects = 3,
    Equipment = 4,
    Announcements = 5,
    Music = 6,
};

inline constexpr int kAudioCategoryCount = 7;

// The name shown for a category: "Interface" ... "Music", or "?" for any other value.
const char* AudioCategoryName(AudioCategory category);

// The category a manifest word names; any word that names none (and no word) is Effects.
AudioCategory AudioCategoryFromWord(std::string_view word);

// Whether the category is lowered while an announcement plays.
bool IsDuckedCategory(int category);

}  // namespace vesk
