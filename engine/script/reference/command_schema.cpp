/*
 * Gathers the commands that have no owner into a JSON array of tool entries, adds three fields to
 * each, wraps the array in an object with the schema name and writes that as text.
 */
#include "engine/commands/access_levels.h"
#include "engine/commands/tool_description.h"
#include "engine/foundation/product_info.h"
#include "engine/script/reference/command_list.h"

namespace vesk::script {

std::string CommandSchema(const cmd::Registry& registry) {
    const char* productId = ProductInfo::Current().id;
    json::Value tools = json::Value::Array();
    for (const cmd::Command& command : registry.Commands()) {
        if (!command.owner.empty()) continue;
        json::Value entry = cmd::ToolEntry(command);
        entry.Set("command", command.name);
        entry.Set("access", cmd::AccessLevelName(command.access));
        // A null product id becomes an empty string, so the field is a string either way.
        entry.Set("api", command.origin == cmd::Origin::Standard ? "engine" : (productId ? productId : ""));
        tools.Append(std::move(entry));
    }
    json::Value list = json::Value::Object();
    list.Set("schema", kCommandListSchema);
    list.Set("tools", std::move(tools));
    std::string text;
    json::Write(text, list, 2);
    // Added only when missing, so a line break from the writer is not doubled.
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

}  // namespace vesk::script
