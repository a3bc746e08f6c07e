#pragma once
// The commands through which players, scripts and AIs use triggers and the event log:
// when, when.list, when.cancel and events.recent. They reach the store, and learn who is
// calling, only through the host.
#include <string>
#include <vector>

#include "engine/commands/command.h"
#include "engine/commands/registry.h"
#include "engine/commands/triggers.h"

namespace vesk {

// What when's help says of the game's own events: the events (a list in words, each with its
// values), a few words a match might be, and a command line to show as what runs. Left empty,
// the help speaks of the game's events in general and gives no examples. eventNames, when
// given, are all the events there are: when refuses any other name, with the nearest one.
struct WhenTexts {
    std::string events;
    std::string matches;
    std::string runLine;
    std::vector<std::string> eventNames;
};

// Adds the four commands, in that order. The registry and the host must outlive them.
void RegisterTriggerCommands(cmd::Registry& registry, TriggerHost& host, const WhenTexts& texts = {});

// The handlers. when checks the trigger's event against the game's events (when they are
// given) and its command line against the registry at once, under the caller's access level,
// so that a trigger that waits is one that can fire and run.
cmd::Result WhenCommand(const cmd::Registry& registry, TriggerHost& host, const cmd::Args& args,
                        const std::vector<std::string>& eventNames = {});
cmd::Result WhenListCommand(TriggerHost& host, const cmd::Args& args);
cmd::Result WhenCancelCommand(TriggerHost& host, const cmd::Args& args);
cmd::Result EventsRecentCommand(TriggerHost& host, const cmd::Args& args);

}  // namespace vesk
