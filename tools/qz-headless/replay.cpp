// qz-headless replay: watches a recorded game without a window and checks that it ends
// with the recorded score.
#include <cstdio>

#include "game/core/session.h"
#include "tools/qz-headless/headless.h"

namespace qz::headless {
namespace {

int RunReplay(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "qz-headless: replay takes one file\n");
        return 2;
    }
    vesk::json::Value replay;
    if (!ReadJsonFile(args[0], replay)) return 1;
    Session session;
    std::string why;
    if (!session.Watch(replay, why)) {
        std::fprintf(stderr, "qz-headless: %s: %s\n", args[0].c_str(), why.c_str());
        return 1;
    }
    // One tick a step, until the recording's length (or the level's end).
    while (session.world.tick < session.replayEnd && session.world.outcome == 0) session.Advance(1.0 / 30);
    std::printf("%s\n", vesk::json::ToText(session.world.ToJson()).c_str());
    const double recorded = replay["score"].AsNumber();
    if (double(session.world.score) != recorded) {
        std::fprintf(stderr, "qz-headless: the replay scored %d, the recording says %.0f\n", int(session.world.score),
                     recorded);
        return 1;
    }
    std::fprintf(stderr, "score %d at tick %llu\n", int(session.world.score),
                 (unsigned long long)session.world.tick);
    return 0;
}

const Register kReplay{{"replay", "  replay FILE   watches a recorded game (\"game-replay-1\") and prints the final world",
                        RunReplay}};
}  // namespace
}  // namespace qz::headless
