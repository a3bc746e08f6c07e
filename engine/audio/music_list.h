#pragma once
// The game's music configuration from "audio/music.json": the theme tune, the radio,
// the tracks of scenes and places, pools that merge scenes, the music level and the gap
// between radio tracks. It only holds data; the track director decides what plays.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct MusicTrack {
    std::string id;
    std::string file;   // an Ogg Vorbis file relative to the content folder
    std::string title;  // the id when the file gives no title
};

struct ThemeVariant {
    MusicTrack intro;
    MusicTrack loop;
};

// A short spoken link between radio tracks: a sound of the sound bank and its length.
struct MusicLink {
    std::string id;
    float seconds = 6;
};

using TrackList = std::vector<MusicTrack>;

struct MusicList {
    MusicTrack themeIntro;  // the first variant's, when there is one
    MusicTrack themeLoop;
    std::vector<ThemeVariant> variants;
    std::map<std::string, TrackList> scenes;
    std::map<std::string, TrackList> places;
    std::map<std::string, TrackList> pools;
    std::string radioName = "Radio";
    TrackList radioTracks;
    std::vector<MusicLink> links;
    float linkChance = 0.5f;
    float gainDb = -6;
    float gapSeconds = 1.2f;

    // Reads the file's text. Only a JSON error fails ("music list: " and the reader's
    // message), leaving the list as it was; anything odd inside is skipped.
    bool Parse(std::string_view text, std::string& error);

    // Whether the list names no music at all: no theme, no radio track, no scene, no place.
    bool Empty() const;
};

}  // namespace vesk
