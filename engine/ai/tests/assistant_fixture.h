#pragma once
// A stand-in for the assistant's surroundings: a key store in memory, workers that wait
// until the test answers them, a real MCP server over the small test registry, and widgets
// that record what is drawn and press what the test asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/ai/assistant_window.h"
#include "engine/ai/tests/test_commands.h"

namespace vesk::app::testing {

class MemoryKeys : public ai::KeyStore {
public:
    std::string Read(std::string_view provider) override {
        ++reads;
        auto it = keys.find(std::string(provider));
        return it == keys.end() ? std::string() : it->second;
    }
    bool Write(std::string_view provider, std::string_view key) override {
        if (refuse) return false;
        keys[std::string(provider)] = std::string(key);
        return true;
    }
    void Erase(std::string_view provider) override { keys.erase(std::string(provider)); }
    std::map<std::string, std::string> keys;
    bool refuse = false;
    int reads = 0;
};

class RecordingUi : public AssistantUi {
public:
    std::vector<std::string> lines;  // every text, tool line and bullet, in order
    std::set<std::string> press;     // buttons, menu items, radios and bullets to press
    bool ctrlEnter = false;
    std::vector<std::string> buttons;  // every button as "label" or "label (disabled)"
    std::string hint;

    bool BeginWindow(const char*, float, float, bool*) override { return true; }
    void EndWindow() override {}
    bool BeginMenuBar() override { return true; }
    bool MenuItem(const char* label, bool, bool enabled) override { return Pressed(label, enabled); }
    void EndMenuBar() override {}
    void BeginChat(const char*, float) override {}
    void EndChat(bool) override {}
    void PushId(int) override {}
    void PopId() override {}
    void Text(const std::string& text, Tone) override { lines.push_back(text); }
    bool Bullet(const std::string& text) override {
        lines.push_back("* " + text);
        return press.count(text) > 0;
    }
    void Spacing() override {}
    void ToolLine(const std::string& text, Tone tone, const std::string& tooltip) override {
        lines.push_back(text + (tone == Tone::Error ? " [error]" : "") + (tooltip.empty() ? "" : " | " + tooltip));
    }
    bool QuestionBox(const char*, char*, std::size_t, float, bool) override { return ctrlEnter; }
    void BeginColumn(float) override {}
    void EndColumn() override {}
    bool Button(const char* label, bool enabled, bool, bool) override { return Pressed(label, enabled); }
    void KeyField(const char*, char*, std::size_t, float, const std::string& h) override { hint = h; }
    void Heading(const char* text) override { lines.push_back(std::string("# ") + text); }
    bool Radio(const char* label, bool selected) override {
        lines.push_back(std::string(selected ? "(o) " : "( ) ") + label);
        return press.count(label) > 0;
    }
    void TextAt(float, const std::string& text) override { lines.push_back("  " + text); }

private:
    bool Pressed(const char* label, bool enabled) {
        buttons.push_back(std::string(label) + (enabled ? "" : " (disabled)"));
        return enabled && press.count(label) > 0;
    }
};

class AssistantTest : public ::testing::Test {
protected:
    void SetUp() override {
        keys.keys["anthropic"] = "sk-ant-secret-key-0123456789";
        window.keys = &keys;
        window.launch = [this](std::unique_ptr<AssistantWindow::Job> job, void (*)(std::unique_ptr<AssistantWindow::Job>)) {
            if (refuseWorkers) return false;
            jobs.push_back(std::move(job));
            return true;
        };
        window.saveSettings = [this] { ++saves; };
        AssistantWindow::Config config;
        config.levelPhrases = {"look around and answer questions", "look, play, and set the speed",
                               "do all that, and change the game's data", "do anything you can, scripts included"};
        config.levelDescriptions = {"look and answer questions only", "also play, set the speed, start games",
                                    "also change the game's data", "also run scripts, macros and plugin commands"};
        config.intro = "Ask about the game, or ask it to do something (\"find me a long line\"):";
        config.examples = {"How do I play?", "Where's the longest line I can make?"};
        config.pictureLabel = "(a picture of the game)";
        config.promptAddition = "\n\nYou are the in-game assistant.";
        AssistantWindow::Hooks hooks;
        hooks.notice = [this](const std::string& text) { notices.push_back(text); };
        hooks.now = [this] { return clock; };
        hooks.description = [] { return std::string("A puzzle game."); };
        hooks.setUndoLabel = [this](const std::string& label) { undoLabels.push_back(label); };
        window.Init(std::move(config), settings, commands.registry, server, std::move(hooks));
    }

    // Answers the newest request and lets the window take the outcome.
    void Answer(std::int32_t status, const std::string& body) {
        ASSERT_FALSE(jobs.empty());
        Finish(*jobs.back(), status, body);
        window.HandleReply();
    }
    static void Finish(AssistantWindow::Job& job, std::int32_t status, const std::string& body, bool ok = true,
                       const std::string& error = "") {
        std::lock_guard<std::mutex> lock(job.call->mutex);
        job.call->result.ok = ok;
        job.call->result.status = status;
        job.call->result.body = body;
        job.call->result.error = error;
        job.call->done = true;
    }
    json::Value LastBody() {
        json::Value body;
        EXPECT_TRUE(json::Parse(jobs.back()->body, body).ok);
        return body;
    }
    std::vector<std::string> Entries() const {
        static const char* kinds[] = {"user", "reply", "tool", "error", "note"};
        std::vector<std::string> out;
        for (const auto& e : window.entries)
            out.push_back(std::string(kinds[int(e.kind)]) + ": " + e.text + (e.detail.empty() ? "" : " | " + e.detail) +
                          (e.good ? "" : " [bad]"));
        return out;
    }

    mcp::testing::TestCommands commands;
    mcp::Server server{commands.registry};
    Settings settings;
    MemoryKeys keys;
    AssistantWindow window;
    std::vector<std::unique_ptr<AssistantWindow::Job>> jobs;
    std::vector<std::string> notices;
    std::vector<std::string> undoLabels;
    double clock = 100;
    int saves = 0;
    bool refuseWorkers = false;
};

// A reply body of text blocks and tool uses given as (id, name, input JSON).
inline std::string ReplyBody(std::vector<std::string> texts, std::vector<std::array<std::string, 3>> uses = {},
                             const std::string& stop = "end_turn", int in = 0, int out = 0) {
    json::Value content = json::Value::Array();
    for (const std::string& text : texts) content.Append(mcp::TextContent(text));
    for (const auto& [id, name, input] : uses) {
        json::Value use = json::Value::Object();
        use.Set("type", "tool_use");
        use.Set("id", id);
        use.Set("name", name);
        json::Value parsed;
        json::Parse(input, parsed);
        use.Set("input", parsed);
        content.Append(use);
    }
    json::Value body = json::Value::Object();
    body.Set("type", "message");
    body.Set("stop_reason", stop);
    json::Value usage = json::Value::Object();
    usage.Set("input_tokens", in);
    usage.Set("output_tokens", out);
    body.Set("usage", usage);
    body.Set("content", content);
    return json::ToText(body);
}

}  // namespace vesk::app::testing
