// The assistant's model replies: the first byte picks the HTTP status, the rest is the
// body. A failed reply gives a sentence and leaves the conversation as it was; a read one
// adds exactly the assistant's message, and the next request, with the results of the
// tools it asked for, is still JSON.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ai/llm_messages.h"
#include "engine/foundation/json.h"

namespace {

constexpr std::int32_t kStatuses[] = {200, 200, 200, 400, 401, 429, 500, 529};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int32_t status = kStatuses[data[0] % std::size(kStatuses)];
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);

    vesk::ai::Conversation conversation;
    conversation.AddUserText("How do I play level 3?");
    const std::vector<vesk::json::Value> before = conversation.messages;
    vesk::ai::Reply reply;
    vesk::ai::ParseReply(conversation, reply, status, body);
    if (!reply.ok) {
        if (reply.error.empty() || conversation.messages != before) std::abort();
        return 0;
    }
    if (conversation.messages.size() != before.size() + 1) std::abort();
    if (reply.inputTokens < 0 || reply.outputTokens < 0) std::abort();

    std::vector<std::pair<std::string, vesk::json::Value>> results;
    for (const vesk::ai::ToolUse& use : reply.toolUses) {
        if (!use.input.IsObject()) std::abort();
        vesk::json::Value result = vesk::json::Value::Object();
        result.Set("isError", true);
        results.emplace_back(use.id, std::move(result));
    }
    if (!results.empty()) conversation.AddToolResults(results);
    conversation.DropOldPictures();
    vesk::json::Value request;
    if (!vesk::json::Parse(conversation.BuildRequestBody(), request).ok) std::abort();
    return 0;
}
