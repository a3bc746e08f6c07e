/*
 * Decides, once per frame, which music should start or stop, and returns that as a cue; playing it
 * is left to the caller, who reports back whether the newest stream still runs. Next deals with a
 * mode change first, then a skip, and then goes either to SceneDecision, when the list has scenes
 * or places and the mode is Radio, or to Tick, the timed sequence of intro, theme, tracks, links
 * and gaps. All of them share state_, which tells how to read the end of a stream. Start comes
 * first and the list must outlive its use here, because only a pointer is kept.
 */
#include "engine/audio/track_director.h"

#include <algorithm>
#include <utility>

namespace vesk {
namespace {

constexpr float kSceneFade = 1.2f;
constexpr float kModeFade = 1.5f;
constexpr float kSkipFade = 0.8f;
// Added to a link's length before the gap begins, so a link of 6 s holds the radio for 6.6 s.
constexpr float kLinkTail = 0.6f;

// States of the director.
enum : std::uint8_t {
    // The order counts: SceneDecision takes the range kRadioTrack to kSilent as the states in
    // which the radio is in charge.
    kIdle = 0,
    kIntro = 1,
    kThemePlaying = 2,
    kRadioTrack = 3,
    kLinkPlaying = 4,
    kGap = 5,
    kSilent = 6,
    kSceneTrack = 7,
};

// Returns one of its arguments by reference, so neither may be a temporary. The second is returned
// even if its file is empty too.
const MusicTrack& FirstWithFile(const MusicTrack& first, const MusicTrack& second) {
    return first.file.empty() ? second : first;
}

}  // namespace

// A state of 0 would stay 0 for good, so Start keeps both generators away from it.
std::uint32_t XorShift32(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Keeps the top 24 bits, which a float holds exactly. The result is at least 0 and below 1, so a
// link chance of 1 passes every time.
float ShuffleBag::Uniform() { return float(XorShift32(rng) >> 8) * 0x1p-24f; }

// A value of 0.5 with n = 3 gives 1.5, cut to 1. The early return also keeps the remainder from
// dividing by zero.
std::int32_t ShuffleBag::Index(std::int32_t n) {
    if (n <= 0) return 0;
    return std::int32_t(Uniform() * float(n)) % n;
}

std::int32_t ShuffleBag::Draw() {
    if (trackCount <= 0) return -1;
    if (order.empty()) {
        for (std::int32_t i = 0; i < trackCount; ++i) order.push_back(i);
        if (order.size() >= 2) {
            // Shuffles from the back: each place swaps with a random one at or before it.
            for (std::int32_t k = std::int32_t(order.size()); k >= 2; --k) std::swap(order[k - 1], order[Index(k)]);
            // Tracks are taken from the back, so this is the only place where a new round could
            // repeat the last track. After track 2, an order of 1, 0, 2 becomes 2, 0, 1 and 1
            // comes next.
            if (order.back() == lastTrack) std::swap(order.back(), order.front());
        }
    }
    lastTrack = order.back();
    order.pop_back();
    return lastTrack;
}

void TrackDirector::Start(const MusicList* list, std::uint32_t seed) {
    list_ = list;
    // The picks are keyed by the address of a track list, which means nothing once the list is
    // replaced.
    lastPicks_.clear();
    bag_ = ShuffleBag();
    bag_.rng = seed == 0 ? 1 : seed;
    if (list != nullptr) {
        bag_.trackCount = std::int32_t(list->radioTracks.size());
        bag_.linkCount = std::int32_t(list->links.size());
        bag_.linkChance = list->linkChance;
    }
    variant_ = 0;
    // The low bit keeps the state non-zero. Scene and variant picks have their own generator, so
    // they do not disturb the order of the radio.
    rng_ = (seed ^ 0x85ebca6bu) | 1u;
    state_ = kIdle;
    // The mode itself is kept; only the pending switch goes, so the first cue starts from idle and
    // not with a mode fade.
    modeChanged_ = false;
    skip_ = false;
    title_.clear();
}

// Only leaves a note for Next. Setting the current mode again does nothing, so music is not
// restarted.
void TrackDirector::SetMode(int mode) {
    if (mode == mode_) return;
    mode_ = std::uint8_t(mode);
    modeChanged_ = true;
}

MusicCue TrackDirector::Next(float dt, bool newestPlaying, bool paused) {
    // Leaves before the flags are read, so a mode change or skip waits until there is a list with
    // music.
    if (list_ == nullptr || list_->Empty()) return {};
    const bool scenic = !list_->scenes.empty() || !list_->places.empty();
    if (modeChanged_) {
        modeChanged_ = false;
        // The mode change picks new music anyway; a skip kept for later would cut that off.
        skip_ = false;
        if (mode_ == NoMusic) {
            state_ = kSilent;
            title_.clear();
            MusicCue stop;
            stop.kind = MusicCue::Stop;
            stop.fade = kModeFade;
            return stop;
        }
        if (mode_ == Theme) return ThemeCue(false);
        if (scenic) {
            // A key no scene can have, so the decision below sees a new scene.
            previousKey_ = std::string(1, '\x01');
            // Forgetting the file makes even a track of the same scene start anew. With
            // kThemePlaying left in place an unknown key would get no cue, so the state moves to
            // kGap, from which the theme can start again.
            sceneFile_.clear();
            if (state_ == kSilent || state_ == kThemePlaying) state_ = kGap;
            return SceneDecision(dt, newestPlaying, paused);
        }
        // From idle nothing plays yet, and a running intro may finish first; both carry on in Tick
        // below.
        if (state_ != kIdle && state_ != kIntro) return NextRadioTrack(kModeFade);
    }
    if (skip_) {
        skip_ = false;
        if (mode_ == Theme) return ThemeCue(false);
        // With scenes, a skip during a scene track or an intro is dropped, as the flag is already
        // cleared.
        if (mode_ == Radio && (!scenic || (state_ != kSceneTrack && state_ != kIntro))) return NextRadioTrack(kSkipFade);
    }
    if (mode_ == Radio && scenic) return SceneDecision(dt, newestPlaying, paused);
    return Tick(dt, newestPlaying, paused);
}

// Sets the title along with the cue but not state_, which each caller must set to match.
MusicCue TrackDirector::PlayTrack(const MusicTrack& track, bool loop, bool pausesWithGame, float fade) {
    title_ = track.title;
    MusicCue cue;
    cue.kind = MusicCue::Play;
    cue.file = track.file;
    cue.loop = loop;
    cue.pausesWithGame = pausesWithGame;
    cue.fade = fade;
    return cue;
}

// restart means the piece before has ended, so the next follows without a fade; false means
// something may still be playing.
MusicCue TrackDirector::ThemeCue(bool restart) {
    const float fade = restart ? 0.0f : kModeFade;
    state_ = kThemePlaying;
    // With several variants a piece plays once, intro first, so that its end can bring the next.
    // Otherwise the loop is preferred and repeats in the engine.
    if (list_->variants.size() >= 2) {
        RandomVariant();
        const ThemeVariant& variant = CurrentVariant();
        return PlayTrack(FirstWithFile(variant.intro, variant.loop), false, false, fade);
    }
    if (!restart) variant_ = 0;
    const ThemeVariant& variant = CurrentVariant();
    return PlayTrack(FirstWithFile(variant.loop, variant.intro), true, false, fade);
}

MusicCue TrackDirector::NextRadioTrack(float fade) {
    const std::int32_t index = bag_.Draw();
    // No radio tracks: the director goes silent without a cue, so a stream still playing is left
    // to run out.
    if (index < 0) {
        state_ = kSilent;
        title_.clear();
        return {};
    }
    state_ = kRadioTrack;
    return PlayTrack(list_->radioTracks[std::size_t(index)], false, true, fade);
}

MusicCue TrackDirector::StartIntro() {
    RandomVariant();
    state_ = kIntro;
    const ThemeVariant& variant = CurrentVariant();
    return PlayTrack(FirstWithFile(variant.intro, list_->themeIntro), false, false, 0);
}

MusicCue TrackDirector::AfterRadioTrack(bool newestPlaying) {
    if (newestPlaying) return {};
    std::int32_t link = -1;
    if (bag_.linkCount > 0 && bag_.Uniform() < bag_.linkChance) {
        link = bag_.Index(bag_.linkCount);
        if (bag_.linkCount > 1 && link == bag_.lastLink) {
            // Moves on by 1 to linkCount - 1 places, which cannot land on the same link. With 3
            // links and link 2 repeated, the result is 0 or 1.
            link = (link + 1 + bag_.Index(bag_.linkCount - 1)) % bag_.linkCount;
        }
        bag_.lastLink = link;
    }
    if (link < 0) {
        state_ = kGap;
        timer_ = list_->gapSeconds;
        title_.clear();
        return {};
    }
    const MusicLink& chosen = list_->links[std::size_t(link)];
    state_ = kLinkPlaying;
    // The end of a link is judged by this timer and not by newestPlaying, so the length in the
    // list has to be right.
    timer_ = chosen.seconds + kLinkTail;
    title_ = list_->radioName;
    MusicCue cue;
    cue.kind = MusicCue::Link;
    cue.linkId = chosen.id;
    return cue;
}

MusicCue TrackDirector::Tick(float dt, bool newestPlaying, bool paused) {
    // A pause holds the timers, but the end of a stream is still noticed.
    if (paused) dt = 0;
    switch (state_) {
        case kIdle: {
            if (mode_ == NoMusic) {
                state_ = kSilent;
                return {};
            }
            // The intro opens the radio mode too; when it ends, a link or a gap comes before the
            // first track.
            const bool hasIntro = !list_->themeIntro.file.empty();
            if (hasIntro) return StartIntro();
            return mode_ == Theme ? ThemeCue(true) : NextRadioTrack(0);
        }
        case kIntro:
            if (newestPlaying) return {};
            if (mode_ == Theme) return ThemeCue(true);
            return AfterRadioTrack(newestPlaying);
        case kRadioTrack:
            return AfterRadioTrack(newestPlaying);
        case kLinkPlaying:
            timer_ -= dt;
            if (timer_ <= 0) {
                state_ = kGap;
                // A link already separates the tracks, so only half the gap follows: 0.6 s of 1.2
                // s.
                timer_ = list_->gapSeconds * 0.5f;
                title_.clear();
            }
            return {};
        case kGap:
            timer_ -= dt;
            if (timer_ <= 0) return NextRadioTrack(0);
            return {};
        case kThemePlaying:
            if (newestPlaying || list_->variants.size() < 2) return {};
            return ThemeCue(true);
        default:
            return {};
    }
}

const TrackList* TrackDirector::SceneList(bool& isPlace) const {
    static constexpr std::string_view kPlace = "place:";
    isPlace = key.compare(0, kPlace.size(), kPlace) == 0;
    auto find = [](const std::map<std::string, TrackList>& lists, const std::string& name) -> const TrackList* {
        const auto found = lists.find(name);
        return found == lists.end() ? nullptr : &found->second;
    };
    if (isPlace) return find(list_->places, key.substr(kPlace.size()));
    // Tries the exact key in pools, then in scenes, and only then the star in the same order.
    // Places have no star: place:shop looks up shop alone, and a miss leaves isPlace true so the
    // radio can take over.
    for (const std::string& name : {key, std::string("*")}) {
        if (const TrackList* pool = find(list_->pools, name)) return pool;
        if (const TrackList* scene = find(list_->scenes, name)) return scene;
    }
    return nullptr;
}

MusicCue TrackDirector::SceneDecision(float dt, bool newestPlaying, bool paused) {
    const bool keyChanged = key != previousKey_;
    // Read before previousKey_ is overwritten; the first key after start-up gets its title music
    // without a fade.
    const bool hadNoKey = previousKey_.empty();
    previousKey_ = key;

    if (key == "title") {
        if (keyChanged || state_ == kIdle) {
            RandomVariant();
            const ThemeVariant& variant = CurrentVariant();
            const MusicTrack& track = FirstWithFile(variant.intro, variant.loop);
            state_ = kIntro;
            sceneFile_ = track.file;
            return PlayTrack(track, false, false, hadNoKey ? 0.0f : kSceneFade);
        }
        if (state_ == kIntro && !newestPlaying) {
            if (list_->variants.size() >= 2) {
                RandomVariant();
                const ThemeVariant& variant = CurrentVariant();
                const MusicTrack& track = FirstWithFile(variant.intro, variant.loop);
                sceneFile_ = track.file;
                return PlayTrack(track, false, false, 0);
            }
            const ThemeVariant& variant = CurrentVariant();
            // SceneTrack moves the state on from kIntro, so this branch runs once and the loop is
            // then left alone.
            return SceneTrack(FirstWithFile(variant.loop, variant.intro), true, false, 0);
        }
        return {};
    }

    bool isPlace = false;
    if (const TrackList* list = SceneList(isPlace)) {
        // Compares files and not keys, so music goes on unbroken when a new scene also contains
        // the playing file.
        const bool playingHere =
            state_ == kSceneTrack &&
            std::any_of(list->begin(), list->end(), [&](const MusicTrack& t) { return t.file == sceneFile_; });
        if (playingHere) {
            if (newestPlaying || list->size() < 2) return {};
            return SceneTrack(PickTrack(*list), false, isPlace, 0);
        }
        return SceneTrack(PickTrack(*list), list->size() == 1, isPlace, kSceneFade);
    }

    if (isPlace) {
        // The same place with the radio in charge: its gaps and links go on. A new key starts
        // another radio track with a fade, even between two places without tracks.
        if (!keyChanged && state_ >= kRadioTrack && state_ <= kSilent) return Tick(dt, newestPlaying, paused);
        sceneFile_.clear();
        return NextRadioTrack(kSceneFade);
    }
    // Scene music does not fit an unknown key, so the theme replaces it at once. A theme or intro
    // already running is kept.
    if (state_ == kSceneTrack || state_ == kIdle) return ThemeCue(false);
    if (!keyChanged || state_ == kIntro || state_ == kThemePlaying) return {};
    return ThemeCue(false);
}

MusicCue TrackDirector::SceneTrack(const MusicTrack& track, bool loop, bool pausesWithGame, float fade) {
    state_ = kSceneTrack;
    sceneFile_ = track.file;
    return PlayTrack(track, loop, pausesWithGame, fade);
}

const MusicTrack& TrackDirector::PickTrack(const TrackList& list) {
    const std::uint32_t n = std::uint32_t(list.size());
    // The list must hold at least one track, since entry 0 is read even when n is 0.
    std::uint32_t index = n > 1 ? DirectorIndex(n) : 0;
    std::string& last = lastPicks_[&list];
    if (n > 1 && list[index].file == last) {
        const std::uint32_t r = n == 2 ? 0 : DirectorIndex(n - 1);
        // The step of 1 to n - 1 leads away from the drawn entry: with n = 3, index 1 and r = 1 it
        // gives 0. With two tracks it is the other one, and no second draw is needed.
        index = (index + r + 1) % n;
    }
    last = list[index].file;
    return list[index];
}

std::uint32_t TrackDirector::DirectorIndex(std::uint32_t n) { return (XorShift32(rng_) >> 8) % n; }

// The same variant can come up twice running; nothing remembers the last one.
void TrackDirector::RandomVariant() {
    const std::size_t count = list_->variants.size();
    variant_ = count >= 2 ? DirectorIndex(std::uint32_t(count)) : 0;
}

const ThemeVariant& TrackDirector::CurrentVariant() {
    const std::vector<ThemeVariant>& variants = list_->variants;
    if (variants.empty()) {
        // Kept in a member because a reference is returned; the next call builds it anew.
        spare_ = ThemeVariant{list_->themeIntro, list_->themeLoop};
        return spare_;
    }
    return variants[std::min<std::size_t>(variant_, variants.size() - 1)];
}

}  // namespace vesk
