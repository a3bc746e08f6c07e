// qz-headless bot-replays: records the bot's games of chosen levels of a pack as replay
// files ("game-replay-1"), for the tests that check recorded games still play the same.
#include <cstdio>

#include "game/core/bot.h"
#include "game/core/level.h"
#include "tools/qz-headless/headless.h"
#include "tools/qz-headless/level_pack_file.h"

namespace qz::headless {
namespace {

// The replay of a finished game, in the form the game writes at a level's end.
vesk::json::Value ReplayOf(const Level& level, std::uint64_t seed, const World& world) {
    vesk::json::Value replay = vesk::json::Value::Object();
    replay.Set("schema", "game-replay-1");
    replay.Set("seed", std::to_string(seed));
    replay.Set("level", WriteLevel(level));
    replay.Set("ticks", double(world.tick));
    replay.Set("score", world.score);
    replay.Set("log", world.ToJson()["log"]);
    return replay;
}

int RunBotReplays(const Args& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "qz-headless: bot-replays needs FILE DIR and level numbers\n");
        return 2;
    }
    std::vector<Level> levels;
    if (!ReadLevelPackFile(args[0], levels)) return 1;
    for (std::size_t i = 2; i < args.size(); ++i) {
        std::int64_t number = 0;
        if (!ParseWhole(args[i], 1, std::int64_t(levels.size()), number)) {
            std::fprintf(stderr, "qz-headless: there's no level %s (1 to %zu)\n", args[i].c_str(), levels.size());
            return 2;
        }
        const Level& level = levels[std::size_t(number - 1)];
        const BotPlay play = PlayLevel(level, std::uint64_t(number));
        if (play.outcome != 1) {
            std::fprintf(stderr, "qz-headless: the bot didn't win level %lld\n", (long long)number);
            return 1;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/level-%03lld.json", (long long)number);
        if (!WriteText(args[1] + name, vesk::json::ToText(ReplayOf(level, std::uint64_t(number), play.world), 2)))
            return 1;
        std::printf("level %lld: won, score %d, ticks %llu\n", (long long)number, int(play.score),
                    (unsigned long long)play.ticks);
    }
    return 0;
}

const Register kBotReplays{{"bot-replays", "  bot-replays FILE DIR N...   record the bot's wins of levels N... as replays in DIR",
                            RunBotReplays}};

}  // namespace
}  // namespace qz::headless
