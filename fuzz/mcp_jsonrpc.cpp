// Any message text gives a reply that is empty or one JSON value: an object carrying
// "jsonrpc" "2.0" for a single message, an array of such objects for a batch. The first
// byte sets the access level, so tool calls are refused and run by turns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ai/mcp_server.h"
#include "engine/ai/tests/test_commands.h"

namespace {

bool IsReply(const vesk::json::Value& reply) {
    return reply.IsObject() && reply["jsonrpc"].AsString() == "2.0" &&
           (reply["result"].IsObject() || reply["error"]["code"].IsNumber());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static vesk::mcp::testing::TestCommands commands;
    static vesk::mcp::Server server(commands.registry);
    commands.runs.clear();
    server.level = std::uint8_t(data[0] % 5);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string reply = server.HandleMessage(text);
    if (reply.empty()) return 0;
    vesk::json::Value value;
    if (!vesk::json::Parse(reply, value).ok) std::abort();
    if (value.IsArray()) {
        if (value.Size() == 0) std::abort();
        for (const vesk::json::Value& element : value.Elements()) {
            if (!IsReply(element)) std::abort();
        }
    } else if (!IsReply(value)) {
        std::abort();
    }
    return 0;
}
