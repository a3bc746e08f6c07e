#pragma once
// The JSON-RPC 2.0 side of AI access: one MCP message (a request, a notification, a
// response or a batch of them) in, the text of the reply out. The server offers the
// commands of one registry as MCP tools, filtered by an AI access level, and runs them.
// It does no input or output of its own and belongs to the main thread: the loopback
// listener queues message texts, and the main-thread pump hands each one to HandleMessage.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/command.h"
#include "engine/commands/registry.h"
#include "engine/foundation/json.h"

namespace vesk::mcp {

// The most messages a batch may hold; a longer one is answered with one error
// (-32600, "Invalid Request: a batch may hold at most 256 messages") and none of it runs.
inline constexpr std::size_t kMaxBatch = 256;

// The protocol version answered when a client asks for none of the supported ones.
inline constexpr const char* kLatestProtocol = "2025-11-25";

// Whether the server speaks this protocol version (for the MCP-Protocol-Version header).
bool IsSupportedProtocol(std::string_view version);

// What the game learns of every tool call that reached a command.
struct CallInfo {
    std::string tool;      // the tool name as the caller gave it
    std::string line;      // the call written as a command line
    bool ok = false;       // allowed, arguments converted and the command succeeded
    bool readOnly = false;  // the command's read-only flag
    std::string text;      // the command's message, or the refusal or argument error
    std::string client;    // the server's client name at the time of the call
    // The command's work goes on over frames (it answers later): this after-call ends the
    // caller's part, with the text saying the work started, and the answer is told in an
    // after-call of its own.
    bool answersLater = false;
};

// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":message}}
json::Value MakeError(const json::Value& id, int code, std::string message);
// {"jsonrpc":"2.0","id":id,"result":result}
json::Value MakeResult(const json::Value& id, json::Value result);
// {"type":"text","text":text}
json::Value TextContent(std::string text);
// A failed tool result: {"content":[TextContent(text)],"isError":true}
json::Value FailedToolResult(std::string text);

// Turns a tool call's JSON arguments into command settings. Null means none; anything but
// an object fails. Members that are arrays or objects stop the conversion with an error;
// the members before them stay converted. Null members are left out.
bool ArgumentsToSettings(const json::Value& arguments, cmd::SettingTexts& settings, std::string& error);

class Server {
public:
    using AccessCheck = std::function<bool(const cmd::Command&, std::string& why)>;
    using ToolHandler = std::function<bool(const std::string& tool, const json::Value& arguments, json::Value& result)>;
    using BeforeRun = std::function<void(const cmd::Command&)>;
    using AfterCall = std::function<void(const CallInfo&)>;

    explicit Server(cmd::Registry& registry) : registry(&registry) {}

    std::uint8_t level = 1;    // the AI access level, 0 to 3
    std::string name;          // serverInfo "name"; empty: the product's server id
    std::string version;       // serverInfo "version"; empty: the product's version
    std::string instructions;  // sent with the initialize result when not empty
    AccessCheck accessCheck;   // when set, replaces the level rule
    std::vector<json::Value> extraTools;  // listed ahead of the commands
    ToolHandler toolHandler;   // gets the first chance at every tool call
    BeforeRun beforeRun;       // told of each command about to run for an AI
    AfterCall afterCall;       // told of every tool call that reached a command
    cmd::Registry* registry;   // not owned
    std::string clientName;    // the name the most recent client gave for itself

    // One message or batch in; the reply text, or an empty text when nothing is answered.
    std::string HandleMessage(std::string_view text);
    // The same for a message already parsed.
    std::string HandleParsed(const json::Value& message);
    // One message in; false when it gets no reply.
    bool HandleRequest(const json::Value& message, json::Value& reply);
    // The tools/list result.
    json::Value ListTools() const;

    // Whether an AI may run the command now; why not, when it may not.
    bool CheckAccess(const cmd::Command& command, std::string& why) const;
    // A tools/call: the tool's result, or null with protocolError set (only for a tool
    // that does not exist).
    json::Value CallTool(const json::Value& params, bool& protocolError, int& code, std::string& message);
    // For callers outside JSON-RPC (the assistant, triggers): never a protocol error. A command
    // that answers later gives them the result that says its work started.
    json::Value CallToolByName(std::string_view tool, const json::Value& arguments);

    // A tools/call whose command answers later (cmd::Registry::AnswerLater, such as game.advance
    // in the running game) is answered once its work is over: HandleRequest gives no reply for
    // it, Waiting() holds until the answer came, and TakeLaterReply then gives the request's
    // reply, once.
    bool Waiting() const { return later_ != nullptr && !later_->answered; }
    bool TakeLaterReply(json::Value& reply);
    // The caller of that call has gone: its work is stopped at once, and its reply dropped.
    void DropLaterCall();

private:
    struct LaterCall {
        json::Value id;
        bool hasId = false;
        bool answered = false;
        json::Value result;
    };

    json::Value RunTool(const json::Value& params, bool canWait, bool& protocolError, int& code, std::string& message);
    json::Value Initialize(const json::Value& params);
    void NoteClient(const json::Value& params);

    std::shared_ptr<LaterCall> later_;
};

}  // namespace vesk::mcp
