#pragma once
// The per-level records of a game made of numbered levels: which levels were played,
// won and hinted, the best stars and scores, the medals earned, named counters and
// what the friends service was last told. They live in the settings file as rows
// under ten keys of their own.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk {

// What is kept for one level.
struct LevelRecord {
    bool won = false;
    bool played = false;  // a won level counts as played whatever this says
    bool hinted = false;
    std::int32_t stars = -1;  // 0 to 3; -1 when none has been recorded
    std::int32_t medals = 0;  // a per-level medal number, 0 to 255, kept for the game
    std::int64_t score = 0;   // the best score; 0 when none
    std::int64_t friendsScore = 0;  // the best score the friends service was told
};

// One row of the settings file: its key and its value.
using RecordRow = std::pair<std::string, std::string>;

struct Records {
    std::map<std::string, LevelRecord> levels;  // by level id, in byte order
    std::string friendsReset;                   // the friends service's reset mark
    std::vector<std::string> earnedMedals;      // in the order earned, no duplicates
    std::map<std::string, std::int64_t> stats;  // named counters

    // The ten keys of the settings file, in the order their rows are written.
    static const std::array<const char*, 10>& RowKeys();

    // The level's record, or null when the level has none; never adds one.
    const LevelRecord* Find(std::string_view levelId) const;
    // The level's record for changing, added with the defaults when missing.
    LevelRecord& GetOrAdd(const std::string& levelId);
    bool HasMedal(std::string_view medalId) const;

    // Takes one row of the settings file. True when the key is a record key (whether or
    // not the value could be used); false, changing nothing, for any other key.
    bool ReadRow(std::string_view key, std::string_view value);
    // Every row, grouped by key in the order of RowKeys.
    std::vector<RecordRow> WriteRows() const;
};

}  // namespace vesk
