#pragma once
// The wire side of the assistant's conversation with the provider's Messages web API: the
// history kept between requests, the request body and header lines, the translation of MCP
// tool lists and tool results into the API's forms, the reading of a reply (token usage,
// text and tool_use blocks, stop reason, errors as sentences for the player) and the list
// of models the player can choose from. No input or output happens here.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/foundation/json.h"

namespace vesk::ai {

// The provider's API host, the Messages endpoint on it and the API version sent.
inline constexpr const char* kApiHost = "api.anthropic.com";
inline constexpr const char* kMessagesUrl = "https://api.anthropic.com/v1/messages";
inline constexpr const char* kApiVersion = "2023-06-01";
// The texts that stand in for a reply without content and for a dropped picture.
inline constexpr const char* kNothingToAdd = "(nothing to add)";
inline constexpr const char* kPictureRemoved = "(an earlier picture, removed to save space)";

// The history sent with every request, one per assistant window, main thread only.
struct Conversation {
    std::string model = "claude-sonnet-5-5";
    std::int32_t maxTokens = 4096;
    std::string system;                         // left out of the request when empty
    json::Value tools = json::Value::Array();   // left out of the request when empty
    std::int32_t picturesKept = 2;               // pictures in tool results that stay
    std::uint64_t messagesKept = 60;             // the history's cap, in messages
    std::vector<json::Value> messages;           // oldest first

    // Adds a text from the player (or a trigger). It joins a user message still waiting
    // for its answer; otherwise it starts a new user message and the limits are applied.
    void AddUserText(std::string text);
    // Adds one tool-result message: one tool_result block per (tool_use id, MCP result).
    void AddToolResults(const std::vector<std::pair<std::string, json::Value>>& results);
    // Keeps only the newest pictures of tool results and cuts a long history at a plain
    // user message, so that a tool_result never loses the tool_use it answers.
    void DropOldPictures();
    // The request body as compact JSON text.
    std::string BuildRequestBody() const;
};

// One tool_use block of a reply.
struct ToolUse {
    std::string id;
    std::string name;
    json::Value input = json::Value::Object();  // an empty object when the block's was not one
};

// What one reply means to the assistant.
struct Reply {
    bool ok = false;
    std::string error;       // a sentence for the player when not ok
    std::string stopReason;  // "end_turn", "tool_use", "max_tokens", "refusal", ...
    std::vector<std::string> texts;
    std::vector<ToolUse> toolUses;
    std::int32_t inputTokens = 0;   // cache reads and writes included
    std::int32_t outputTokens = 0;
};

struct ModelInfo {
    const char* id;
    const char* name;
    const char* blurb;
};

// The models offered, in the order the settings show them.
const std::vector<ModelInfo>& Models();
// The model's display name, or the id itself when no model of the list has it.
std::string ModelName(std::string_view id);

// Whether the message is a user message whose first block is a tool_result.
bool IsToolResultMessage(const json::Value& message);
// The API's tool list from a tools/list result.
json::Value ToolsFromMcp(const json::Value& list);
// One tool_result block from a tools/call result.
json::Value ToolResultBlock(const std::string& id, const json::Value& result);
// Reads one HTTP reply into `reply` (reset first); on success the assistant message joins
// the conversation, on failure the conversation stays as it was.
void ParseReply(Conversation& conversation, Reply& reply, std::int32_t status, std::string_view body);
// The extra header lines of a request, each ended by CR LF. Control characters in the key
// are left out, so a damaged stored key can never add header lines of its own.
std::string RequestHeaders(std::string_view key);

}  // namespace vesk::ai
