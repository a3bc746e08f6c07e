// qz-headless play: starts a level from a pack, applies an input script and prints the
// final world.
#include <cstdio>

#include "game/core/level.h"
#include "game/core/world.h"
#include "tools/qz-headless/headless.h"
#include "tools/qz-headless/script.h"

namespace qz::headless {
namespace {

void PrintEvents(const World& world, std::uint64_t& cursor) {
    for (const auto& [name, values] : World::EventsSince(cursor, world)) {
        vesk::json::Value array = vesk::json::Value::Array();
        for (const auto& v : values) array.Append(v);
        std::fprintf(stderr, "%s %s\n", name.c_str(), vesk::json::ToText(array).c_str());
    }
}

int RunPlay(const Args& args) {
    Options options(args, {"--pack", "--level", "--seed", "--script", "--ticks"}, {"--events"});
    if (!options.ok()) return 2;
    if (!options.Has("--pack") || !options.Has("--level")) {
        std::fprintf(stderr, "qz-headless: play needs --pack FILE and --level N\n");
        return 2;
    }
    vesk::json::Value pack;
    if (!ReadJsonFile(options.Get("--pack"), pack)) return 1;
    std::vector<Level> levels;
    std::string why;
    if (!ReadLevelPack(levels, pack, why)) {
        std::fprintf(stderr, "qz-headless: %s\n", why.c_str());
        return 1;
    }
    std::int64_t number = 0;
    if (!options.GetInt("--level", 1, std::int64_t(levels.size()), number)) return 2;
    const Level& level = levels[std::size_t(number - 1)];
    // As the game's start command does: a seed below 1 plays the level's own number.
    std::uint64_t seed = 0;
    if (options.Has("--seed") && !options.GetUint64("--seed", seed)) return 2;
    if (seed < 1) seed = std::uint64_t(level.number);
    std::int64_t limit = 0;
    if (options.Has("--ticks") && !options.GetInt("--ticks", 0, INT64_MAX, limit)) return 2;

    std::vector<ScriptStep> steps;
    if (options.Has("--script")) {
        std::string text;
        if (!ReadText(options.Get("--script"), text)) return 1;
        if (!ParseScript(text, steps, why)) {
            std::fprintf(stderr, "qz-headless: %s: %s\n", options.Get("--script").c_str(), why.c_str());
            return 1;
        }
    }

    World world;
    world.StartLevel(level, seed);
    const bool events = options.Has("--events");
    std::uint64_t cursor = 0;
    if (events) PrintEvents(world, cursor);
    RunScript(world, steps, std::uint64_t(limit), [&](const World& w) {
        if (events) PrintEvents(w, cursor);
    });
    std::printf("%s\n", vesk::json::ToText(world.ToJson()).c_str());
    return 0;
}

const Register kPlay{{"play",
                      "  play --pack FILE --level N [--seed S] [--script FILE] [--ticks T] [--events]\n"
                      "      plays level N of a level pack with an input script and prints the final world;\n"
                      "      script lines: \"@tick N\" (what follows is applied at tick N), \"touch X Y\",\n"
                      "      \"release\" (where the last touch was) or \"release X Y\"; --events prints the\n"
                      "      world's events on stderr, one a line",
                      RunPlay}};

}  // namespace
}  // namespace qz::headless
