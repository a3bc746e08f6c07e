#include "game/core/macro_time.h"

#include <algorithm>
#include <cstdint>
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

// Twenty minutes of play at 30 ticks a second: more than a recording keeps between two moves,
// and little enough that a tool without frames runs them at once only briefly.
constexpr double kMostTicks = 36000;
// Macros run at the full access level, and so does the time they keep.
constexpr std::uint8_t kMacroAccess = 3;

// Where the level stood at the last recorded line: which start of a level, and its tick.
struct LastLine {
    std::int32_t starts = 0;
    std::uint64_t tick = 0;
};

// The line for the ticks the level has run since the last recorded line; none when another
// level (or the same one again) started since, or the game went back (a rewind). A wait longer
// than one line may run is written as several lines, one below the other.
std::string TimeLine(const Session& session, const LastLine& last) {
    if (!session.world.running || session.starts != last.starts || session.world.tick <= last.tick) return {};
    std::string lines;
    for (std::uint64_t left = session.world.tick - last.tick; left > 0;) {
        const std::uint64_t ticks = std::min<std::uint64_t>(left, std::uint64_t(kMostTicks));
        if (!lines.empty()) lines += '\n';
        lines += "game.advance ticks=" + std::to_string(ticks);
        left -= ticks;
    }
    return lines;
}

std::string RanText(std::uint32_t ran) { return "Ran " + std::to_string(ran) + (ran == 1 ? " tick." : " ticks."); }

// A game.advance running over frames: the ticks asked for and run, which start of a level it
// runs, and the speed at its last step (pausing stops it). It is the one owner of the
// session's mark that the level is running on: it sets the mark as it starts and clears it
// at every ending, the answer, a stop, the level left or a step that throws.
struct AdvanceRun {
    AdvanceRun(Session& session, std::uint32_t ticks) : asked(ticks), starts(session.starts), speed(session.speed) {
        session.advancing = true;
    }
    static void End(Session& session) { session.advancing = false; }

    std::uint32_t asked = 0;
    std::uint32_t ran = 0;
    std::int32_t starts = 0;
    std::uint8_t speed = 1;
};

// One frame's share of the ticks, or the end: all ran, the level ended (as at once, "Ran N
// ticks." with what ran), or it was stopped, which is said with what ran so far. A tick that
// throws ends the work too: the registry answers with the error.
bool StepAdvance(Session& session, AdvanceRun& run, bool stop, Result& answer) {
    const char* why = nullptr;
    if (stop) {
        why = "it was called off (the game is closing, or its caller has gone)";
    } else if (session.starts != run.starts || !session.world.running) {
        why = "the level was left";
    } else if (session.speed == 0 && run.speed != 0) {
        why = "the game was paused";
    }
    if (why != nullptr) {
        answer = Result::Error("Stopped after " + std::to_string(run.ran) + " of " + std::to_string(run.asked) +
                               " ticks: " + why + ".");
    } else {
        run.speed = session.speed;
        const std::uint32_t share = std::min(kAdvanceTicksPerFrame, run.asked - run.ran);
        std::uint32_t ran = 0;
        try {
            ran = session.Step(share);
        } catch (...) {
            AdvanceRun::End(session);
            throw;
        }
        run.ran += ran;
        if (ran == share && run.ran < run.asked) return false;
        answer = Result::Ok(RanText(run.ran));
    }
    AdvanceRun::End(session);
    return true;
}

Result Advance(GameHost& host, Registry& registry, const Args& args) {
    const auto ticks = std::uint32_t(args.GetInt("ticks"));
    Session& session = host.Session();
    std::string why;
    switch (registry.HowToRunLong(why)) {
        case Registry::LongRun::kRefused: return Result::Error("It can't: " + why + ".");
        case Registry::LongRun::kAtOnce: return Result::Ok(RanText(session.Step(ticks)));
        case Registry::LongRun::kOverFrames: break;
    }
    auto run = std::make_shared<AdvanceRun>(session, ticks);
    registry.AnswerLater(
        [&host, run](bool stop, Result& answer) { return StepAdvance(host.Session(), *run, stop, answer); });
    return Result::Later("Running " + std::to_string(ticks) + (ticks == 1 ? " tick" : " ticks") +
                         "; the answer comes when they have run.");
}

}  // namespace

std::string WhyCantPlayOn(const Session& session) {
    if (!session.world.running) return "no level is being played (game.start)";
    if (session.advancing) return "the game is running on (game.advance); wait for its answer";
    return {};
}

void RegisterMacroTime(Registry& registry, GameHost& host) {
    Command advance = vesk::cmd::EngineCommand(
        "game.advance", "Run on",
        "Runs the level being played on by a number of ticks (30 a second, at most 36000: 20 minutes), whatever the "
        "speed, and stops early when the level ends; in the game they run over a few frames and the answer comes "
        "when they have run (leaving the level or pausing stops it). A recorded macro keeps the time between the "
        "player's moves with it, so that played back it plays the same game.",
        true, false, kMacroAccess);
    advance.params = {Param("ticks", ParamType::Int, "How many ticks: 1 to 36000", "", true, 1, kMostTicks)};
    advance.availability = [&host] { return WhyCantPlayOn(host.Session()); };
    advance.handler = [&host, &registry](const Args& args) { return Advance(host, registry, args); };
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
