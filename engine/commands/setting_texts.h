#pragma once
// Setting texts by name, kept in one small flat list. A command line or a handler's arguments
// hold a handful of settings, and a short list searched from the front costs far less than a
// tree of separately allocated nodes. It reads and writes as the standard ordered map does (the
// same member names, order, lookups and equality), so the callers that build settings and the
// handlers that read them use it the same way.
//
// Settings are added at the end of the list, and the list is put in order by name only when it
// is read in order (begin and equality): running a command looks settings up by name and never
// walks them, so the settings of a line written in any order cost no moving about. An iterator
// from find or an addition therefore stays valid until the next change or the next begin(),
// whichever comes first.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/commands/text.h"
#include "engine/foundation/key_index.h"

namespace vesk::cmd {

// Whether key a comes before key b: byte by byte, unsigned, as the standard ordered map orders
// texts. Most keys differ in their first byte, which settles it at once.
inline bool KeyBefore(std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a[0] != b[0]) return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}

class SettingsGatherer;

class SettingTexts {
public:
    using key_type = std::string;
    using mapped_type = std::string;
    using value_type = std::pair<std::string, std::string>;
    using size_type = std::size_t;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    SettingTexts() = default;
    // As a map is built from a list: a key given again keeps its first value.
    SettingTexts(std::initializer_list<value_type> items);

    iterator begin() {
        Order();
        return items_.begin();
    }
    // The end never moves with the order, so it does not put the list in order: comparing an
    // iterator from find with end() leaves the iterator valid.
    iterator end() { return items_.end(); }
    const_iterator begin() const {
        Order();
        return items_.cbegin();
    }
    const_iterator end() const { return items_.cend(); }
    bool empty() const { return items_.empty(); }
    size_type size() const { return items_.size(); }
    void clear() {
        items_.clear();
        unordered_ = false;
        ++moves_;
    }
    // Makes room for n settings at once, so that filling the list allocates only once.
    void reserve(size_type n) { items_.reserve(n); }

    // Where the key is, or end() when it is absent.
    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    size_type count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    bool contains(std::string_view key) const { return find(key) != end(); }
    // The text under the key, added empty when it is absent.
    std::string& operator[](std::string_view key);
    // The text under the key; throws std::out_of_range when it is absent, as a map does.
    const std::string& at(std::string_view key) const;

    // Adds the setting unless its key is there already; says where it is and whether it was added.
    template <class Key, class Text>
    std::pair<iterator, bool> try_emplace(Key&& key, Text&& text) {
        const iterator at = find(key);
        if (at != items_.end()) return {at, false};
        return {Append(std::forward<Key>(key), std::forward<Text>(text)), true};
    }
    template <class Key, class Text>
    std::pair<iterator, bool> emplace(Key&& key, Text&& text) {
        return try_emplace(std::forward<Key>(key), std::forward<Text>(text));
    }
    // Adds the setting, or replaces the text of the one with the same key.
    template <class Key, class Text>
    std::pair<iterator, bool> insert_or_assign(Key&& key, Text&& text) {
        const iterator at = find(key);
        if (at == items_.end()) return {Append(std::forward<Key>(key), std::forward<Text>(text)), true};
        at->second = std::forward<Text>(text);
        return {at, false};
    }
    // The text of the setting at this place in the list, in the order of adding (not by name),
    // when its key is key; null otherwise. For filling the same keys again in the same order
    // without making them anew.
    std::string* TextAt(size_type place, std::string_view key) {
        return place < items_.size() && SameText(items_[place].first, key) ? &items_[place].second : nullptr;
    }
    // Removes the setting with this key; how many were removed, 0 or 1.
    size_type erase(std::string_view key);

    friend bool operator==(const SettingTexts& a, const SettingTexts& b) {
        a.Order();
        b.Order();
        return a.items_ == b.items_;
    }

private:
    friend class SettingsGatherer;

    // Adds a setting whose key is not there yet at the end, noting when that breaks the order.
    template <class Key, class Text>
    iterator Append(Key&& key, Text&& text) {
        if (items_.capacity() == 0) items_.reserve(kUsualSettings);
        items_.emplace_back(std::forward<Key>(key), std::forward<Text>(text));
        if (items_.size() > 1 && !KeyBefore(items_[items_.size() - 2].first, items_.back().first)) unordered_ = true;
        return items_.end() - 1;
    }
    // Puts the list in order by name when an addition left it out of order.
    void Order() const {
        if (unordered_) Sort();
    }
    void Sort() const;

    // Most command lines and commands have at most this many settings; the first addition makes
    // room for them all.
    static constexpr std::size_t kUsualSettings = 4;

    // Reading in order sorts the list in place, which changes neither the settings nor what
    // they read as; only the order in memory is kept lazily.
    mutable std::vector<value_type> items_;
    mutable bool unordered_ = false;
    // Raised whenever settings change places (sorting, removing, clearing), so that a gatherer
    // knows the places its index holds are no longer right.
    mutable std::uint64_t moves_ = 0;
};

// Fills a list with settings read one by one (from a command line, a tool call's arguments or a
// script's table), in time that grows in step with their number however many there are. The
// first few dozen are added as try_emplace adds them, each key compared with those before it;
// beyond those the gatherer finds the keys the list has through a KeyIndex.
class SettingsGatherer {
public:
    explicit SettingsGatherer(SettingTexts& settings) : settings_(settings) {}
    SettingsGatherer(const SettingsGatherer&) = delete;
    SettingsGatherer& operator=(const SettingsGatherer&) = delete;

    // Adds the setting unless its key is there already (which keeps its text); whether it was added.
    bool Add(std::string_view key, std::string_view text) {
        if (!index_ && settings_.size() < kIndexAfter) return settings_.try_emplace(key, text).second;
        return AddIndexed(key, text, false);
    }
    // Adds the setting, or replaces the text of the one with the same key.
    void Set(std::string_view key, std::string_view text) {
        if (!index_ && settings_.size() < kIndexAfter)
            settings_.insert_or_assign(key, text);
        else
            AddIndexed(key, text, true);
    }

private:
    // Up to this many settings a list is searched from the front as it is filled; a longer one
    // is indexed by key, as the JSON reader indexes a large object's members.
    static constexpr std::size_t kIndexAfter = 32;

    // Add or Set for a list too long to search, through the index, which is built the first time.
    bool AddIndexed(std::string_view key, std::string_view text, bool replace);

    SettingTexts& settings_;
    std::unique_ptr<KeyIndex> index_;
    std::uint64_t indexedMoves_ = 0;  // the list's moves when the index was built
};

}  // namespace vesk::cmd
