#pragma once
// The world's events handed on once a frame: to the scripts' handlers, to the event log and
// the triggers, and each fired trigger run (its command through the trigger server, at the
// level of whoever set it, or its question to the in-game assistant).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ai/mcp_server.h"
#include "engine/commands/triggers.h"
#include "engine/foundation/json.h"
#include "game/core/world.h"

namespace qz {

using EventValues = std::vector<vesk::json::Value>;

// The event as one line: its name, then each value after a space, a string as it is and
// anything else as compact JSON ("combo 5").
std::string EventText(const std::string& name, const EventValues& values);

// Hands every world event after the cursor, in log order, first to the scripts, then to
// the trigger store, then each trigger it fired (in store order) to runTrigger with the
// event text. The cursor moves to the last event; a restarted log is read from its start.
void FireWorldEvents(const World& world, std::uint64_t& cursor, vesk::TriggerStore& triggers,
                     const std::function<void(const std::string& name, const EventValues& values)>& toScripts,
                     const std::function<void(const vesk::Trigger&, const std::string& eventText)>& runTrigger);

// What the in-game assistant is woken with for a trigger that asks a question.
std::string AssistantWakeText(const vesk::Trigger& trigger, const std::string& eventText);

// Wakes the in-game assistant with a text, at the access level of whoever set the trigger.
using WakeAssistant = std::function<void(const std::string& text, std::uint8_t level)>;

// Runs a fired trigger. A question wakes the assistant and gives an empty notice. A
// command line runs through the server with the trigger's access level, under the name of
// whoever set it and the event; the notice says whether it was done, or why the line did
// not read.
std::string RunFiredTrigger(vesk::mcp::Server& server, const vesk::Trigger& trigger, const std::string& eventText,
                            const WakeAssistant& wakeAssistant);

}  // namespace qz
