#pragma once
// The commands through which players, scripts and AIs use triggers and the event log:
// when, when.list, when.cancel and events.recent. They reach the store, and learn who is
// calling, only through the host.
#include "engine/commands/command.h"
#include "engine/commands/registry.h"
#include "engine/commands/triggers.h"

namespace vesk {

// Adds the four commands, in that order. The registry and the host must outlive them.
void RegisterTriggerCommands(cmd::Registry& registry, TriggerHost& host);

// The handlers. when checks the trigger's command line against the registry at once,
// under the caller's access level, so that a trigger that waits is one that can run.
cmd::Result WhenCommand(const cmd::Registry& registry, TriggerHost& host, const cmd::Args& args);
cmd::Result WhenListCommand(TriggerHost& host, const cmd::Args& args);
cmd::Result WhenCancelCommand(TriggerHost& host, const cmd::Args& args);
cmd::Result EventsRecentCommand(TriggerHost& host, const cmd::Args& args);

}  // namespace vesk
