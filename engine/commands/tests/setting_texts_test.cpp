#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/commands/setting_texts.h"

namespace vesk::cmd {
namespace {

using Reference = std::map<std::string, std::string, std::less<>>;

std::vector<std::pair<std::string, std::string>> Items(const SettingTexts& settings) {
    return {settings.begin(), settings.end()};
}

std::vector<std::pair<std::string, std::string>> Items(const Reference& settings) {
    return {settings.begin(), settings.end()};
}

// The list must read back exactly as the standard ordered map does after the same additions,
// whatever order the keys come in: bytes above 0x7F sort after plain letters, a key sorts
// before the longer ones it begins, and a key added again keeps or replaces its text as the
// map's member of that name does.
TEST(SettingTextsTest, AdditionsInAnyOrderReadBackAsAnOrderedMap) {
    const std::vector<std::vector<const char*>> orders = {
        {"x", "y", "hold", "mode"},
        {"mode", "hold", "y", "x"},
        {"seed", "level", "speed", "level", "", "Level", "\xC3\xA9t\xC3\xA9", "lev"},
        {"b", "a", "c", "ab", "a", "b", "abc", "\x7F", "\x80"},
    };
    for (const auto& keys : orders) {
        SettingTexts emplaced, assigned, indexed;
        Reference emplacedMap, assignedMap, indexedMap;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string text = "t" + std::to_string(i);
            EXPECT_EQ(emplaced.try_emplace(keys[i], text).second, emplacedMap.try_emplace(keys[i], text).second);
            EXPECT_EQ(assigned.insert_or_assign(keys[i], text).second, assignedMap.insert_or_assign(keys[i], text).second);
            indexed[keys[i]] += text;
            indexedMap[keys[i]] += text;
        }
        EXPECT_EQ(Items(emplaced), Items(emplacedMap)) << keys.front();
        EXPECT_EQ(Items(assigned), Items(assignedMap)) << keys.front();
        EXPECT_EQ(Items(indexed), Items(indexedMap)) << keys.front();
        for (const char* key : keys) EXPECT_EQ(emplaced.find(key)->second, emplacedMap.find(key)->second);
    }
}

TEST(SettingTextsTest, ListsCompareLookUpAndRemoveAsMapsDo) {
    const SettingTexts built = {{"seed", "1"}, {"level", "3"}, {"seed", "2"}};  // the first seed stays
    SettingTexts added;
    added.emplace("level", "3");
    added.emplace("seed", "1");
    EXPECT_EQ(built, added);
    EXPECT_EQ(Items(built), (Items(Reference{{"level", "3"}, {"seed", "1"}})));
    EXPECT_NE(built, (SettingTexts{{"level", "3"}, {"seed", "2"}}));
    EXPECT_NE(built, (SettingTexts{{"level", "3"}}));

    EXPECT_EQ(built.count("seed"), 1u);
    EXPECT_EQ(built.count("Seed"), 0u);
    EXPECT_TRUE(built.contains("level"));
    EXPECT_EQ(built.find("lev"), built.end());
    EXPECT_EQ(built.at("level"), "3");
    EXPECT_THROW(built.at("speed"), std::out_of_range);

    EXPECT_EQ(added.erase("nothing"), 0u);
    EXPECT_EQ(added.erase("level"), 1u);
    EXPECT_EQ(added, (SettingTexts{{"seed", "1"}}));
    added.clear();
    EXPECT_TRUE(added.empty());
    added["x"] = "after clearing";
    EXPECT_EQ(added.size(), 1u);
}

// Keys key0, key1, ... in the order the case names, some of them given again.
std::vector<std::string> GatheredKeys(std::size_t count, int order, std::size_t repeatEvery) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = order == 0 ? i : order == 1 ? count - 1 - i : (i * 7919) % count;
        keys.push_back("key" + std::to_string(n));
        if (repeatEvery != 0 && i % repeatEvery == repeatEvery - 1) keys.push_back("key" + std::to_string(n / 2));
    }
    return keys;
}

// However many settings are gathered, in whatever order, and with keys given again, the list
// reads back as the ordered map does after the same additions: the first text of a key stays
// with Add, the last with Set. Lists beyond a few dozen are filled through the index.
TEST(SettingTextsTest, GatheringManySettingsReadsBackAsAnOrderedMap) {
    const struct Case {
        std::size_t count;
        int order;  // 0 ascending, 1 descending, 2 scattered
        std::size_t repeatEvery;
    } cases[] = {
        {0, 0, 0}, {5, 2, 2}, {32, 1, 0}, {33, 1, 0}, {33, 2, 3}, {100, 0, 7}, {1000, 2, 0}, {1000, 1, 10}, {20000, 2, 97},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> keys = GatheredKeys(c.count, c.order, c.repeatEvery);
        SettingTexts added, set;
        Reference addedMap, setMap;
        {
            SettingsGatherer adding(added), setting(set);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::string text = "t" + std::to_string(i);
                EXPECT_EQ(adding.Add(keys[i], text), addedMap.try_emplace(keys[i], text).second) << keys[i];
                setting.Set(keys[i], text);
                setMap.insert_or_assign(keys[i], text);
            }
        }
        EXPECT_EQ(Items(added), Items(addedMap)) << c.count;
        EXPECT_EQ(Items(set), Items(setMap)) << c.count;
    }
}

// Reading a list in order between additions changes nothing of what it holds: a gatherer past
// its index goes on finding the keys there before, and an iterator from find is valid up to the
// next reading in order.
TEST(SettingTextsTest, ReadingInOrderBetweenAdditionsKeepsEverySetting) {
    SettingTexts settings;
    SettingsGatherer gathered(settings);
    for (int i = 39; i >= 0; --i) EXPECT_TRUE(gathered.Add("k" + std::to_string(i), "1"));
    EXPECT_EQ(settings.begin()->first, "k0");
    EXPECT_FALSE(gathered.Add("k39", "2"));
    EXPECT_TRUE(gathered.Add("a", "3"));
    const auto found = settings.find("k7");
    ASSERT_NE(found, settings.end());
    EXPECT_EQ(found->first, "k7");
    EXPECT_EQ(settings.size(), 41u);
    EXPECT_EQ(settings.begin()->first, "a");
    EXPECT_EQ(settings.at("k39"), "1");
    EXPECT_EQ(std::prev(settings.end())->first, "k9");
}

TEST(SettingTextsTest, KeyBeforeOrdersAsTheStandardTextOrder) {
    const char* keys[] = {"", "a", "ab", "b", "B", "\x7F", "\x80", "\xFF", "a\x80", "a\x01"};
    for (const char* a : keys) {
        for (const char* b : keys) EXPECT_EQ(KeyBefore(a, b), std::string(a) < std::string(b)) << a << " " << b;
    }
}

}  // namespace
}  // namespace vesk::cmd
