#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/script/plugins/tests/plugin_fixture.h"

namespace vesk::script::testing {
namespace {

class PanelTest : public PluginTest {
protected:
    // Loads a plugin "p" named Pal whose one panel P runs the draw body.
    void LoadPanel(const std::string& body, const std::string& extra = "") {
        // Tests call this in a loop, so the folder of the last snippet is removed before the new
        // one is written and scanned.
        std::filesystem::remove_all(own / "p");
        AddPlugin(own, "p", R"({"name": "Pal"})",
                  ("plugin.panel{title = 'P', draw = function(ui)\n" + body + "\nend}\n" + extra).c_str());
        Scan();
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
        // failed load.
        ASSERT_TRUE(Get("p").loaded) << Get("p").error;
    }

    // Looks the plugin up at each call, so no reference is held across a Scan; at(0) throws if it
    // has no panel.
    void Draw() { plugins.DrawPanel(Get("p"), Get("p").panels.at(0), ui); }

    RecordingUi ui;
};

// calls holds the lines RecordingUi should write, and printed holds what the script got back, with
// tabs between values.
struct WidgetCase {
    const char* body;
    std::vector<std::string> calls;
    std::vector<std::string> printed;
};

TEST_F(PanelTest, WidgetsReachTheWidgetSetAndGiveBackItsValues) {
    // Scripts count options from 1 and the widget set from 0: 2.7 is cut to 2, reaches the widget
    // as 1 and returns as 2. A huge negative index stops at the lowest 32-bit integer instead of
    // wrapping. In Lua 0 counts as true, so checkbox 'd' is on, and an option that is neither text
    // nor number shows as "?".
    const WidgetCase cases[] = {
        {"ui.text()", {"text "}, {}},
        {"ui.text('a', 1, nil)", {"text a 1 nil"}, {}},
        {"ui.text(1.5, true, 3.0)", {"text 1.5 true 3"}, {}},
        {"ui.heading(3)", {"heading 3"}, {}},
        {"print(ui.button('Go'))", {"button Go"}, {"false"}},
        {"print(ui.checkbox('c', nil), ui.checkbox('d', 0), ui.checkbox('e'))",
         {"checkbox c off", "checkbox d on", "checkbox e off"},
         {"false\ttrue\tfalse"}},
        {"print(ui.slider('s', 0.25))", {"slider s 0.25 0..1"}, {"0.25"}},
        {"print(ui.slider('s', 2, nil, 5))", {"slider s 2 0..5"}, {"2"}},
        {"print(ui.slider_int(7, 3))", {"slider 7 3 0..10 whole"}, {"3"}},
        {"print(ui.input('name'))", {"input name []"}, {""}},
        {"print(ui.input('name', 12))", {"input name [12]"}, {"12"}},
        {"print(ui.choice('c', 2.7, {'a', 5, true}))", {"choice c 1 a 5 ?"}, {"2"}},
        {"print(ui.choice('c', 0, {'a'}))", {"choice c -1 a"}, {"0"}},
        {"print(ui.choice('c', -1e300, {}))", {"choice c -2147483648"}, {"-2147483647"}},
        {"ui.progress(0.5)\nui.progress(2, 'full')", {"progress 0.5 []", "progress 2 [full]"}, {}},
        {"ui.separator()\nui.same_line()", {"separator", "same_line"}, {}},
    };
    for (const WidgetCase& c : cases) {
        LoadPanel(c.body);
        // Both records outlive a draw, so what the previous case left must go before this one.
        ui.calls.clear();
        printed.clear();
        Draw();
        EXPECT_EQ(Get("p").panels[0].error, "") << c.body;
        EXPECT_EQ(ui.calls, c.calls) << c.body;
        EXPECT_EQ(printed, c.printed) << c.body;
    }
}

// A choice shows at most a thousand options, whatever length its table claims: a long list,
// and keys 1, 2, 4 ... 2^50, whose length may be any of them.
TEST_F(PanelTest, AChoiceShowsAtMostAThousandOptions) {
    for (const char* options :
         {"table.create(5000, 'o')", "(function() local t = {} for i = 0, 50 do t[2^i] = 'o' end return t end)()"}) {
        SCOPED_TRACE(options);
        LoadPanel(std::string("ui.choice('c', 1, ") + options + ")");
        ui.calls.clear();
        Draw();
        EXPECT_EQ(Get("p").panels[0].error, "");
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_EQ(ui.calls[0].rfind("choice c 0 o o", 0), 0u);
        // Each option adds one space and "choice c 0" holds two, which gives the bound of 1002.
        EXPECT_LE(std::count(ui.calls[0].begin(), ui.calls[0].end(), ' '), 1000 + 2);
    }
}

TEST_F(PanelTest, WhatThePlayerDoesComesBackToTheScript) {
    LoadPanel("print(ui.button('Go'), ui.input('t', 'old'), ui.choice('c', 1, {'a', 'b', 'c'}))");
    ui.pressButtons = true;
    ui.typed = "new";
    // Counted from 0, so this picks 'c', and the script gets 3.
    ui.choose = 2;
    Draw();
    EXPECT_EQ(printed, std::vector<std::string>{"true\tnew\t3"});
}

struct PanelFailure {
    const char* body;
    const char* error;
};

TEST_F(PanelTest, AFailingDrawStopsOnlyThatPanel) {
    // error() with level 0 adds no position, so 'bare' has no line. Widgets are called with a dot,
    // so argument #1 is the label or, for progress, the fraction.
    const PanelFailure cases[] = {
        {"error('boom')", "line 2: boom"},
        {"error('bare', 0)", "bare"},
        {"ui.slider('s', 'x')", "line 2: bad argument #2 to 'slider' (number expected, got string)"},
        {"ui.choice('c', 1, 5)", "line 2: bad argument #3 to 'choice' (table expected, got number)"},
        {"ui.button({})", "line 2: bad argument #1 to 'button' (string expected, got table)"},
        {"ui.progress()", "line 2: missing argument #1 to 'progress'"},
    };
    for (const PanelFailure& c : cases) {
        // Cleared for each case, so the comparison below also proves that one failure makes
        // exactly one report.
        reports.clear();
        LoadPanel(c.body, "plugin.panel{title = 'Other', draw = function(ui) ui.text('fine') end}");
        Draw();
        EXPECT_EQ(Get("p").panels[0].error, c.error) << c.body;
        EXPECT_EQ(reports, std::vector<std::string>{std::string("Pal (P): ") + c.error}) << c.body;
        // The broken panel is drawn again and must record nothing, while its neighbour in the same
        // plugin still draws.
        ui.calls.clear();
        Draw();
        plugins.DrawPanel(Get("p"), Get("p").panels[1], ui);
        EXPECT_EQ(ui.calls, std::vector<std::string>{"text fine"}) << c.body;
    }
    // A reload makes the panel afresh.
    ASSERT_TRUE(plugins.Load(Get("p")));
    EXPECT_EQ(Get("p").panels[0].error, "");
}

TEST_F(PanelTest, ADrawPastItsLimitIsStopped) {
    // The limit reaches into a single long library call as well as a loop.
    for (const char* body : {"while true do end", "local s = ('a'):rep(200) return s:find(('a-'):rep(12) .. 'b')",
                             "table.sort(table.create(1e6, 1), function(a, b) return true end)"}) {
        // The bodies spend their time in different places: a bare loop, a pattern match that
        // backtracks, and a sort that keeps calling its comparison.
        SCOPED_TRACE(body);
        LoadPanel(body);
        Draw();
        EXPECT_EQ(Get("p").panels[0].error, "line 2: took too long and was stopped");
        // Only the panel is stopped; its plugin stays loaded.
        EXPECT_TRUE(Get("p").loaded);
    }
}

TEST_F(PanelTest, WidgetsRefuseToWorkOutsideADraw) {
    LoadPanel("kept = ui", "plugin.on('key', function() kept.text('late') end)");
    Draw();
    engine.Fire("key", {});
    EXPECT_EQ(errors, std::vector<std::string>{
                          "plugin:p on \"key\": line 4: ui widgets can only be used while a panel draws"});
    // Once the draw is over, the manager no longer holds a widget set.
    EXPECT_EQ(plugins.Drawing(), nullptr);
}

TEST_F(PanelTest, PanelsStartOpenUnlessAskedNotTo) {
    // Only false closes a panel: nil counts as not given, and 0 is true in Lua. A panel without a
    // title takes the plugin's name, and a number becomes text.
    AddPlugin(own, "q", R"({"name": "Q"})",
              "plugin.panel{draw = print, open = false}\n"
              "plugin.panel{draw = print, open = nil}\n"
              "plugin.panel{title = 5, draw = print, open = 0}");
    Scan();
    const Plugin& q = Get("q");
    ASSERT_EQ(q.panels.size(), 3u);
    EXPECT_FALSE(q.panels[0].open);
    EXPECT_TRUE(q.panels[1].open);
    EXPECT_TRUE(q.panels[2].open);
    EXPECT_EQ(q.panels[0].title, "Q");
    EXPECT_EQ(q.panels[2].title, "5");
}

}  // namespace
}  // namespace vesk::script::testing
