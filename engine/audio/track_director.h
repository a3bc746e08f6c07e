#pragma once
// The track director decides what music plays: once a frame it is asked for the next
// cue and answers with nothing, a file to play, a stop of all music or a spoken link.
// It plays the theme tune, the radio (a shuffled rotation with spoken links and gaps)
// or nothing, and in radio mode lets the game steer the music by naming a scene.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/music_list.h"

namespace vesk {

struct MusicCue {
    enum Kind : std::uint8_t { None = 0, Play = 1, Stop = 2, Link = 3 };
    std::uint8_t kind = None;
    std::string file;    // Play
    std::string linkId;  // Link
    bool loop = false;   // Play
    bool pausesWithGame = false;  // Play
    float fade = 0;  // the fade-in of a play, the fade-out of a stop
};

// 32-bit xorshift, the generator of the director and of the radio rotation.
std::uint32_t XorShift32(std::uint32_t& state);

// The radio rotation: every track once in a shuffled order before any plays again, and
// never the same track twice in a row; it also remembers the last spoken link.
struct ShuffleBag {
    std::uint32_t rng = 1;
    std::int32_t trackCount = 0;
    std::int32_t linkCount = 0;
    float linkChance = 0.5f;
    std::vector<std::int32_t> order;
    std::int32_t lastTrack = -1;
    std::int32_t lastLink = -1;

    // A uniform number in [0, 1) and a random index below n from the generator.
    float Uniform();
    std::int32_t Index(std::int32_t n);
    // The next track's index, or -1 with no radio tracks.
    std::int32_t Draw();
};

class TrackDirector {
public:
    enum Mode : std::uint8_t { Radio = 0, Theme = 1, NoMusic = 2 };

    // Attaches a music list (not owned) and resets everything but the mode. A seed of 0
    // starts the radio's generator at 1.
    void Start(const MusicList* list, std::uint32_t seed);

    // The next cue for a frame of dt seconds; newestPlaying tells whether the stream
    // started last still plays, paused stops the timers.
    MusicCue Next(float dt, bool newestPlaying, bool paused);

    // Changes the mode and raises the mode-changed flag, when the mode differs.
    void SetMode(int mode);
    // "Next track" or "From the top": taken at the next Next.
    void Skip() { skip_ = true; }

    int GetMode() const { return mode_; }
    int State() const { return state_; }
    const std::string& Title() const { return title_; }
    bool Started() const { return list_ != nullptr; }

    // The scene the game names each frame: "title", "place:" and a place's name, or a
    // scene's name.
    std::string key;

private:
    MusicCue ThemeCue(bool restart);
    MusicCue NextRadioTrack(float fade);
    MusicCue Tick(float dt, bool newestPlaying, bool paused);
    MusicCue StartIntro();
    MusicCue AfterRadioTrack(bool newestPlaying);
    MusicCue SceneDecision(float dt, bool newestPlaying, bool paused);
    MusicCue SceneTrack(const MusicTrack& track, bool loop, bool pausesWithGame, float fade);
    MusicCue PlayTrack(const MusicTrack& track, bool loop, bool pausesWithGame, float fade);
    const MusicTrack& PickTrack(const TrackList& list);
    std::uint32_t DirectorIndex(std::uint32_t n);
    void RandomVariant();
    const ThemeVariant& CurrentVariant();
    const TrackList* SceneList(bool& isPlace) const;

    std::string previousKey_;
    std::string sceneFile_;
    std::map<const TrackList*, std::string> lastPicks_;
    std::uint64_t variant_ = 0;
    std::uint32_t rng_ = 1;
    ThemeVariant spare_;
    const MusicList* list_ = nullptr;
    ShuffleBag bag_;
    std::uint8_t mode_ = Radio;
    std::uint8_t state_ = 0;
    float timer_ = 0;
    bool modeChanged_ = false;
    bool skip_ = false;
    std::string title_;
};

}  // namespace vesk
