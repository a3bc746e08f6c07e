#pragma once
// Runs a fired trigger's command through an MCP server, so that it passes the same access
// check, callables and log as an AI's own call: at the access level of whoever set the
// trigger, under their name followed by the event that fired it.
#include "engine/ai/mcp_server.h"
#include "engine/commands/triggers.h"

namespace vesk::mcp {

// Sets the server's level and client name for the trigger and calls its command line's
// tool with its settings. A trigger without a command line runs nothing and gives null;
// a line that does not read gives a failed tool result.
json::Value RunTrigger(Server& server, const Trigger& trigger);

}  // namespace vesk::mcp
