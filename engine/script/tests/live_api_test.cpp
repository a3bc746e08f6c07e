// The checks and completion read the running machine's global tables.
#include <gtest/gtest.h>

#include "engine/script/live_api.h"
#include "engine/script/tests/script_fixture.h"

namespace vesk::script {
namespace {

using LiveApiTest = testing::ScriptTest;

TEST_F(LiveApiTest, ChecksAndCompletionSeeTheMachinesTables) {
    // The misspelled `flor` must be found in the string and its closest name, `floor`, taken from
    // the `math` table of the engine under test, so the message depends on what that table holds.
    const auto found = Lint("local x = math.flor(1.5) print(x)", registry, engine);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "math has no `flor`; did you mean `floor`?");
    // The 9 is the length of `string.fo`, the place just after its last letter. The whole list is
    // compared, so a second suggestion would fail too.
    EXPECT_EQ(Complete("string.fo", "string.fo", 9, registry, engine), std::vector<std::string>{"format"});
}

TEST_F(LiveApiTest, LiveViewUsesTheScriptGlobalAndCommands) {
    const ApiView view = LiveApiView(registry, &engine);
    EXPECT_EQ(view.global, "qz");
    const auto found = Lint("qz.game.strat({level = 1})", registry, engine);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "there's no command `game.strat`; did you mean `game.start`?");
    EXPECT_EQ(ScanApiUse("qz.game.start({level = 2})", registry, engine).game, std::vector<std::string>{"game.start"});
    // Offset 3 is the `g` of `game`, and the help must still name the command `game.start`.
    EXPECT_NE(HoverHelp("qz.game.start", 3, registry).find("game.start"), std::string::npos);
}

}  // namespace
}  // namespace vesk::script
