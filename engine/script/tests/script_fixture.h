#pragma once
// A started script engine for tests: the game's global name "qz", a registry with a few
// commands that record how they were run, and hooks that collect what scripts print and
// the errors the engine reports.
#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/foundation/product_info.h"
#include "engine/script/api_items.h"
#include "engine/script/script_engine.h"

namespace vesk::script::testing {

inline const ProductInfo& QzProduct() {
    static const ProductInfo info = [] {
        ProductInfo p = ProductInfo::Defaults();
        p.scriptGlobal = "qz";
        p.series = nullptr;
        p.hasGameClock = 0;
        return p;
    }();
    return info;
}

// Items a game might add: a helper written in script and two events.
inline std::vector<api::Item> GameItems() {
    return {
        api::Item::Function("qz.total", {}, {api::Arg::Returns("number", "")}, "The score so far.",
                            "qz.total = function() return qz.info.game().score end"),
        api::Item::Event("start", {"level"}, "A level starts."),
        api::Item::Event("line", {"length", "colour", "points"}, "A line clears."),
    };
}

inline const std::vector<api::Item>& GameItemsOnce() {
    static const std::vector<api::Item> items = GameItems();
    return items;
}

// Builds the API list as the engine would under the "qz" identity with the game items above.
inline std::vector<api::Item> QzApi(GameApiProvider game = &GameItemsOnce) {
    const ProductInfoProvider savedProduct = productInfoProvider;
    const GameApiProvider savedGame = gameApiProvider;
    productInfoProvider = &QzProduct;
    gameApiProvider = game;
    std::vector<api::Item> list = BuildApiItems();
    gameApiProvider = savedGame;
    productInfoProvider = savedProduct;
    return list;
}

// The calling thread's processor time in seconds: the clock the tests' script limits are
// measured on. It stands still while a busy machine keeps the thread waiting, so only a
// script's own work counts against its limit.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        productInfoProvider = &QzProduct;
        api = QzApi();
        engine.apiList = &api;
        engine.limitClock = ThreadSeconds;
        engine.printHook = [this](const std::string& owner, const std::string& line) { printed.push_back(line); };
        engine.errorHook = [this](const std::string& owner, const std::string& message) {
            errors.push_back(owner + " " + message);
        };
        engine.ownerStoppedHook = [this](const std::string& owner) { stoppedOwners.push_back(owner); };
        AddCommands();
        std::string message;
        ASSERT_TRUE(engine.Start(message)) << message;
    }

    void TearDown() override { productInfoProvider = nullptr; }

    static cmd::Command Make(std::string name, cmd::Command::Handler handler, std::vector<cmd::Param> params = {}) {
        cmd::Command command;
        command.name = std::move(name);
        command.title = command.name;
        command.handler = std::move(handler);
        command.params = std::move(params);
        return command;
    }

    void AddCommands() {
        registry.Add(Make(
            "game.start",
            [this](const cmd::Args& args) {
                starts.push_back(args.Get("level"));
                json::Value data = json::Value::Object();
                data.Set("level", json::Value(double(args.GetInt("level"))));
                return cmd::Result::OkData(data, "Level " + args.Get("level") + " started.");
            },
            {cmd::Param("level", cmd::ParamType::Int, "The level.", "", true, 1, 234)}));
        registry.Add(Make("game.line", [](const cmd::Args&) { return cmd::Result::Ok("The line is drawn."); },
                          {cmd::Param("cells", cmd::ParamType::Text, "Cells.", "", false)}));
        registry.Add(Make("game.fail", [](const cmd::Args&) { return cmd::Result::Error("no game is being played"); }));
        registry.Add(Make("gamer.tag", [](const cmd::Args&) { return cmd::Result::Ok("tagged"); }));
        registry.Add(Make("info.game", [](const cmd::Args&) {
            json::Value data = json::Value::Object();
            data.Set("score", json::Value(42));
            json::Value board = json::Value::Array();
            board.Append(json::Value("1.2"));
            board.Append(json::Value("-3-"));
            data.Set("board", board);
            return cmd::Result::OkData(data, "The game.");
        }));
        registry.Add(Make("test.nested", [this](const cmd::Args&) {
            const RunResult inner = engine.Run("return 1", "inner", 30);
            return inner.ok ? cmd::Result::Ok("ran") : cmd::Result::Error(inner.message);
        }));
        registry.Add(Make("test.fire", [this](const cmd::Args&) {
            return cmd::Result::Ok(engine.Fire("key", {json::Value("a")}) ? "consumed" : "not delivered");
        }));
        registry.Add(Make("test.stopme", [this](const cmd::Args&) {
            engine.StopOwner("script:t");
            return cmd::Result::Ok("stopping");
        }));
    }

    RunResult Run(const std::string& text, const std::string& name = "t", double seconds = 30) {
        return engine.Run(text, name, seconds);
    }

    // Advances the script clock by whole frames of 1/60 s.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Update(1.0 / 60.0, kCallSeconds);
    }

    std::vector<api::Item> api;
    cmd::Registry registry;
    ScriptEngine engine{&registry};
    std::vector<std::string> printed;
    std::vector<std::string> errors;
    std::vector<std::string> stoppedOwners;
    std::vector<std::string> starts;
};

}  // namespace vesk::script::testing
