// Ways back into the engine from running code: a script or a plugin's main that runs a menu
// item through a command. The call is made within the running code's memory cap and time
// limit, and what it can't do there is an error of the code that asked, never an abort.
#include <gtest/gtest.h>

#include <string>

#include "engine/script/plugins/tests/plugin_fixture.h"

namespace vesk::script::testing {
namespace {

// A menu item that does nothing, and one that never ends.
constexpr char kQuietMenu[] = "plugin.menu{label = 'go', run = function() end}";
constexpr char kEndlessMenu[] = "plugin.menu{label = 'go', run = function() while true do end end}";
// Fills the memory cap inside pcall, keeping what it made: big texts, then small tables.
constexpr char kFill[] =
    "local big, small = {}, nil\n"
    "pcall(function() while true do big[#big + 1] = ('b'):rep(2^20) .. #big end end)\n"
    "pcall(function() while true do small = {small} end end)\n";
// How far past its limit stopped code may have run (the tests' clock is the thread's own).
constexpr double kOverrun = 10;

class ReentryTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        engine.memoryLimit = std::size_t(64) << 20;
        engine.pluginMemoryLimit = std::size_t(8) << 20;
    }
};

// The plugin that fills its share and then runs the other's menu item is refused with the
// memory cap's sentence; the other loads, and the process goes on.
TEST_F(ReentryTest, APluginAtItsCapRunningAMenuItemIsRefusedAndTheOtherLoads) {
    AddPlugin(own, "amenu", "{}", kQuietMenu);
    AddPlugin(own, "bfill", "{}",
              (std::string(kFill) + "local ok, err = pcall(qz.run, 'plugin.amenu_go')\nassert(ok, err)").c_str());
    Scan();
    EXPECT_TRUE(Get("amenu").loaded);
    EXPECT_TRUE(Get("amenu").error.empty()) << Get("amenu").error;
    EXPECT_FALSE(Get("bfill").loaded);
    EXPECT_EQ(Get("bfill").error.rfind("bfill/main.luau:", 0), 0u) << Get("bfill").error;
    EXPECT_NE(Get("bfill").error.find(kOutOfMemoryMessage), std::string::npos) << Get("bfill").error;
    // The menu item still runs once the filling plugin is gone.
    EXPECT_TRUE(registry.Run("plugin.amenu_go", {}).ok);
}

struct Reentry {
    const char* name;
    const char* menu;    // the main script of plugin "amenu"
    const char* script;  // run as a console script
    double seconds;
    const char* message;
    int line;
};

// A console script that runs a menu item meets its own cap and its own limit in it.
TEST_F(ReentryTest, AScriptRunningAMenuItemKeepsItsCapAndItsLimit) {
    const std::string atCap = std::string(kFill) + "qz.run('plugin.amenu_go')";
    const Reentry cases[] = {
        {"at its cap", kQuietMenu, atCap.c_str(), 5, kOutOfMemoryMessage, 4},
        {"an endless menu item", kEndlessMenu, "qz.run('plugin.amenu_go')", 0.5, "took too long", 1},
        // The menu item's error is caught, but the script's own limit is spent with it.
        {"an endless menu item in a pcall", kEndlessMenu, "pcall(qz.run, 'plugin.amenu_go')\nreturn 1", 0.5,
         "took too long", 2},
    };
    for (const Reentry& c : cases) {
        SCOPED_TRACE(c.name);
        AddPlugin(own, "amenu", "{}", c.menu);
        Scan();
        ASSERT_TRUE(Get("amenu").loaded) << Get("amenu").error;
        const double started = ThreadSeconds();
        const RunResult result = Run(c.script, "console", c.seconds);
        EXPECT_LT(ThreadSeconds() - started, c.seconds + kOverrun);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(result.line, c.line) << result.message;
        const RunResult next = Run("return 1 + 1", "next");
        ASSERT_TRUE(next.ok) << next.message;
    }
}

// A "frame" handler that runs a menu item which never ends is stopped within the frame's
// limit, not the menu item's.
TEST_F(ReentryTest, AFrameHandlerRunningAnEndlessMenuItemIsStoppedWithinItsLimit) {
    AddPlugin(own, "amenu", "{}", kEndlessMenu);
    Scan();
    ASSERT_TRUE(Run("qz.on('frame', function()\n  qz.run('plugin.amenu_go')\nend)", "spin").ok);
    const double started = ThreadSeconds();
    Frames(1);
    EXPECT_LT(ThreadSeconds() - started, kCallSeconds + kOverrun);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("script:spin on \"frame\": line 2:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("took too long"), std::string::npos) << errors[0];
    EXPECT_FALSE(engine.HasRunning());
}

}  // namespace
}  // namespace vesk::script::testing
