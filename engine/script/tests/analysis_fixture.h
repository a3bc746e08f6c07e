/*
 * Builds fixed sample data in memory so that checks of scripts can be tested without a real game.
 * The fixture's constructor fills a command registry and a list of API items, and View then
 * derives an ApiView from both, with the event names taken from the items. Items added before View
 * is called show up in the view it returns.
 */
#pragma once
// A small script API for the checks of scripts: game, engine and plugin commands, the
// engine's and the game's functions and events, and a machine's global tables.
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/script/api_view.h"

namespace vesk::script::testing {

// The description is built from command.name because name has already been moved from by then;
// reading the parameter there could give an empty text. For "game.start" it becomes "Does
// game.start.".
inline cmd::Command MakeCommand(std::string name, std::string title, std::vector<cmd::Param> params,
                                std::string owner = std::string()) {
    cmd::Command command;
    command.name = std::move(name);
    command.title = std::move(title);
    command.description = "Does " + command.name + ".";
    command.params = std::move(params);
    command.owner = std::move(owner);
    return command;
}

// The choices are set after construction, and nothing here checks that defaultValue is one of
// them, so the caller must pass a matching one, as "normal" is for "mode".
inline cmd::Param Choice(std::string name, std::vector<std::string> choices, std::string defaultValue) {
    cmd::Param param(std::move(name), cmd::ParamType::Choice, "How it runs.", std::move(defaultValue), false);
    param.choices = std::move(choices);
    return param;
}

struct AnalysisFixture {
    cmd::Registry registry;
    std::vector<api::Item> items;

    AnalysisFixture() {
        using cmd::Param;
        using cmd::ParamType;
        registry.Add(MakeCommand("game.start", "Start a level",
                                 {Param("level", ParamType::Int, "Which level.", "", true, 1, 234),
                                  Param("seed", ParamType::Number, "The seed.", "", true),
                                  Choice("mode", {"normal", "demo"}, "normal"),
                                  Param("fast", ParamType::Bool, "Skip the intro.", "false", false)}));
        registry.Add(MakeCommand("game.touch", "Touch a cell",
                                 {Param("x", ParamType::Int, "Column.", "", false),
                                  Param("y", ParamType::Int, "Row.", "", false)}));
        registry.Add(MakeCommand("view.zoom", "Zoom", {Param("amount", ParamType::Number, "How far.", "1", false)}));
        registry.Add(MakeCommand("script.run", "Run a script", {Param("file", ParamType::Text, "The file.", "", true)}));
        // This command is given an owner; the ones above leave it at the empty default.
        registry.Add(MakeCommand("plugin.tidy_clean", "Clean up", {}, "plugin:tidy"));
        AddFunction("qz.run", api::Layer::Engine);
        AddFunction("qz.try", api::Layer::Engine);
        AddFunction("qz.on", api::Layer::Engine);
        AddFunction("qz.wait", api::Layer::Engine);
        AddFunction("qz.info", api::Layer::Engine);
        AddFunction("qz.series_fn", api::Layer::Series);
        AddFunction("qz.score", api::Layer::Game);
        AddEvent("frame", api::Layer::Engine);
        AddEvent("key", api::Layer::Engine);
        AddEvent("start", api::Layer::Game);
        AddEvent("win", api::Layer::Game);
    }

    // Every function gets the same signature, a number "seconds" in and a number "waited" out, so
    // tests can tell them apart by name and layer alone.
    void AddFunction(std::string name, api::Layer layer) {
        api::Item item = api::Item::Function(std::move(name), {api::Arg("seconds", "number", "")},
                                             {api::Arg::Returns("number", "waited")}, "Does a thing.");
        item.layer = layer;
        items.push_back(item);
    }

    void AddEvent(std::string name, api::Layer layer) {
        api::Item item = api::Item::Event(std::move(name), {}, "Happens.");
        item.layer = layer;
        items.push_back(item);
    }

    // The item names keep their "qz." prefix whatever global is passed, so another value gives a
    // view whose global differs from its items' names.
    ApiView View(std::string global = "qz", bool withMachine = true) const {
        ApiView view{registry, items};
        // Events keep the order in which they were added: frame, key, start, win.
        for (const api::Item& item : items)
            if (item.kind == api::Kind::Event) view.events.push_back(item.name);
        view.global = std::move(global);
        // With withMachine false no global tables are entered, which lets a test look at a view
        // without them.
        if (withMachine) {
            view.tables["math"] = {"abs", "floor", "max", "pi"};
            view.tables["string"] = {"format", "rep"};
            view.tables[""] = {"pairs", "print", "tostring", "type"};
        }
        view.productTitle = "Orbalune";
        return view;
    }
};

}  // namespace vesk::script::testing
