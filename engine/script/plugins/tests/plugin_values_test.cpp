// A plugin's main chunk may return anything: what it returns is converted within the
// engine's bounds, so a huge table neither stops the game nor the plugin's load.
#include <gtest/gtest.h>

#include <string>

#include "engine/script/plugins/tests/plugin_fixture.h"

namespace vesk::script::testing {
namespace {

TEST_F(PluginTest, AMainReturningAHugeTableStillLoads) {
    const std::pair<const char*, const char*> cases[] = {
        {"border", "local t = {} for i = 0, 50 do t[2^i] = i end return t"},
        {"gaps", "local t = {} for i = 0, 26 do t[2^i] = i end return t"},
        {"shared", "local t = {} for i = 1, 3 do t[i] = t end return t, t, t"},
    };
    for (const auto& [folder, main] : cases) AddPlugin(own, folder, "{}", main);
    Scan();
    for (const auto& [folder, main] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(Get(folder).loaded) << Get(folder).error;
    }
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace vesk::script::testing
