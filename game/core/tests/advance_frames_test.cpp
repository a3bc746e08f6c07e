// game.advance in the running game: its ticks run over frames, a bounded share a frame, and
// its answer comes after its last tick; the game's own clock, moves and another advance wait
// meanwhile, and leaving, pausing or closing stop it with what ran so far.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "game/core/game_commands.h"
#include "game/core/macro_time.h"
#include "game/core/tests/fixtures.h"
#include "game/core/tests/test_host.h"

namespace qz {
namespace {

// A settled board whose bottom row holds a bomb at 4,8: a tap on it loses the level.
Level BombLevel() {
    Level level = fixture::MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "2131415",
                                      "1516121", "3452B16"});
    return level;
}

struct AdvanceFrames : ::testing::Test {
    AdvanceFrames() {
        host.levels = {BombLevel()};
        RegisterGameCommands(registry, host);
    }

    // Runs the line in the running game, then frames until its answer came (at most 100),
    // calling `between` before each frame; perFrame gets the ticks each frame ran.
    vesk::cmd::Result OverFrames(const std::string& line, const std::function<void(int frame)>& between = {}) {
        registry.stepsLater = true;
        const vesk::cmd::Result started = registry.RunLine(line);
        EXPECT_TRUE(started.later) << started.text;
        bool heard = false;
        vesk::cmd::Result answer;
        registry.WhenAnswered([&](const vesk::cmd::Result& r) {
            heard = true;
            answer = r;
        });
        perFrame.clear();
        for (int frame = 0; !heard && frame < 100; ++frame) {
            if (between) between(frame);
            const std::uint64_t before = host.session.world.tick;
            registry.StepLater();
            perFrame.push_back(host.session.world.tick - before);
        }
        EXPECT_TRUE(heard) << line;
        EXPECT_FALSE(host.session.advancing);
        return answer;
    }

    // The same line at once, as a tool without frames runs it, on a session started the same
    // way and given the lines before (a macro).
    vesk::cmd::Result AtOnce(const std::string& line, const std::string& before = "") {
        testing::TestHost other;
        other.levels = host.levels;
        vesk::cmd::Registry tool;
        RegisterGameCommands(tool, other);
        EXPECT_TRUE(tool.RunLine("game.start").ok);
        EXPECT_TRUE(tool.RunMacro(before).ok);
        const vesk::cmd::Result answer = tool.RunLine(line);
        atOnceWorld = vesk::json::ToText(other.session.world.ToJson());
        return answer;
    }

    testing::TestHost host;
    vesk::cmd::Registry registry;
    std::vector<std::uint64_t> perFrame;
    std::string atOnceWorld;
};

TEST_F(AdvanceFrames, TicksRunABoundedShareAFrameAndTheAnswerComesAfterTheLast) {
    ASSERT_TRUE(registry.RunLine("game.start").ok);
    const std::uint32_t ticks = 2 * kAdvanceTicksPerFrame + 400;
    const std::string line = "game.advance ticks=" + std::to_string(ticks);
    const vesk::cmd::Result answer = OverFrames(line);
    const vesk::cmd::Result atOnce = AtOnce(line);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, atOnce.text);
    EXPECT_EQ(answer.text, "Ran " + std::to_string(ticks) + " ticks.");
    EXPECT_EQ(perFrame, (std::vector<std::uint64_t>{kAdvanceTicksPerFrame, kAdvanceTicksPerFrame, 400}));
    EXPECT_EQ(vesk::json::ToText(host.session.world.ToJson()), atOnceWorld);
}

// While it runs, nothing else moves the level: the frame's own ticks, moves, rewinds and
// another game.advance wait (refused), and the answer says it started.
TEST_F(AdvanceFrames, WhileItRunsTheLevelTakesNothingElse) {
    ASSERT_TRUE(registry.RunLine("game.start").ok);
    registry.stepsLater = true;
    const vesk::cmd::Result started = registry.RunLine("game.advance ticks=36000");
    EXPECT_TRUE(started.ok);
    EXPECT_EQ(started.text, "Running 36000 ticks; the answer comes when they have run.");
    EXPECT_EQ(host.session.world.tick, 0u);
    EXPECT_EQ(host.session.Advance(1.0), 0u);
    const std::string busy = " can't run now: the game is running on (game.advance); wait for its answer";
    for (const auto& [line, title] : {std::pair{"game.line cells=\"4,8\"", "Draw a line"},
                                      {"game.touch x=4 y=8", "Touch a glorbit"},
                                      {"game.release", "Let go"},
                                      {"game.rewind", "Rewind"},
                                      {"game.advance ticks=5", "Run on"}}) {
        const vesk::cmd::Result r = registry.RunLine(line);
        EXPECT_FALSE(r.ok) << line;
        EXPECT_EQ(r.text, std::string(title) + busy);
    }
    EXPECT_TRUE(host.session.world.queue.empty());
    for (int frame = 0; frame < 20; ++frame) registry.StepLater();
    EXPECT_EQ(host.session.world.tick, 36000u);
    EXPECT_FALSE(registry.AnsweringLater());
    EXPECT_TRUE(registry.RunLine("game.line cells=\"0,7 1,6 2,7\"").ok);
}

// The level ending stops it as at once; leaving the level, pausing or the game closing stop it
// with an honest count of what ran.
TEST_F(AdvanceFrames, TheLevelsEndLeavingPausingAndClosingEndIt) {
    const std::string line = "game.advance ticks=" + std::to_string(3 * kAdvanceTicksPerFrame);
    const std::string ranOne = std::to_string(kAdvanceTicksPerFrame) + " of " + std::to_string(3 * kAdvanceTicksPerFrame);
    struct Case {
        const char* name;
        std::function<void(int)> between;
        std::string answer;
        std::vector<std::uint64_t> perFrame;
    };
    const std::uint64_t share = kAdvanceTicksPerFrame;
    const Case cases[] = {
        {"paused", [&](int f) { if (f == 1) host.session.speed = 0; },
         "Stopped after " + ranOne + " ticks: the game was paused.", {share, 0}},
        {"paused by command", [&](int f) { if (f == 1) { EXPECT_TRUE(registry.RunLine("game.speed speed=pause").ok); } },
         "Stopped after " + ranOne + " ticks: the game was paused.", {share, 0}},
        {"restarted", [&](int f) { if (f == 1) { EXPECT_TRUE(registry.RunLine("game.restart").ok); } },
         "Stopped after " + ranOne + " ticks: the level was left.", {share, 0}},
        {"closing", [&](int f) { if (f == 1) registry.StopLater(); },
         "Stopped after " + ranOne + " ticks: it was called off (the game is closing, or its caller has gone).", {share, 0}},
    };
    for (const Case& c : cases) {
        host.session.speed = 1;
        ASSERT_TRUE(registry.RunLine("game.start").ok);
        const vesk::cmd::Result answer = OverFrames(line, c.between);
        EXPECT_FALSE(answer.ok) << c.name;
        EXPECT_EQ(answer.text, c.answer) << c.name;
        if (std::string(c.name) != "closing") { EXPECT_EQ(perFrame, c.perFrame) << c.name; }
        EXPECT_EQ(host.session.Advance(0.1) > 0, host.session.speed != 0) << "the game's clock stays held: " << c.name;
    }

    // A tap on the bomb loses the level within the first frame's share: the same answer as at once.
    ASSERT_TRUE(registry.RunLine("game.start").ok);
    std::uint32_t settle = 0;
    for (; settle < 400 && !fixture::Still(host.session.world); ++settle) host.session.Step(1);
    const std::string tap = "game.line cells=\"4,8\"";
    ASSERT_TRUE(registry.RunLine(tap).ok);
    const vesk::cmd::Result answer = OverFrames(line);
    const vesk::cmd::Result atOnce = AtOnce(line, "game.advance ticks=" + std::to_string(settle) + "\n" + tap);
    EXPECT_EQ(host.session.world.outcome, 2);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, atOnce.text);
    EXPECT_EQ(vesk::json::ToText(host.session.world.ToJson()), atOnceWorld);
    ASSERT_EQ(perFrame.size(), 1u);
    EXPECT_LT(perFrame[0], share);
    EXPECT_EQ(answer.text, "Ran " + std::to_string(perFrame[0]) + " ticks.");
}

// A tick that throws ends the work with the error, and nothing is left marked as running on:
// the game's clock, the next move and the next game.advance all work.
TEST_F(AdvanceFrames, ATickThatThrowsEndsItAndTheGamePlaysOn) {
    ASSERT_TRUE(registry.RunLine("game.start").ok);
    bool thrown = false;
    host.session.tickHook = [&thrown](World& world) {
        if (thrown || world.tick < kAdvanceTicksPerFrame) return;
        thrown = true;
        throw std::runtime_error("a broken tick");
    };
    const vesk::cmd::Result answer = OverFrames("game.advance ticks=" + std::to_string(3 * kAdvanceTicksPerFrame));
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "It went wrong: a broken tick");
    EXPECT_TRUE(WhyCantPlayOn(host.session).empty());
    EXPECT_GT(host.session.Advance(0.1), 0u) << "the game's clock runs";
    EXPECT_TRUE(registry.RunLine("game.release").ok);
    EXPECT_TRUE(OverFrames("game.advance ticks=10").ok);
}

// A macro of moves and waits, played in the running game, waits for each game.advance before
// its next move and ends on the same world as played at once.
TEST_F(AdvanceFrames, AMacroWaitsForEachAdvanceBeforeItsNextMove) {
    const std::string macro = "game.start\ngame.advance ticks=40\ngame.line cells=\"0,7 1,6 2,7\"\n"
                              "game.advance ticks=" + std::to_string(kAdvanceTicksPerFrame + 10) + "\ngame.touch x=6 y=8";
    registry.stepsLater = true;
    const vesk::cmd::Result started = registry.RunMacro(macro);
    ASSERT_TRUE(started.later) << started.text;
    EXPECT_EQ(started.text, "Line 2: Running 40 ticks; the answer comes when they have run.");
    vesk::cmd::Result answer;
    registry.WhenAnswered([&answer](const vesk::cmd::Result& r) { answer = r; });
    int frames = 0;
    for (; registry.AnsweringLater() && frames < 100; ++frames) registry.StepLater();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "Ran 5 commands. Last: Touched 6,8.");

    vesk::cmd::Registry tool;
    testing::TestHost other;
    other.levels = host.levels;
    RegisterGameCommands(tool, other);
    const vesk::cmd::Result atOnce = tool.RunMacro(macro);
    EXPECT_EQ(atOnce.text, answer.text);
    EXPECT_EQ(vesk::json::ToText(host.session.world.ToJson()), vesk::json::ToText(other.session.world.ToJson()));
}

}  // namespace
}  // namespace qz
