// The rules by which every screen chooses a level.
#include "game/app/desktop/level_rules.h"

#include <algorithm>

namespace qz {

std::int32_t FurthestWon(const std::vector<Level>& levels, const vesk::Records& records) {
    std::int32_t furthest = 0;
    for (const Level& level : levels) {
        const vesk::LevelRecord* record = records.Find(level.id);
        // A level without a record counts as not won, and gaps don't matter: with levels 1, 2 and
        // 5 won the result is 5.
        if (record != nullptr && record->won && level.number > furthest) furthest = level.number;
    }
    return furthest;
}

std::int32_t NextToPlay(const std::vector<Level>& levels, const vesk::Records& records) {
    // The count is held at 1 or more because std::clamp needs its upper bound not below its lower.
    // With all of 10 levels won, 11 is clamped back to 10.
    const auto count = std::max<std::int32_t>(static_cast<std::int32_t>(levels.size()), 1);
    return std::clamp(FurthestWon(levels, records) + 1, 1, count);
}

std::int32_t PlayButtonLevel(const std::vector<Level>& levels, const vesk::Records& records, std::int32_t asked) {
    const auto count = static_cast<std::int32_t>(levels.size());
    // An empty pack must return before the clamp below, whose bounds would be 1 and 0.
    if (count == 0) return 0;
    // A level asked for wins over the records but is still held within the pack: 12 asked of 10
    // levels gives 10.
    const std::int32_t wanted = asked > 0 ? asked : FurthestWon(levels, records) + 1;
    return std::clamp(wanted, 1, count);
}

std::int64_t BestScore(const Level& level, const vesk::Records& records) {
    if (level.user || level.id.empty()) return 0;
    const vesk::LevelRecord* record = records.Find(level.id);
    return record != nullptr ? record->score : 0;
}

}  // namespace qz
