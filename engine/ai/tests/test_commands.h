/*
 * Gives a test a cmd::Registry whose commands return fixed texts and data, so a reply can be
 * compared word for word. The constructor registers them through Add, which wraps each body in a
 * handler that appends the received settings to runs and then calls the body. A call refused
 * before its handler leaves runs as it was. The handlers keep the object's address, so it must
 * stay where it was built.
 */
#pragma once
// A small registry for the AI access tests: commands at each access level, one that only
// reads, one that drives the window, one that returns data and a picture, and one that
// fails. Each run is recorded with its settings.
#include <string>
#include <vector>

#include "engine/commands/registry.h"

namespace vesk::mcp::testing {

struct TestCommands {
    cmd::Registry registry;
    std::vector<cmd::SettingTexts> runs;

    TestCommands() {
        Add("info.look", "Look", 0, true, [](const cmd::Args&) { return cmd::Result::Ok("all quiet"); });
        Add("game.move", "Move", 1, false, [](const cmd::Args& a) { return cmd::Result::Ok("moved " + a.Get("steps")); },
            {cmd::Param("steps", cmd::ParamType::Int, "How far.", "1", false, 0, 100),
             cmd::Param("note", cmd::ParamType::Text, "A note.", "", false)});
        Add("level.edit", "Edit a level", 2, false, [](const cmd::Args&) { return cmd::Result(); });
        Add("script.run_all", "Run everything", 3, false, [](const cmd::Args&) { return cmd::Result::Error(""); });
        Add("view.window", "Move the window", 0, false, [](const cmd::Args&) { return cmd::Result::Ok("moved"); });
        Add("info.data", "Data", 0, true, [](const cmd::Args& a) {
            cmd::Result r = cmd::Result::OkData(json::Value::Object(), "here");
            r.data.Set("n", 3);
            // Replaces the object, so the reply has JSON text but no structuredContent, which
            // ToolResult adds for objects alone.
            if (a.Get("kind") == "array") r.data = json::Value::Array();
            if (a.Get("kind") == "bare") r.text.clear();
            // These six bytes become the Base64 text iVBORw0K in the expected reply.
            if (a.Get("picture") == "true") r.image = std::string("\x89PNG\r\n", 6);
            return r;
        }, {cmd::Param("kind", cmd::ParamType::Text, "Which data.", "object", false),
            cmd::Param("picture", cmd::ParamType::Bool, "With a picture.", "false", false)});
    }

    void Add(const std::string& name, const std::string& title, std::uint8_t access, bool readOnly,
             std::function<cmd::Result(const cmd::Args&)> body, std::vector<cmd::Param> params = {}) {
        cmd::Command c;
        c.name = name;
        c.title = title;
        c.description = title + ".";
        c.access = access;
        c.readOnly = readOnly;
        // CheckAccess tests this flag before the level, so view.window is refused although its
        // access is 0.
        c.drivesWindow = name == "view.window";
        c.params = std::move(params);
        c.handler = [this, body](const cmd::Args& a) {
            runs.push_back(a.values);
            return body(a);
        };
        registry.Add(std::move(c));
    }
};

}  // namespace vesk::mcp::testing
