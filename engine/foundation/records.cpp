/*
 * Keeps the per-level records in memory and turns them into settings rows and back. ReadRow takes
 * one row at a time and builds the records up, so rows may come in any order, while WriteRows
 * produces the whole set in a fixed order. Values that equal the defaults are left out when
 * writing, and reading relies on those same defaults to restore them.
 */
#include "engine/foundation/records.h"

#include <algorithm>

#include "engine/foundation/settings_numbers.h"

namespace vesk {
namespace {

// Splits "id=number" at the given '='; false when there is none or it is the first byte.
bool SplitNumberRow(std::string_view value, size_t equals, std::string& id, std::int64_t& number) {
    // A '=' in first place would mean an empty id. The number's text isn't checked, so "a=" still
    // succeeds.
    if (equals == std::string_view::npos || equals == 0) return false;
    id.assign(value.substr(0, equals));
    number = ReadLeadingInteger(value.substr(equals + 1));
    return true;
}

// Clamps in 64 bits before narrowing, so a huge number lands on the limit instead of wrapping:
// 4294967297 held to 0..3 gives 3, where narrowing first would give 1.
std::int32_t Clamp(std::int64_t value, std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, low, high));
}

}  // namespace

const std::array<const char*, 10>& Records::RowKeys() {
    // ReadRow and WriteRows spell these keys out themselves, so a new key has to be added in all
    // three places.
    static const std::array<const char*, 10> keys = {"won",   "played", "stars", "hinted",        "medals",
                                                     "ach",   "stat",   "score", "friends_reset", "friends_score"};
    return keys;
}

const LevelRecord* Records::Find(std::string_view levelId) const {
    const auto it = levels.find(std::string(levelId));
    return it == levels.end() ? nullptr : &it->second;
}

LevelRecord& Records::GetOrAdd(const std::string& levelId) { return levels[levelId]; }

bool Records::HasMedal(std::string_view medalId) const {
    return std::find(earnedMedals.begin(), earnedMedals.end(), medalId) != earnedMedals.end();
}

bool Records::ReadRow(std::string_view key, std::string_view value) {
    if (key == "won" || key == "played" || key == "hinted") {
        // The key is ours even when the id is empty, so the row counts as taken but adds no level.
        if (value.empty()) return true;
        LevelRecord& level = GetOrAdd(std::string(value));
        (key == "won" ? level.won : key == "played" ? level.played : level.hinted) = true;
        return true;
    }
    if (key == "stars" || key == "medals" || key == "score" || key == "friends_score") {
        std::string id;
        std::int64_t number = 0;
        // Splits at the last '=', so a level id may itself hold one: "a=b=2" gives the id "a=b"
        // and the number 2.
        if (!SplitNumberRow(value, value.rfind('='), id, number)) return true;
        // Stars and medals add the level even for 0, but a score of 0 or less is dropped before
        // GetOrAdd and adds nothing. A repeated row replaces the earlier number, even with a lower
        // one.
        if (key == "stars") {
            GetOrAdd(id).stars = Clamp(number, 0, 3);
        } else if (key == "medals") {
            GetOrAdd(id).medals = Clamp(number, 0, 255);
        } else if (number > 0) {
            (key == "score" ? GetOrAdd(id).score : GetOrAdd(id).friendsScore) = number;
        }
        return true;
    }
    if (key == "friends_reset") {
        friendsReset.assign(value);
        return true;
    }
    if (key == "ach") {
        if (!value.empty() && !HasMedal(value)) earnedMedals.emplace_back(value);
        return true;
    }
    if (key == "stat") {
        std::string name;
        std::int64_t count = 0;
        if (SplitNumberRow(value, value.find('='), name, count)) stats[name] = count;
        return true;
    }
    return false;
}

std::vector<RecordRow> Records::WriteRows() const {
    std::vector<RecordRow> rows;
    // Walks the map once per key, so rows are grouped by key and sorted by level id within a
    // group. A level whose fields all hold their defaults gives no row.
    const auto eachLevel = [&](const char* key, auto wanted, auto text) {
        for (const auto& [id, level] : levels) {
            if (wanted(level)) rows.emplace_back(key, text(id, level));
        }
    };
    const auto idOnly = [](const std::string& id, const LevelRecord&) { return id; };
    const auto withNumber = [](auto field) {
        return [field](const std::string& id, const LevelRecord& level) {
            return id + "=" + std::to_string(level.*field);
        };
    };
    eachLevel("won", [](const LevelRecord& l) { return l.won; }, idOnly);
    // A won level gets no "played" row, so after reading back its played flag is false; won has to
    // be taken as implying played.
    eachLevel("played", [](const LevelRecord& l) { return l.played && !l.won; }, idOnly);
    // 0 stars is a recorded result and is written; only the -1 of "none recorded" is skipped.
    eachLevel("stars", [](const LevelRecord& l) { return l.stars >= 0; }, withNumber(&LevelRecord::stars));
    eachLevel("hinted", [](const LevelRecord& l) { return l.hinted; }, idOnly);
    eachLevel("medals", [](const LevelRecord& l) { return l.medals != 0; }, withNumber(&LevelRecord::medals));
    for (const std::string& medal : earnedMedals) rows.emplace_back("ach", medal);
    for (const auto& [name, count] : stats) rows.emplace_back("stat", name + "=" + std::to_string(count));
    eachLevel("score", [](const LevelRecord& l) { return l.score > 0; }, withNumber(&LevelRecord::score));
    if (!friendsReset.empty()) rows.emplace_back("friends_reset", friendsReset);
    eachLevel("friends_score", [](const LevelRecord& l) { return l.friendsScore > 0; },
              withNumber(&LevelRecord::friendsScore));
    return rows;
}

}  // namespace vesk
