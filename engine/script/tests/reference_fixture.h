/*
 * Builds the fixed inputs that reference writers are tested against, so their output can be
 * compared with known text. Free functions supply the product identities, the commands, the API
 * items and a bundle of those items with global names and a rewriting function. The test class at
 * the end installs the plain identity and two access level names in global variables, then fills
 * its own registry. Tear-down has to put those globals back, because they outlive the test that
 * set them. A test that needs the API list calls TestApi itself, since set-up doesn't build one.
 */
#pragma once
// A small world for the reference writers' tests: a product identity like the game's
// (global "qz", no series), a registry with engine, game and plugin commands, and an API
// list with engine and game helpers, events, plugin functions and a type.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/access_levels.h"
#include "engine/commands/registry.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/regex.h"
#include "engine/script/reference/reference_inputs.h"

namespace vesk::script::testing {

// Built once, on the first call, and shared from then on, so the returned reference stays valid
// for the rest of the program.
inline const ProductInfo& TestProduct() {
    static const ProductInfo info = [] {
        ProductInfo p = ProductInfo::Defaults();
        p.id = "puzzle";
        p.title = "Puzzle Box";
        p.displayTitle = "Puzzle";
        // The last letter is one UTF-16 unit but two bytes in UTF-8, so the length of this name
        // depends on the encoding it is counted in.
        p.fileBaseName = u"Puzzl\u00e9";
        p.serverId = "puzzle";
        p.series = nullptr;
        p.scriptGlobal = "qz";
        p.hasGameClock = 0;
        p.aiPort = 8661;
        return p;
    }();
    return info;
}

// The same game as one of a series, with a game clock.
inline const ProductInfo& SeriesProduct() {
    // The product below keeps a pointer to this object, so it must be static: a local would be
    // gone once the first call returned. Being static also lets the lambda use it without a
    // capture.
    static const SeriesInfo series{"Puzzle Series", u"PuzzleSeries", nullptr, "PUZ"};
    static const ProductInfo info = [] {
        ProductInfo p = TestProduct();
        p.series = &series;
        p.hasGameClock = 1;
        return p;
    }();
    return info;
}

// The rewriting the script engine does for the global "qz", in its simplest form.
inline std::string RewriteForQz(const std::string& text) {
    // The first group takes the character before the name, and the replacement has to put it back.
    // The lookahead takes nothing, so the next match can start at the following character.
    // "vx.run(vx)" becomes "qz.run(qz)", while "a.vx" and "vxEvent" stay as they are.
    static const std::regex standalone("(^|[^A-Za-z0-9_.])vx(?![A-Za-z0-9_])");
    return std::regex_replace(text, standalone, "$1qz");
}

// No handler is set: these commands are there to be described, not run. Parameters, choices, owner
// and result type are added by the caller afterwards.
inline cmd::Command MakeCommand(std::string name, std::string title, std::string description,
                                cmd::Origin origin, std::uint8_t access = 1, bool readOnly = false) {
    cmd::Command c;
    c.name = std::move(name);
    c.title = std::move(title);
    c.description = std::move(description);
    c.origin = origin;
    c.access = access;
    c.readOnly = readOnly;
    return c;
}

// Registry::Add sets the origin from the standard names, so the test sets it after.
inline void AddAs(cmd::Registry& registry, cmd::Command command) {
    // Both are copied before the command is moved from, as they are needed again after Add.
    cmd::Origin origin = command.origin;
    std::string name = command.name;
    registry.Add(std::move(command));
    // Find's result is used without a check, so the name has to be one that Add accepts and keeps
    // unchanged.
    const_cast<cmd::Command*>(registry.Find(name))->origin = origin;
}

// Covers all three origins used here, read-only commands, and access values 0, 1, 3 and 9. Each
// command must be complete before AddAs, which moves it into the registry.
inline void FillRegistry(cmd::Registry& registry) {
    using cmd::Origin;
    using cmd::Param;
    using cmd::ParamType;
    cmd::Command run = MakeCommand("script.run", "Run a script", "Runs a Luau file.", Origin::Standard, 3);
    // A bar ends a cell in a Markdown table, so a writer that puts this text in one has to escape
    // it.
    run.params.emplace_back("path", ParamType::OtherText, "The script's file | or name", "", true);
    AddAs(registry, run);
    cmd::Command list = MakeCommand("settings.list", "List the settings", "Lists them.", Origin::Standard, 0, true);
    AddAs(registry, list);
    // The one name here without a dot, so it has no group in front of it.
    cmd::Command when = MakeCommand("when", "When something happens", "Sets a trigger.", Origin::Standard, 9);
    AddAs(registry, when);

    cmd::Command speed = MakeCommand("game.speed", "Set the speed", "Pauses or speeds up.", Origin::Game, 1);
    speed.params.emplace_back("speed", ParamType::Choice, "How fast", "", true);
    // back() is the parameter added on the line above, so the choices must be set before another
    // one is added.
    speed.params.back().choices = {"pause", "1", "2"};
    AddAs(registry, speed);
    // The description holds a line break, which a writer with one line per command has to join.
    cmd::Command start = MakeCommand("game.start", "Start a level", "Starts a level\nfrom the pack.", Origin::Game, 1);
    // Optional, with "1" as its default and a range of 1 to 20. The next parameter gives only a
    // lower bound, 0.5.
    start.params.emplace_back("level", ParamType::Int, "Which level", "1", false, 1, 20);
    start.params.emplace_back("pace", ParamType::Number, "A multiple of 30", "1", false, 0.5);
    start.params.emplace_back("hints", ParamType::Bool, "Show hints", "", false);
    start.resultType = "{ level: number }";
    AddAs(registry, start);
    cmd::Command info = MakeCommand("info.game", "The game", "The level and the board.", Origin::Game, 0, true);
    AddAs(registry, info);

    cmd::Command plugin = MakeCommand("plugin.finder_go", "Go", "A plugin's item.", Origin::Plugin, 3);
    plugin.owner = "plugin:finder";
    AddAs(registry, plugin);
}

inline std::vector<api::Item> TestItems() {
    using api::Arg;
    using api::Item;
    std::vector<Item> list;
    api::Merge(list, {Item::Event("frame", {"dt", "t"}, "Every frame (real seconds).")}, api::Layer::Engine);
    // qz.game has the same name as the group that game.speed and game.start form in FillRegistry,
    // so the two inputs clash when used together.
    api::Merge(list,
               {Item::Function("qz.run", {Arg("id", "text", ""), Arg::Optional("settings", "table", "")},
                               {Arg::Returns("table", "result")},
                               "Runs a command by name: qz.run(\"group.name\"). Stops | the script."),
                Item::Function("qz.wait", {Arg::Optional("seconds", "number", "")},
                               {Arg::Returns("number", "waited")}, "Pauses."),
                Item::Function("qz.on", {Arg("event", "VxEvent", ""), Arg("fn", "function", "")},
                               {Arg::Returns("int", "id")}, "Calls fn."),
                Item::Function("qz.spawn", {Arg("fn", "function", ""), Arg("...", "", "")},
                               {Arg::Returns("int", "id")}, "Starts a task."),
                Item::Function("qz.stop", {}, {}, "Stops this script."),
                Item::Function("qz.try", {Arg("id", "text", "")},
                               {Arg::Returns("bool", "ok"), Arg::Returns("any", "result")}, "Never stops."),
                Item::Function("qz.game", {}, {}, "Shadowed by the group of the same name.")},
               api::Layer::Engine);
    api::Merge(list,
               {Item::Function("qz.score", {}, {Arg::Returns("number", "")}, "The score.", "return 1"),
                Item::Function("qz.pick", {Arg::Optional("how", "function", ""), Arg::Optional("side", "text", "")},
                               {}, "Picks."),
                Item::Event("combo", {"n"}, "A combo | of n.")},
               api::Layer::Game);
    api::Arg choice = Arg::Optional("side", "text", "");
    choice.choices = {"left", "right"};
    // Relies on Merge appending in order: 1 event, 7 functions and 3 game items make 11, so index
    // 9 is qz.pick and its parameter 1 is "side". An item added to the game list after qz.pick
    // would shift this.
    list[list.size() - 2].parameters[1] = choice;
    // VxEvent is the type that qz.on's first parameter refers to. Its union repeats the two events
    // merged above, so a new event has to be added there too. RewriteForQz leaves the name alone,
    // as its pattern is lower case.
    api::Merge(list,
               {Item::PluginFunction("plugin.menu",
                                     {Arg("label", "text", ""), Arg("help", "text", ""), Arg("run", "function", "")},
                                     {}, "an item in Scripts > Plugins.", true),
                Item::PluginFunction("plugin.panel", {Arg("title", "text", ""), Arg("draw", "function(ui)", "")}, {},
                                     "a dockable window, with widgets:", true),
                Item::PluginFunction("plugin.on", {Arg("event", "text", ""), Arg("fn", "function", "")}, {},
                                     "an event handler, as `qz.on`.", false),
                Item::PluginFunction("ui.text", {Arg("s", "text", "")}, {}, "A line of text.", false),
                Item::PluginFunction("ui.button", {Arg("label", "text", "")}, {Arg::Returns("boolean", "pressed")},
                                     "A button.", false),
                Item::Type("VxEvent", "The name of an event qz.on takes.", "\"frame\" | \"combo\"")},
               api::Layer::Engine);
    return list;
}

inline ReferenceApi TestApi() {
    ReferenceApi api;
    api.items = TestItems();
    // The first entry holds globals that belong to no library. Names are sorted within each list,
    // like those the engine returns from GlobalTables.
    api.globalTables = {{"", {"ipairs", "print"}}, {"math", {"floor", "pi"}}, {"string", {"find"}}};
    api.luauVersion = "Luau syntax on Lua 5.4";
    api.forScriptGlobal = RewriteForQz;
    return api;
}

// Installs the test identity (and this game's level names) for one test.
class ReferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The return type is spelled out because a lambda would otherwise return a copy instead of
        // the shared object.
        productInfoProvider = []() -> const ProductInfo& { return TestProduct(); };
        // These names live in a global table. A test class that overrides another level must also
        // restore it in TearDown.
        cmd::AccessLevelNames[1] = "play";
        cmd::AccessLevelNames[2] = "edit";
        FillRegistry(registry);
    }
    void TearDown() override {
        productInfoProvider = nullptr;
        cmd::AccessLevelNames[1] = cmd::DefaultAccessLevelNames[1];
        cmd::AccessLevelNames[2] = cmd::DefaultAccessLevelNames[2];
    }

    // GoogleTest makes a new fixture object for each test, so FillRegistry always starts from an
    // empty registry.
    cmd::Registry registry;
};

}  // namespace vesk::script::testing
