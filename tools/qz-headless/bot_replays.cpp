// qz-headless bot-replays: records the bot's games of chosen levels of a pack as replay
// files ("game-replay-1"), for the tests that check recorded games still play the same.
#include <cstdio>

#include "game/core/bot.h"
#include "game/core/level.h"
#include "game/core/session.h"
#include "tools/qz-headless/headless.h"
#include "tools/qz-headless/level_pack_file.h"

namespace qz::headless {
namespace {

// The bot plays the level in a session, as a player would, through the session's tick
// hook; the session writes the finished game's replay as the game does. Null when the
// game didn't end.
vesk::json::Value RecordedGame(const Level& level, std::uint64_t seed) {
    Session session;
    session.Start(level, seed);
    BotPlayer player;
    session.tickHook = [&player](World& world) { player.BeforeTick(world); };
    while (session.world.outcome == 0 && session.world.tick < kBotMaxTicks) session.Advance(1.0 / 30);
    return session.world.outcome == 1 ? session.lastReplay : vesk::json::Value();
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
        const vesk::json::Value replay = RecordedGame(level, std::uint64_t(number));
        if (replay.IsNull()) {
            std::fprintf(stderr, "qz-headless: the bot didn't win level %lld\n", (long long)number);
            return 1;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/level-%03lld.json", (long long)number);
        if (!WriteText(args[1] + name, vesk::json::ToText(replay, 2))) return 1;
        std::printf("level %lld: won, score %.0f, ticks %.0f\n", (long long)number, replay["score"].AsNumber(),
                    replay["ticks"].AsNumber());
    }
    return 0;
}

const Register kBotReplays{{"bot-replays", "  bot-replays FILE DIR N...   record the bot's wins of levels N... as replays in DIR",
                            RunBotReplays}};

}  // namespace
}  // namespace qz::headless
