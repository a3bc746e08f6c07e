#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/foundation/key_index.h"

namespace vesk {
namespace {

// Keys of every length the hash reads differently (none, a few bytes, half words, whole words
// and a tail), most sharing their first bytes and the shortest given many times over: each is
// found again at its first position, and one not added yet is added at the position given.
TEST(KeyIndexTest, FindsEachKeyAtItsFirstPositionWhateverItsLength) {
    std::vector<std::string> keys = {""};
    for (std::size_t length = 1; length <= 20; ++length) {
        for (int n = 0; n < 500; ++n) {
            std::string key = std::to_string(n) + "_member";
            key.resize(length, '.');
            keys.push_back(key);
        }
    }
    KeyIndex index;
    const auto keyAt = [&keys](std::uint32_t at) -> std::string_view { return keys[at]; };
    std::map<std::string, std::uint32_t> first;
    for (std::uint32_t at = 0; at < keys.size(); ++at) {
        const std::uint32_t earlier = first.try_emplace(keys[at], at).first->second;
        EXPECT_EQ(index.FindOrAdd(keys[at], at, keyAt), earlier) << keys[at];
    }
    EXPECT_EQ(index.Count(), first.size());
    for (const auto& [key, at] : first) EXPECT_EQ(index.FindOrAdd(key, 99999, keyAt), at) << key;
    EXPECT_EQ(index.FindOrAdd("never added", 7, keyAt), 7u);
}

TEST(KeyIndexTest, TheHashReadsEveryByte) {
    for (const std::string key : {"a", "abc", "abcd", "abcdefg", "abcdefgh", "abcdefghijklmnop", "abcdefghijklmnopq"}) {
        for (std::size_t i = 0; i < key.size(); ++i) {
            std::string changed = key;
            changed[i] ^= 1;
            EXPECT_NE(KeyIndex::Hash(changed), KeyIndex::Hash(key)) << key << " at " << i;
        }
    }
}

}  // namespace
}  // namespace vesk
