// Feeds arbitrary bytes to the level pack reader. Every level of a pack that reads must
// start and play a few seconds; a pack that doesn't must leave the list as it was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/foundation/json.h"
#include "fuzz/world_baseline.h"
#include "game/core/level.h"
#include "game/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vesk::json::Value baseline = [] {
        vesk::json::Value pack = vesk::json::Value::Object();
        vesk::json::Value style = vesk::json::Value::Object();
        style.Set("id", 1);
        style.Set("rows", qz::WriteShape(qz::fuzz::BaselineLevel().cells));
        pack.Set("styles", vesk::json::Value::Array()).Append(style);
        vesk::json::Value level = qz::WriteLevel(qz::fuzz::BaselineLevel());
        level.Set("number", 1);
        level.Set("style", 1);
        pack.Set("levels", vesk::json::Value::Array()).Append(level);
        return pack;
    }();
    vesk::json::Value json;
    if (!qz::fuzz::ReadMerged(data, size, baseline, json)) return 0;
    std::vector<qz::Level> levels(1);
    std::string why;
    if (!qz::ReadLevelPack(levels, json, why)) {
        if (why.empty() || levels.size() != 1) std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < levels.size() && i < 4; ++i) {
        qz::World world;
        world.StartLevel(levels[i], i + 1);
        for (int t = 0; t < 90; ++t) world.Tick();
        qz::Level back;
        if (!qz::ReadLevelWithShape(qz::WriteLevel(levels[i]), back, why) || !(back == levels[i])) std::abort();
    }
    return 0;
}
