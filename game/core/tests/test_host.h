#pragma once
// A game host for the command tests: a real session, levels and rules the test sets, a
// trigger store, and no view (following and looking are refused as this game refuses them,
// and there is no picture). Tests override what they look at.
#include <functional>
#include <string>
#include <vector>

#include "game/core/no_view_host.h"

namespace qz::testing {

class TestHost : public NoViewHost {
public:
    vesk::TriggerStore* Triggers() override { return &store; }
    std::uint8_t CallerAccess() override { return 3; }
    std::string CallerName() override { return "the player"; }
    bool Picture(std::uint32_t, std::string&, std::string& error) override {
        error = "there's no picture";
        return false;
    }
    qz::Session& Session() override { return session; }
    const std::vector<Level>& Levels() override { return levels; }
    std::string WhyCantPlay(std::int32_t level) override { return whyCantPlay ? whyCantPlay(level) : ""; }
    std::string WhyCantRun() override { return whyCantRun; }

    qz::Session session;
    std::vector<Level> levels;
    std::function<std::string(std::int32_t)> whyCantPlay;
    std::string whyCantRun;
    vesk::TriggerStore store;
};

}  // namespace qz::testing
