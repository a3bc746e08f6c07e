/*
 * Tests how the list of script API items is put together from the engine, a game, a series and a
 * game clock, and what is made from it. They cover the order of items, the rewriting of the
 * default global's name in texts, the prelude source for each layer, and the names a running
 * engine offers. The product and game hooks are pointers shared by the whole process, so a test
 * sets what it needs before building a list, and the fixture clears them afterwards.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/script/tests/script_fixture.h"

namespace vesk::script::testing {
namespace {

class ApiItemsTest : public ::testing::Test {
protected:
    // Without this reset a product set by one test would reach the next: the first test expects
    // "vx" before it sets a product, and the jx test needs the default global throughout.
    void TearDown() override {
        productInfoProvider = nullptr;
        gameApiProvider = nullptr;
    }

    static std::vector<std::string> Names(const std::vector<api::Item>& items) {
        std::vector<std::string> names;
        for (const api::Item& item : items) names.push_back(item.name);
        return names;
    }

    // The result points into the given vector, so the list must outlive it and stay unchanged; a
    // temporary list would leave it dangling. A name that isn't there gives nullptr.
    static const api::Item* Find(const std::vector<api::Item>& items, const std::string& name) {
        for (const api::Item& item : items) {
            if (item.name == name) return &item;
        }
        return nullptr;
    }
};

TEST_F(ApiItemsTest, TextsWrittenForTheDefaultNameAreRewrittenForTheGlobal) {
    // A "vx" is replaced where it stands as a whole word. A letter, digit or underscore beside it,
    // or a dot before it, keeps it as it is, while a hyphen or bracket counts as a boundary, so
    // "vx-vx" changes twice. Case matters, which leaves "VxEvent" alone.
    const std::pair<const char*, const char*> cases[] = {
        {"vx.run", "qz.run"},
        {"vx", "qz"},
        {"Like vx.run but (vx.try) and vx", "Like qz.run but (qz.try) and qz"},
        {"VxEvent", "VxEvent"},
        {"my_vx", "my_vx"},
        {"x.vx", "x.vx"},
        {"vxy and vx2", "vxy and vx2"},
        {"vx-vx", "qz-qz"},
    };
    EXPECT_EQ(ScriptGlobalName(), "vx");
    // This pass has to come before the product is set: while the global is still "vx", each text
    // must come back unchanged.
    for (const auto& [text, rewritten] : cases) EXPECT_EQ(ForScriptGlobal(text), text);
    productInfoProvider = &QzProduct;
    EXPECT_EQ(ScriptGlobalName(), "qz");
    for (const auto& [text, rewritten] : cases) EXPECT_EQ(ForScriptGlobal(text), rewritten) << text;
}

TEST_F(ApiItemsTest, TheListHoldsEachLayerInItsPlace) {
    const std::vector<api::Item> list = QzApi();
    const std::vector<std::string> names = Names(list);
    const std::vector<std::string> head(names.begin(), names.begin() + 16);
    // The game's items, from "qz.total" to "line", sit between the engine's "stop" event and
    // "plugin.menu".
    EXPECT_EQ(head, (std::vector<std::string>{"frame", "qz.run", "qz.try", "qz.on", "qz.off", "qz.spawn", "qz.wait",
                                              "qz.stop", "qz.live", "qz.commands", "key", "stop", "qz.total", "start",
                                              "line", "plugin.menu"}));
    EXPECT_EQ(names.back(), "VxEvent");
    // The type's code is a union of the quoted event names in list order, so a new event in the
    // list changes this text too.
    EXPECT_EQ(list.back().code, "\"frame\" | \"key\" | \"stop\" | \"start\" | \"line\"");
    EXPECT_EQ(list.back().description, "The name of an event qz.on and plugin.on take.");
    EXPECT_EQ(list.back().kind, api::Kind::Type);
    EXPECT_EQ(Find(list, "qz.try")->description,
              "Like qz.run but never stops the script: ok is false and result is the reason when it fails.");
    EXPECT_EQ(Find(list, "qz.wait")->description,
              "Pauses this script or task for real seconds; gives back how long it waited.");
    EXPECT_EQ(Find(list, "plugin.on")->parameters[0].description, "An event's name (as qz.on).");
    EXPECT_TRUE(Find(list, "plugin.menu")->tableArgument);
    EXPECT_EQ(Find(list, "ui.slider_int")->parameters[3].defaultText, "10");
    EXPECT_EQ(Find(list, "qz.total")->layer, api::Layer::Game);
    EXPECT_EQ(Find(list, "qz.run")->layer, api::Layer::Engine);
    productInfoProvider = &QzProduct;
    // The prelude opens with an alias, so item code written against "vx" still runs when the
    // global is "qz". A layer with no code gives an empty text, without even the alias line.
    EXPECT_EQ(PreludeSource(api::Layer::Game, list),
              "local vx = qz\nqz.total = function() return qz.info.game().score end\n");
    EXPECT_EQ(PreludeSource(api::Layer::Series, list), "");
}

// The static vector keeps the returned reference valid after the call.
const std::vector<api::Item>& ReplacingItems() {
    static const std::vector<api::Item> items = {
        api::Item::Function("qz.run", {}, {}, "The game's own run.", "qz.run = qz.try"),
    };
    return items;
}

TEST_F(ApiItemsTest, AGameItemReplacesTheEngineItemOfTheSameNameInPlace) {
    const std::vector<api::Item> list = QzApi(&ReplacingItems);
    // Index 1 is where the engine's own "qz.run" stands in the list above, so this proves the
    // game's item took its place; the count below proves that the old one is gone.
    EXPECT_EQ(list[1].name, "qz.run");
    EXPECT_EQ(list[1].layer, api::Layer::Game);
    EXPECT_EQ(list[1].description, "The game's own run.");
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const api::Item& i) { return i.name == "qz.run"; }), 1);
}

TEST_F(ApiItemsTest, WithoutAGameHookOnlyTheEnginesItemsAreListed) {
    const std::vector<api::Item> list = QzApi(nullptr);
    for (const api::Item& item : list) EXPECT_EQ(item.layer, api::Layer::Engine) << item.name;
    EXPECT_EQ(PreludeSource(api::Layer::Game, list), "");
    // "start" and "line" drop out of the union here, as they come from the game.
    EXPECT_EQ(list.back().code, "\"frame\" | \"key\" | \"stop\"");
}

std::vector<api::Item> SeriesItems() {
    return {api::Item::Function("vx.shared", {api::Arg("n", "number", "How many vx.run calls.")}, {}, "Uses vx.",
                                "vx.shared = function(n) return n end")};
}

TEST_F(ApiItemsTest, ASeriesAndAGameClockAddTheirItems) {
    // Both objects are static because the provider hands out a reference to product, which in turn
    // points to series. The lambda below captures nothing and can name product only for that
    // reason.
    static const SeriesInfo series{"Series", u"Series", "", "SER", nullptr, nullptr, &SeriesItems};
    static const ProductInfo product = [] {
        ProductInfo p = QzProduct();
        p.series = &series;
        p.hasGameClock = 1;
        return p;
    }();
    productInfoProvider = [] () -> const ProductInfo& { return product; };
    const std::vector<api::Item> list = BuildApiItems();
    const std::vector<std::string> names = Names(list);
    // The clock's events follow "frame" directly, and the series' function comes ahead of the
    // engine's.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8),
              (std::vector<std::string>{"frame", "minute", "hour", "day", "dawn", "dusk", "qz.shared", "qz.run"}));
    const api::Item* shared = Find(list, "qz.shared");
    EXPECT_EQ(shared->layer, api::Layer::Series);
    EXPECT_EQ(shared->description, "Uses qz.");
    EXPECT_EQ(shared->parameters[0].description, "How many qz.run calls.");
    // Descriptions are rewritten to "qz" but code stays as written; the alias at the top of the
    // prelude makes it work.
    EXPECT_EQ(shared->code, "vx.shared = function(n) return n end");
    EXPECT_EQ(PreludeSource(api::Layer::Series, list), "local vx = qz\nvx.shared = function(n) return n end\n");
    EXPECT_EQ(Find(list, "qz.wait")->description,
              "Pauses this script or task for real seconds (at 1x speed one second is one game minute); gives back how "
              "long it waited.");
}

TEST_F(ApiItemsTest, TheDefaultGlobalIsAlsoReachableAsJx) {
    // The engine is given a pointer to this list, so the list is declared first and is destroyed
    // after the engine.
    const std::vector<api::Item> list = BuildApiItems();
    cmd::Registry registry;
    ScriptEngine engine(&registry);
    engine.apiList = &list;
    std::string message;
    ASSERT_TRUE(engine.Start(message)) << message;
    // No product is set, so the global is "vx", and "qz" must be nil.
    const RunResult result = engine.Run("return jx == vx and qz == nil", "t", 1);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.value.AsBool());
    EXPECT_EQ(engine.Run("vx.wait = 1", "t", 1).message, "attempt to modify a readonly table");
}

TEST_F(ApiItemsTest, TheProcessListIsBuiltOnceAndNamesItsEvents) {
    const std::vector<api::Item>& list = ApiItems();
    // Addresses are compared, not contents: repeated calls and api::AllItems must give the very
    // same list.
    EXPECT_EQ(&list, &ApiItems());
    EXPECT_EQ(&list, &api::AllItems());
    const std::vector<std::string>& events = EventNames();
    // An assertion that ends the test, so front() is never called on an empty list.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "frame");
    EXPECT_FALSE(LuauVersion().empty());
}

}  // namespace
}  // namespace vesk::script::testing
