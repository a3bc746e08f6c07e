// Runs one of the measured workloads a given number of times and prints how many units of
// work it did, for bench/instructions.sh to count instructions under callgrind:
//   instructions_probe tick N        plays the 3-minute level N times; units are ticks
//   instructions_probe busy N        plays the busiest board N times; units are ticks
//   instructions_probe still N       lets the 3-minute level run N times untouched: after the
//                                    start its board comes to rest; units are ticks
//   instructions_probe line N        runs the benchmark's command line N times
//   instructions_probe json-game N   reads the game-like document N times; units are bytes
//   instructions_probe json-mixed N  reads the mixed document N times; units are bytes
//   instructions_probe rapidjson-game N, rapidjson-mixed N
//                                    the same with RapidJSON, the yardstick our reader is held to
//   instructions_probe replay N      verifies the recorded 3-minute game N times; units are ticks
//   instructions_probe advance N     runs the 3-minute level's board, with no time limit, on by
//                                    36000 ticks N times as game.advance does; units are ticks
//   instructions_probe yardstick N   sorts the yardstick's 256 numbers N times; units are sorts
// Everything the workload needs is made before the first run, so a run with N = 0 costs what
// the runs do not, and the script subtracts it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>

#include "bench/command_registry.h"
#include "bench/core_scripted_play.h"
#include "bench/json_documents.h"
#include "bench/replay_fixture.h"
#include "game/core/session.h"
#include "bench/small_yardstick.h"

namespace {

std::uint64_t Ticks(int runs, const qz::Level& level, std::uint64_t every) {
    const std::vector<qz::Input> script = qz::bench::RecordScript(level, every);
    qz::World world;
    std::uint64_t ticks = 0;
    for (int i = 0; i < runs; ++i) {
        qz::bench::PlayScript(world, level, script);
        ticks += world.tick;
    }
    return ticks;
}

std::uint64_t StillTicks(int runs) {
    const qz::Level level = qz::bench::ThreeMinuteLevel();
    qz::World world;
    std::uint64_t ticks = 0;
    for (int i = 0; i < runs; ++i) {
        world.StartLevel(level, 42);
        while (world.outcome == 0) world.Tick();
        ticks += world.tick;
    }
    return ticks;
}

std::uint64_t Lines(int runs) {
    vesk::cmd::Registry registry = qz::bench::MakeRegistry();
    const std::string line = qz::bench::kBenchLine;
    for (int i = 0; i < runs; ++i)
        if (!registry.RunLine(line).ok) std::abort();
    return std::uint64_t(runs);
}

std::uint64_t JsonBytes(const std::string& text, int runs) {
    for (int i = 0; i < runs; ++i) {
        vesk::json::Value value;
        if (!vesk::json::Parse(text, value).ok) std::abort();
    }
    return std::uint64_t(runs) * text.size();
}

std::uint64_t RapidJsonBytes(const std::string& text, int runs) {
    for (int i = 0; i < runs; ++i) {
        rapidjson::Document value;
        value.Parse(text.data(), text.size());
        if (value.HasParseError()) std::abort();
    }
    return std::uint64_t(runs) * text.size();
}

std::uint64_t ReplayTicks(int runs) {
    const std::string text = qz::bench::RecordedReplay();
    std::uint64_t ticks = 0;
    for (int i = 0; i < runs; ++i) ticks += qz::bench::VerifyReplay(text);
    return ticks;
}

// The session's steps as game.advance runs them (a frame's share is kAdvanceTicksPerFrame of
// these): the level from its start, the board settling and then waiting for a move.
std::uint64_t AdvanceTicks(int runs) {
    qz::Level level = qz::bench::ThreeMinuteLevel();
    level.seconds = 0;
    qz::Session session;
    std::uint64_t ticks = 0;
    for (int i = 0; i < runs; ++i) {
        session.Start(level, 1);
        ticks += session.Step(36000);
    }
    return ticks;
}

std::uint64_t YardstickRuns(int runs) {
    const std::vector<std::uint32_t> numbers = qz::bench::YardstickNumbers();
    std::uint32_t smallest = 0;
    for (int i = 0; i < runs; ++i) smallest |= qz::bench::RunYardstick(numbers);
    if (smallest == ~0u) std::abort();  // keeps the sorts from being left out
    return std::uint64_t(runs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: instructions_probe tick|busy|still|line|json-game|json-mixed|rapidjson-game|rapidjson-mixed|replay|advance|yardstick runs\n");
        return 2;
    }
    const std::string what = argv[1];
    const int runs = std::atoi(argv[2]);
    std::uint64_t units = 0;
    if (what == "tick")
        units = Ticks(runs, qz::bench::ThreeMinuteLevel(), 30);
    else if (what == "busy")
        units = Ticks(runs, qz::bench::BusyLevel(), 10);
    else if (what == "still")
        units = StillTicks(runs);
    else if (what == "line")
        units = Lines(runs);
    else if (what == "json-game")
        units = JsonBytes(qz::bench::GameDocument(), runs);
    else if (what == "json-mixed")
        units = JsonBytes(qz::bench::MixedDocument(), runs);
    else if (what == "rapidjson-game")
        units = RapidJsonBytes(qz::bench::GameDocument(), runs);
    else if (what == "rapidjson-mixed")
        units = RapidJsonBytes(qz::bench::MixedDocument(), runs);
    else if (what == "replay")
        units = ReplayTicks(runs);
    else if (what == "advance")
        units = AdvanceTicks(runs);
    else if (what == "yardstick")
        units = YardstickRuns(runs);
    else {
        std::fprintf(stderr, "unknown workload: %s\n", what.c_str());
        return 2;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(units));
    return 0;
}
