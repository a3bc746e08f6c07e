// The Messages API format: request bodies, tool translation, reply reading and the
// history's limits.
#include <gtest/gtest.h>

#include "engine/ai/llm_messages.h"

namespace vesk::ai {
namespace {

json::Value J(std::string_view text) {
    json::Value value;
    EXPECT_TRUE(json::Parse(text, value).ok) << text;
    return value;
}

std::string History(const Conversation& c) {
    json::Value all = json::Value::Array();
    for (const json::Value& m : c.messages) all.Append(m);
    return json::ToText(all);
}

TEST(LlmRequest, BodiesAndHeaders) {
    Conversation c;
    EXPECT_EQ(c.BuildRequestBody(), R"({"model":"claude-sonnet-5-5","max_tokens":4096,"messages":[]})");

    c.system = "Be brief.";
    c.tools = J(R"([{"name":"a","description":"A.","input_schema":{"type":"object"}},{"name":"b","description":"","input_schema":{}}])");
    c.AddUserText("hi");
    EXPECT_EQ(c.BuildRequestBody(),
              R"({"model":"claude-sonnet-5-5","max_tokens":4096,)"
              R"("system":[{"type":"text","text":"Be brief.","cache_control":{"type":"ephemeral"}}],)"
              R"("tools":[{"name":"a","description":"A.","input_schema":{"type":"object"}},)"
              R"({"name":"b","description":"","input_schema":{},"cache_control":{"type":"ephemeral"}}],)"
              R"("messages":[{"role":"user","content":[{"type":"text","text":"hi"}]}]})");
    // Marking the last tool in the body leaves the conversation's own list unmarked.
    EXPECT_TRUE(c.tools[1]["cache_control"].IsNull());

    EXPECT_EQ(RequestHeaders("sk-ant-123"),
              "x-api-key: sk-ant-123\r\nanthropic-version: 2023-06-01\r\ncontent-type: application/json\r\n");
    // A stored key with a line break can't add a header line of its own.
    EXPECT_EQ(RequestHeaders("k\r\nx-evil: 1"),
              "x-api-key: kx-evil: 1\r\nanthropic-version: 2023-06-01\r\ncontent-type: application/json\r\n");
}

TEST(LlmRequest, ToolsFromMcpKeepsNameDescriptionAndSchema) {
    const json::Value list = J(R"({"tools":[
        {"name":"game_move","title":"Move","description":"Moves.","inputSchema":{"type":"object","properties":{"steps":{"type":"integer"}}},"annotations":{"readOnlyHint":false},"_meta":{}},
        {"name":"info_look","inputSchema":"bad"}]})");
    EXPECT_EQ(json::ToText(ToolsFromMcp(list)),
              R"([{"name":"game_move","description":"Moves.","input_schema":{"type":"object","properties":{"steps":{"type":"integer"}}}},)"
              R"({"name":"info_look","description":"","input_schema":{"type":"object"}}])");
    EXPECT_EQ(json::ToText(ToolsFromMcp(J("{}"))), "[]");
}

TEST(LlmRequest, ToolResultBlocks) {
    struct Case {
        const char* result;
        const char* block;
    };
    const Case cases[] = {
        {R"({"content":[{"type":"text","text":"moved 3"}],"isError":false})",
         R"({"type":"tool_result","tool_use_id":"t1","content":[{"type":"text","text":"moved 3"}]})"},
        {R"({"content":[{"type":"text","text":"no"}],"isError":true})",
         R"({"type":"tool_result","tool_use_id":"t1","content":[{"type":"text","text":"no"}],"is_error":true})"},
        {R"({"content":[{"type":"image","data":"QUJD"},{"type":"image","data":"eA==","mimeType":"image/jpeg"}]})",
         R"({"type":"tool_result","tool_use_id":"t1","content":[{"type":"image","source":{"type":"base64","media_type":"image/png","data":"QUJD"}},)"
         R"({"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"eA=="}}]})"},
        {R"({"content":[{"type":"resource","uri":"x"}],"structuredContent":{}})",
         R"({"type":"tool_result","tool_use_id":"t1","content":[{"type":"text","text":"Done."}]})"},
        {R"({"content":[{"type":"audio"}],"isError":true})",
         R"({"type":"tool_result","tool_use_id":"t1","content":[{"type":"text","text":"Failed."}],"is_error":true})"},
        // Only the boolean true marks an error.
        {R"({"isError":"true"})", R"({"type":"tool_result","tool_use_id":"t1","content":[{"type":"text","text":"Done."}]})"},
    };
    for (const Case& c : cases) EXPECT_EQ(json::ToText(ToolResultBlock("t1", J(c.result))), c.block) << c.result;
}

TEST(LlmHistory, UserTextsJoinAnUnansweredMessage) {
    Conversation c;
    c.AddUserText("one");
    c.AddUserText("two");
    EXPECT_EQ(History(c), R"([{"role":"user","content":[{"type":"text","text":"one"},{"type":"text","text":"two"}]}])");

    Reply reply;
    ParseReply(c, reply, 200, R"({"type":"message","content":[{"type":"tool_use","id":"u1","name":"info_look","input":{}}]})");
    c.AddToolResults({{"u1", J(R"({"content":[{"type":"text","text":"ok"}]})")}});
    EXPECT_TRUE(IsToolResultMessage(c.messages.back()));
    c.AddUserText("three");
    EXPECT_EQ(json::ToText(c.messages.back()),
              R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"u1","content":[{"type":"text","text":"ok"}]},)"
              R"({"type":"text","text":"three"}]})");
    EXPECT_EQ(c.messages.size(), 3u);
}

// Adds an assistant message and a tool-result message holding `pictures` images.
void AddPictureRound(Conversation& c, const std::string& id, int pictures) {
    json::Value assistant = J(R"({"role":"assistant","content":[{"type":"tool_use","id":"","name":"x","input":{}}]})");
    c.messages.push_back(assistant);
    json::Value result = J(R"({"content":[]})");
    json::Value content = json::Value::Array();
    for (int i = 0; i < pictures; ++i) content.Append(J(R"({"type":"image","data":")" + id + std::to_string(i) + R"("})"));
    result.Set("content", content);
    c.AddToolResults({{id, result}});
}

std::vector<std::string> PictureData(const Conversation& c) {
    std::vector<std::string> data;
    for (const json::Value& m : c.messages)
        for (const json::Value& block : m["content"].Elements())
            for (const json::Value& item : block["content"].Elements()) {
                if (item["type"].AsString() == "image") data.push_back(item["source"]["data"].AsString());
                if (item["text"].AsString() == kPictureRemoved) data.push_back("-");
            }
    return data;
}

TEST(LlmHistory, OnlyTheTwoNewestPicturesStay) {
    Conversation c;
    c.AddUserText("look");
    AddPictureRound(c, "a", 1);
    AddPictureRound(c, "b", 1);
    EXPECT_EQ(PictureData(c), (std::vector<std::string>{"a0", "b0"}));
    AddPictureRound(c, "c", 1);
    EXPECT_EQ(PictureData(c), (std::vector<std::string>{"-", "b0", "c0"}));
    // Within one message the earlier blocks count first.
    AddPictureRound(c, "d", 3);
    EXPECT_EQ(PictureData(c), (std::vector<std::string>{"-", "-", "-", "d0", "d1", "-"}));
    // Pictures in plain user messages are never counted or replaced.
    c.messages.push_back(J(R"({"role":"user","content":[{"type":"text","text":"x","content":[{"type":"image","source":{"data":"u"}}]}]})"));
    c.DropOldPictures();
    EXPECT_EQ(PictureData(c).back(), "u");
}

TEST(LlmHistory, LongHistoriesAreCutAtAPlainUserMessage) {
    struct Case {
        const char* name;
        std::vector<char> roles;  // u plain user, a assistant, t tool results
        std::size_t kept;
    };
    std::vector<char> chain(61, 'a');
    for (std::size_t i = 0; i < chain.size(); ++i) chain[i] = i == 0 ? 'u' : (i % 2 ? 'a' : 't');
    std::vector<char> questions;
    for (int i = 0; i < 31; ++i) questions.insert(questions.end(), {'u', 'a'});  // 62 messages
    std::vector<char> late = chain;
    late[40] = 'u';
    const Case cases[] = {
        {"a chain of tool rounds stays whole", chain, 61},
        {"cut at the first plain question of the newest 60", questions, 60},
        {"cut at a later question", late, 21},
    };
    for (const Case& k : cases) {
        Conversation c;
        for (char role : k.roles) {
            if (role == 'u') c.messages.push_back(J(R"({"role":"user","content":[{"type":"text","text":"q"}]})"));
            if (role == 'a') c.messages.push_back(J(R"({"role":"assistant","content":[{"type":"text","text":"a"}]})"));
            if (role == 't') c.messages.push_back(J(R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"x","content":[]}]})"));
        }
        c.DropOldPictures();
        EXPECT_EQ(c.messages.size(), k.kept) << k.name;
        EXPECT_FALSE(IsToolResultMessage(c.messages.front())) << k.name;
        EXPECT_EQ(c.messages.front()["role"].AsString(), "user") << k.name;
    }
}

TEST(LlmReply, SuccessfulReplies) {
    Conversation c;
    c.AddUserText("q");
    Reply r;
    ParseReply(c, r, 200,
               R"({"type":"message","stop_reason":"tool_use","usage":{"input_tokens":10,"cache_read_input_tokens":5.9,"cache_creation_input_tokens":"7","output_tokens":3},)"
               R"("content":[{"type":"text","text":"Let me look."},{"type":"text","text":""},{"type":"thinking","x":1},)"
               R"({"type":"tool_use","id":"u1","name":"info_look","input":"oops"},{"type":"tool_use","id":"u2","name":"game_move","input":{"steps":2}}]})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.stopReason, "tool_use");
    EXPECT_EQ(r.inputTokens, 15);
    EXPECT_EQ(r.outputTokens, 3);
    EXPECT_EQ(r.texts, std::vector<std::string>{"Let me look."});
    ASSERT_EQ(r.toolUses.size(), 2u);
    EXPECT_EQ(json::ToText(r.toolUses[0].input), "{}");
    EXPECT_EQ(r.toolUses[1].name, "game_move");
    EXPECT_EQ(json::ToText(r.toolUses[1].input), R"({"steps":2})");
    // The history keeps every block as it came, the empty text and the string input too.
    EXPECT_EQ(c.messages.back()["content"].Size(), 5u);
    EXPECT_EQ(c.messages.back()["content"][3]["input"].AsString(), "oops");

    for (const char* body : {R"({"type":"message","content":[]})", R"({"type":"message"})"}) {
        Conversation e;
        ParseReply(e, r, 200, body);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.texts.empty() && r.toolUses.empty());
        EXPECT_EQ(json::ToText(e.messages.back()), R"x({"role":"assistant","content":[{"type":"text","text":"(nothing to add)"}]})x");
    }

    // Token counts are cut to 32-bit integers, their sum cannot overflow and a negative
    // count is none.
    ParseReply(c, r, 200, R"({"usage":{"input_tokens":3e12,"cache_read_input_tokens":2147483647,"output_tokens":-5e20}})");
    EXPECT_EQ(r.inputTokens, 2147483647);
    EXPECT_EQ(r.outputTokens, 0);
    ParseReply(c, r, 200, R"({"usage":{"input_tokens":-4,"cache_read_input_tokens":7}})");
    EXPECT_EQ(r.inputTokens, 7);
}

TEST(LlmReply, ErrorsBecomeSentences) {
    struct Case {
        std::int32_t status;
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {401, "", "The API key wasn't accepted. Check it in the assistant's settings."},
        {400, R"({"type":"error","error":{"type":"authentication_error","message":"bad key"}})",
         "The API key wasn't accepted. Check it in the assistant's settings."},
        {403, R"({"type":"error","error":{"type":"permission_error","message":"no opus"}})",
         "This API key isn't allowed to do that: no opus"},
        {403, "{}", "This API key isn't allowed to do that."},
        {429, "", "Too many requests just now (the key's rate limit). Try again in a minute."},
        {529, "", "Claude is busy just now. Try again shortly."},
        {503, "", "Claude is busy just now. Try again shortly."},
        {200, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
         "Claude is busy just now. Try again shortly."},
        {404, "", "That model isn't available to this key."},
        {404, R"({"type":"error","error":{"type":"not_found_error","message":"model: claude-x"}})",
         "That model isn't available to this key: model: claude-x"},
        {502, R"({"type":"error","error":{"type":"api_error","message":"Bad gateway"}})", "Bad gateway"},
        {200, "<html>not json", "Unexpected reply (HTTP 200)."},
        {500, R"({"error":"flat"})", "Unexpected reply (HTTP 500)."},
    };
    for (const Case& k : cases) {
        Conversation c;
        c.AddUserText("q");
        const std::string before = History(c);
        Reply r;
        r.texts = {"stale"};
        ParseReply(c, r, k.status, k.body);
        EXPECT_FALSE(r.ok) << k.body;
        EXPECT_EQ(r.error, k.error) << k.status << " " << k.body;
        EXPECT_TRUE(r.texts.empty());
        EXPECT_EQ(History(c), before) << "a failed reply leaves the history as it was";
    }
}

TEST(LlmModels, TheListAndItsNames) {
    ASSERT_EQ(Models().size(), 4u);
    EXPECT_STREQ(Models()[0].id, "claude-sonnet-5-5");
    EXPECT_STREQ(Models()[3].blurb, "the most capable, slowest and dearest");
    EXPECT_EQ(ModelName("claude-haiku-5-5"), "Claude Haiku 5.5");
    EXPECT_EQ(ModelName("my-own-model"), "my-own-model");
}

}  // namespace
}  // namespace vesk::ai
