#pragma once
// Triggers and the event log. A trigger waits for a game event and then runs a command
// line or asks the in-game assistant something; the log keeps the game's last events,
// numbered, so that an AI can catch up on what happened. The game owns one store and
// reaches it, and learns who is calling, through vesk::TriggerHost.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/foundation/json.h"

namespace vesk {

// One logged event.
struct GameEvent {
    std::uint64_t seq = 0;  // 1 for the first event logged by the store, one more for each later one
    std::string name;       // "start", "line", "result", ...
    json::Value values;     // an array: the event's values in the order the game gave them
};

// One waiting trigger.
struct Trigger {
    std::int32_t id = 0;      // given by the store
    std::string event;        // the event name it waits for, or "*" for any
    std::string match;        // when not empty, a word that must be among the event's values
    std::string run;          // the command line to run, or empty
    std::string ask;          // the question for the in-game assistant, or empty
    bool repeat = false;      // fires every time; otherwise it goes when it first fires
    std::uint8_t access = 0;  // the AI access level of whoever set it, kept from that moment
    std::string by;           // who set it
    std::int32_t fired = 0;   // how often it has fired
};

// The triggers and the event log of one game.
struct TriggerStore {
    static constexpr std::size_t kMaxEvents = 500;

    std::vector<Trigger> triggers;   // in the order they were added
    std::int32_t nextId = 1;         // the id the next added trigger gets
    std::deque<GameEvent> events;    // the last kMaxEvents at most, oldest first
    std::uint64_t lastSeq = 0;       // the number of the last event logged

    // Gives the trigger the next id and a fired count of 0, appends it and returns the id.
    std::int32_t Add(Trigger trigger);

    // Logs the event and returns copies of the triggers it fired, in store order, with
    // their raised counts. One-shot triggers are already gone from the store on return,
    // so the caller may carry the copies out freely.
    std::vector<Trigger> RecordEvent(const std::string& name, const std::vector<json::Value>& values);

    // Copies of the logged events numbered above since, at most the newest most of them,
    // oldest first.
    std::vector<GameEvent> EventsSince(std::uint64_t since, std::uint64_t most) const;

    // The triggers in the form the saved game keeps (ids and counts are not kept).
    json::Value ToJson() const;
    // Replaces the triggers with those of a JSON array; ids continue from nextId.
    // Elements without an event or without something to do are skipped.
    void FromJson(const json::Value& value);
};

// The text of one event value, used for matching and for showing events: whole numbers
// below 1e15 without a decimal point, other numbers in the "%g" form, booleans as
// "true" or "false", strings unchanged, anything else empty.
std::string EventValueText(const json::Value& value);

// What the trigger commands need of the game. The slot order is fixed.
class TriggerHost {
public:
    virtual ~TriggerHost() = default;
    // The host's store, or null when the game keeps no triggers and events.
    virtual TriggerStore* Triggers() = 0;
    // The AI access level (0 to 3) of whoever is running commands at this moment.
    virtual std::uint8_t CallerAccess() = 0;
    // Who is running commands at this moment ("the player", an AI client's name, ...).
    virtual std::string CallerName() = 0;
    // Whether the in-game assistant can be asked.
    virtual bool CanAsk() = 0;
};

}  // namespace vesk
