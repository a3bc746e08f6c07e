/*
 * Turns the world's new events into sounds, rumble and popups. PlayCues walks the events past the
 * cursor in CueState and gives each first to CueWord, for the tutorial words, then to CueSound,
 * for everything else. CueState carries the cursor, the words already shown and the turn counters
 * from call to call, while PlayPopups holds just the latest callout, combo and countdown, so a
 * later event replaces an earlier one's popup.
 */
#include "game/screens/play_cues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace qz {

namespace {

using Fields = std::span<const vesk::json::Value>;

// A field as a whole number: truncated, 0 when missing or not a number. Numbers beyond
// the int range (or not finite) are held at its ends rather than cast blindly.
int IntField(const Fields& fields, std::size_t n) {
    if (n >= fields.size() || !fields[n].IsNumber()) return 0;
    const double v = fields[n].AsNumber();
    // Tested first because clamp would let a NaN through to the cast. Otherwise 2.9 gives 2, -2.9
    // gives -2 and 1e12 gives 2147483647.
    if (std::isnan(v)) return 0;
    return int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

bool TextField(const Fields& fields, std::size_t n, std::string_view text) {
    return n < fields.size() && fields[n].IsString() && fields[n].AsString() == text;
}

void StartCallout(PlayPopups& popups, std::string text, double now) {
    // Drops any word set earlier, so it does not stay set beside the new text.
    popups.calloutWord = -1;
    popups.calloutText = std::move(text);
    popups.calloutStart = now;
}

// The one-time tutorial words; they never end the handling of an event.
void CueWord(CueState& s, PlayPopups& popups, const World& world, std::string_view name, double now) {
    const bool early = world.level.number >= 1 && world.level.number <= 3;
    // Each word owns one bit of tutorialWordsShown: after "line" and "swap" it holds 1 + 4 = 5,
    // and both stay quiet from then on.
    int bit = 0, word = -1;
    if (name == "swap" && early) {
        bit = 4, word = kWordSwap;
    } else if (name == "line" && early) {
        bit = 1, word = kWordConnect;
    } else if (name == "logic" && early) {
        bit = 2, word = kWordClick;
    } else if (name == "start" && world.logic) {
        bit = 8, word = kWordMental;
    } else if (name == "beep" && world.SwapsOnly()) {
        // A line that did nothing on the level that takes swaps only is answered, every
        // time, with the word for what the level takes.
        popups.calloutWord = kWordSwap;
        popups.calloutStart = now;
        return;
    }
    // Bit 0 means the event has no word here, or not on this level.
    if (bit == 0 || (s.tutorialWordsShown & bit) != 0) return;
    s.tutorialWordsShown |= bit;
    popups.calloutWord = word;
    popups.calloutStart = now;
}

void CueSound(CueState& s, PlayPopups& popups, const WorldEvent& e, double now, CueSink& sink) {
    static constexpr std::array<const char*, 6> kCheers{"m_great",     "m_wow",       "m_fab",
                                                          "m_fantastic", "m_wonderful", "m_amazing"};
    const std::string_view name = e.name;
    const Fields f = e.values;
    if (name == "pick") {
        // The fifth value, when present and true, selects a glass sound by event id: id 12 gives
        // 12 % 5 + 1 = 3, "m_glass3".
        if (f.size() > 4 && f[4].IsBool() && f[4].AsBool())
            sink.Play("m_glass" + std::to_string(e.id % 5 + 1), 1);
        else
            sink.Play("m_try", 1);
    } else if (name == "beep" || name == "tutorial") {
        sink.Play("m_beeps", 1);
    } else if (name == "swap") {
        sink.Play("m_swap", 1);
    } else if (name == "explode") {
        sink.Play("m_explode", 0.5f);
    } else if (name == "fall") {
        // Counted before the test, so the first fall plays "m_fall1" and the two then alternate.
        ++s.fallCount;
        sink.Play(s.fallCount % 2 == 1 ? "m_fall1" : "m_fall2", 1);
    } else if (name == "rock") {
        sink.Play("m_clang", 1);
    } else if (name == "bomb") {
        sink.Play("m_beeps", 1);
        sink.Play("m_explode", 1);
        sink.Rumble(0.8f, 0.8f, 0.6f);
    } else if (name == "blast") {
        sink.Play("m_powerup", 1);
        StartCallout(popups, !f.empty() && IntField(f, 0) >= 3 ? "Triple blast!" : "Blast!", now);
    } else if (name == "combo") {
        popups.comboCount = IntField(f, 0);
        popups.comboStart = now;
        // Cheers go round in table order, whatever the combo's size; the seventh starts again at
        // "m_great".
        sink.Play(kCheers[s.cheerCount % kCheers.size()], 1);
        ++s.cheerCount;
    } else if (name == "second") {
        // A missing value would read as 0 and sound the heartbeat at full volume.
        if (f.empty()) return;
        const int left = IntField(f, 0);
        // The heartbeat swells as time runs out: 15 left would give 0 and is raised to 0.1, 9
        // gives 0.4, 0 gives 1.
        if (left <= 15) sink.Play("m_heart", std::clamp(1.0f - float(left) / 15, 0.1f, 1.0f));
        // The number is shown for 5 down to 1; at 0 only the sound plays.
        if (left >= 1 && left <= 5) {
            popups.countdownNumber = left;
            popups.countdownStart = now;
        }
    } else if (name == "decided") {
        if (TextField(f, 0, "won")) {
            StartCallout(popups, "Rudarera!", now);
            sink.Play("m_rudarera", 1);
        } else {
            StartCallout(popups,
                         TextField(f, 1, "time")    ? "Out of time"
                         : TextField(f, 1, "moves") ? "Out of moves"
                                                    : "Oh no!",
                         now);
        }
    }
}

}  // namespace

void PlayCues(CueState& s, PlayPopups& popups, const World& world, const CueContext& context, CueSink& sink) {
    if (!world.running || context.demo) return;
    // A last id below the cursor means the numbering began again. With the cursor at 40 and a last
    // id of 3, it returns to 0 so that events 1 to 3 are not taken for old ones.
    if (!world.events.empty() && world.events.back().id < s.cueCursor) s.cueCursor = 0;
    for (const WorldEvent& e : world.events) {
        // Events can still be in the list on a later call; the cursor keeps them from sounding
        // twice. This relies on ids rising through the list.
        if (e.id <= s.cueCursor) continue;
        CueWord(s, popups, world, e.name, context.now);
        CueSound(s, popups, e, context.now, sink);
        s.cueCursor = e.id;
    }
    // Checked on every call, even without new events. The score must pass the best, not just equal
    // it, and a best of 0 gives no cheer.
    if (!s.bestCheered && context.best > 0 && context.shownScore > double(context.best) && context.counts) {
        s.bestCheered = true;
        sink.Play("m_highscore", 1);
    }
}

}  // namespace qz
