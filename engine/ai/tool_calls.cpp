// The tool side of the MCP server: who may run what, arguments to settings, and a
// command's result as an MCP tool result.
#include <cmath>
#include <cstdio>

#include "engine/ai/mcp_server.h"
#include "engine/commands/access_levels.h"
#include "engine/commands/command_line.h"
#include "engine/commands/suggest.h"
#include "engine/commands/tool_description.h"
#include "engine/commands/validate.h"
#include "engine/foundation/base64.h"
#include "engine/foundation/product_info.h"

namespace vesk::mcp {
namespace {

std::string NumberSetting(double number) {
    char text[64];
    if (std::fabs(number - std::nearbyint(number)) < 1e-9 && std::fabs(number) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", number);
    } else {
        std::snprintf(text, sizeof text, "%.17g", number);
    }
    return text;
}

// The text with the home folder written "~": what an AI hears never names the player's
// account, which the paths of the user folder and the files in it would.
std::string WithoutHome(std::string text) {
    const char* home = GetEnv("HOME");
    std::string_view folder = home != nullptr ? home : "";
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder.size() < 2) return text;
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
        const std::size_t end = at + folder.size();
        if (end < text.size() && text[end] != '/') {
            at = end;  // another folder that only starts the same
            continue;
        }
        text.replace(at, folder.size(), "~");
        ++at;
    }
    return text;
}

json::Value ToolResult(const cmd::Result& ran) {
    std::string text = ran.text;
    if (!ran.data.IsNull()) {
        if (!text.empty()) text += '\n';
        json::Write(text, ran.data);
    }
    text = WithoutHome(std::move(text));
    if (text.empty()) text = ran.ok ? "Done." : "Failed.";
    json::Value content = json::Value::Array();
    content.Append(TextContent(std::move(text)));
    if (!ran.image.empty()) {
        json::Value picture = json::Value::Object();
        picture.Set("type", "image");
        picture.Set("data", Base64Encode(ran.image));
        picture.Set("mimeType", "image/png");
        content.Append(std::move(picture));
    }
    json::Value result = json::Value::Object();
    result.Set("content", std::move(content));
    if (ran.data.IsObject()) result.Set("structuredContent", ran.data);
    result.Set("isError", !ran.ok);
    return result;
}

// "Unknown tool: x", with the nearest tool's name when one is near. The tools' texts
// name commands with dots, so a dotted name is looked up as the tool it stands for.
std::string UnknownTool(const std::string& tool, const cmd::Registry& registry) {
    std::vector<std::string> names;
    for (const cmd::Command& c : registry.Commands()) {
        if (!c.drivesWindow) names.push_back(cmd::ToolName(c.name));
    }
    const std::string nearest = cmd::Closest(cmd::ToolName(tool), names, cmd::kCommandSuggestDistance);
    return "Unknown tool: " + tool + (nearest.empty() ? "" : "; did you mean `" + nearest + "`?");
}

}  // namespace

json::Value FailedToolResult(std::string text) {
    json::Value content = json::Value::Array();
    content.Append(TextContent(std::move(text)));
    json::Value result = json::Value::Object();
    result.Set("content", std::move(content));
    result.Set("isError", true);
    return result;
}

bool ArgumentsToSettings(const json::Value& arguments, cmd::SettingTexts& settings, std::string& error) {
    if (arguments.IsNull()) return true;
    if (!arguments.IsObject()) {
        error = "arguments must be an object";
        return false;
    }
    cmd::SettingsGatherer gathered(settings);
    for (const json::Member& m : arguments.Members()) {
        switch (m.value.GetKind()) {
            case json::Kind::Null: break;
            case json::Kind::Bool: gathered.Set(m.key, m.value.AsBool() ? "true" : "false"); break;
            case json::Kind::Number: gathered.Set(m.key, NumberSetting(m.value.AsNumber())); break;
            case json::Kind::String: gathered.Set(m.key, m.value.AsString()); break;
            default:
                error = "`" + m.key + "` should be a number, true/false or text";
                return false;
        }
    }
    return true;
}

bool Server::CheckAccess(const cmd::Command& command, std::string& why) const {
    if (command.drivesWindow) {
        why = command.name + " isn't available to AIs.";
        return false;
    }
    if (accessCheck) return accessCheck(command, why);
    if (level >= command.access) return true;
    why = command.title + " needs \"" + cmd::AccessLevelName(command.access) + "\" access, and the player has allowed \"" +
          cmd::AccessLevelName(level) + "\". They can change it in Game > AI access.";
    return false;
}

json::Value Server::CallTool(const json::Value& params, bool& protocolError, int& code, std::string& message) {
    return RunTool(params, false, protocolError, code, message);
}

json::Value Server::RunTool(const json::Value& params, bool canWait, bool& protocolError, int& code,
                            std::string& message) {
    protocolError = false;
    const std::string tool = params.Find("name").AsString();
    const json::Value& arguments = params.Find("arguments");
    if (toolHandler) {
        json::Value handled;
        if (toolHandler(tool, arguments, handled)) return handled;
    }
    const std::string commandName = cmd::CommandForTool(tool, *registry);
    const cmd::Command* command = commandName.empty() ? nullptr : registry->Find(commandName);
    if (!command) {
        protocolError = true;
        code = -32602;
        message = UnknownTool(tool, *registry);
        return json::Value();
    }
    // The registry may change while the command runs; keep what the report needs.
    CallInfo info;
    info.tool = tool;
    info.ok = true;
    info.readOnly = command->readOnly;
    info.client = clientName;

    cmd::SettingTexts settings;
    std::string why;
    const bool allowed = CheckAccess(*command, why);
    // Arguments with more members than the command has settings are refused on their count, before
    // any of them is read.
    const std::size_t members = arguments.IsObject() ? arguments.Size() : 0;
    const bool tooMany = allowed && members > command->params.size();
    if (tooMany) why = cmd::TooManySettings(*command, members, arguments.Members()[0].key);
    if (!allowed || tooMany || !ArgumentsToSettings(arguments, settings, why)) {
        info.ok = false;
        info.line = cmd::FormatLine(commandName, settings, command);
        info.text = why;
        json::Value result = FailedToolResult(WithoutHome(std::move(why)));
        if (afterCall) afterCall(info);
        return result;
    }
    info.line = cmd::FormatLine(commandName, settings, command);
    if (beforeRun) beforeRun(*command);
    const cmd::Result ran = registry->RunForOutsideCaller(commandName, settings);
    if (ran.later && canWait && registry->AnsweringLater()) {
        // The reply waits for the answer. The caller's part ends now (the game hears that the
        // work started), and the answer is told again once it came.
        auto later = std::make_shared<LaterCall>();
        later_ = later;
        registry->WhenAnswered([later, info, after = afterCall](const cmd::Result& answer) mutable {
            later->result = ToolResult(answer);
            later->answered = true;
            info.ok = answer.ok;
            info.text = answer.text;
            if (after) after(info);
        });
        info.answersLater = true;
        info.ok = ran.ok;
        info.text = ran.text;
        if (afterCall) afterCall(info);
        return json::Value();
    }
    info.ok = ran.ok;
    info.text = ran.text;
    json::Value result = ToolResult(ran);
    if (afterCall) afterCall(info);
    return result;
}

json::Value Server::CallToolByName(std::string_view tool, const json::Value& arguments) {
    json::Value params = json::Value::Object();
    params.Set("name", std::string(tool));
    params.Set("arguments", arguments.IsObject() ? arguments : json::Value::Object());
    bool protocolError = false;
    int code = 0;
    std::string message;
    json::Value result = CallTool(params, protocolError, code, message);
    return protocolError ? FailedToolResult(std::move(message)) : result;
}

}  // namespace vesk::mcp
