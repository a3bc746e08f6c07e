#pragma once
// The game as the commands see it, without a window: every level of the pack may be
// played, there is no view to move, and the picture is the board's. The caller the
// trigger commands see is a script at full access unless the tool says otherwise.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/commands/triggers.h"
#include "game/app/board_picture.h"
#include "game/core/no_view_host.h"
#include "game/core/world.h"

namespace qz::headless {

class HeadlessHost : public NoViewHost {
public:
    explicit HeadlessHost(std::vector<Level> levels) : levels_(std::move(levels)) {}

    vesk::TriggerStore* Triggers() override { return &triggers_; }
    std::uint8_t CallerAccess() override { return callerAccess; }
    std::string CallerName() override { return callerName; }
    bool Picture(std::uint32_t width, std::string& png, std::string& error) override {
        return BoardPicture(session_.world, int(width), png, error);
    }
    qz::Session& Session() override { return session_; }
    const std::vector<Level>& Levels() override { return levels_; }
    std::string WhyCantPlay(std::int32_t) override { return {}; }
    std::string WhyCantRun() override { return {}; }

    // Hands the world's new events to the trigger store and returns the triggers they fired.
    std::vector<vesk::Trigger> FireEvents() {
        std::vector<vesk::Trigger> fired;
        for (auto& [name, values] : World::EventsSince(cursor_, session_.world)) {
            for (vesk::Trigger& t : triggers_.RecordEvent(name, values)) fired.push_back(std::move(t));
        }
        return fired;
    }

    // Who runs the commands now, as the trigger commands record it.
    std::uint8_t callerAccess = 3;
    std::string callerName = "the script";

private:
    qz::Session session_;
    std::vector<Level> levels_;
    vesk::TriggerStore triggers_;
    std::uint64_t cursor_ = 0;
};

}  // namespace qz::headless
