#include "engine/ai/trigger_runner.h"

#include "engine/commands/command_line.h"
#include "engine/commands/tool_description.h"

namespace vesk::mcp {

json::Value RunTrigger(Server& server, const Trigger& trigger) {
    if (trigger.run.empty()) return json::Value();
    server.level = trigger.access;
    server.clientName = (trigger.by.empty() ? std::string("a trigger") : trigger.by) + ", when " + trigger.event;
    std::string name, error;
    cmd::SettingTexts settings;
    if (!cmd::ParseLine(trigger.run, name, settings, error)) return FailedToolResult(error);
    json::Value arguments = json::Value::Object();
    // The keys are distinct, so each is added without looking for it among those before.
    for (const auto& [key, value] : settings) arguments.Members().push_back(json::Member{key, value});
    return server.CallToolByName(cmd::ToolName(name), arguments);
}

}  // namespace vesk::mcp
