#include "game/core/macro_time.h"

#include <memory>

#include "engine/commands/engine_command.h"

namespace qz {
namespace {

using vesk::cmd::Args;
using vesk::cmd::Command;
using vesk::cmd::Param;
using vesk::cmd::ParamType;
using vesk::cmd::Registry;
using vesk::cmd::Result;

constexpr double kMostTicks = 1e7;  // more than three days of play at 30 ticks a second

// Where the level stood at the last recorded line: which start of a level, and its tick.
struct LastLine {
    std::int32_t starts = 0;
    std::uint64_t tick = 0;
};

// The line for the ticks the level has run since the last recorded line; none when another
// level (or the same one again) started since, or the game went back (a rewind).
std::string TimeLine(const Session& session, const LastLine& last) {
    if (!session.world.running || session.starts != last.starts || session.world.tick <= last.tick) return {};
    return "game.advance ticks=" + std::to_string(session.world.tick - last.tick);
}

Result Advance(GameHost& host, const Args& args) {
    const std::uint32_t ran = host.Session().Step(std::uint32_t(args.GetInt("ticks")));
    return Result::Ok("Ran " + std::to_string(ran) + (ran == 1 ? " tick." : " ticks."));
}

}  // namespace

void RegisterMacroTime(Registry& registry, GameHost& host) {
    Command advance = vesk::cmd::EngineCommand(
        "game.advance", "Run on",
        "Runs the level being played on by a number of ticks at once (30 a second), whatever the speed, and stops "
        "early when the level ends. A recorded macro keeps the time between the player's moves with it, so that "
        "played back it plays the same game.",
        true, false, 1);
    advance.params = {Param("ticks", ParamType::Int, "How many ticks: 1 or more", "", true, 1, kMostTicks)};
    advance.availability = [&host] {
        return host.Session().world.running ? std::string() : std::string("no level is being played (game.start)");
    };
    advance.handler = [&host](const Args& args) { return Advance(host, args); };
    registry.Add(std::move(advance));

    auto last = std::make_shared<LastLine>();
    registry.recordTime = [&host, last](Registry::RecordPoint point) {
        const Session& session = host.Session();
        if (point == Registry::RecordPoint::kBefore || point == Registry::RecordPoint::kStop) {
            return TimeLine(session, *last);
        }
        *last = LastLine{session.starts, session.world.tick};
        return std::string();
    };
}

}  // namespace qz
