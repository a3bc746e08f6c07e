#pragma once
// Setting texts by name, ordered by name, kept in one small flat list. A command line or a
// handler's arguments hold a handful of settings, and a short list searched from the front
// costs far less than a tree of separately allocated nodes. It reads and writes as the
// standard ordered map does (the same member names, order, lookups and equality), so the
// callers that build settings and the handlers that read them use it the same way.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    size_type size() const { return items_.size(); }
    void clear() { items_.clear(); }
    // Makes room for n settings at once, so that filling the list allocates only once.
    void reserve(size_type n) { items_.reserve(n); }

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
        const auto [at, found] = Place(key);
        if (found) return {at, false};
        return {Insert(at, std::forward<Key>(key), std::forward<Text>(text)), true};
    }
    template <class Key, class Text>
    std::pair<iterator, bool> emplace(Key&& key, Text&& text) {
        return try_emplace(std::forward<Key>(key), std::forward<Text>(text));
    }
    // Adds the setting, or replaces the text of the one with the same key.
    template <class Key, class Text>
    std::pair<iterator, bool> insert_or_assign(Key&& key, Text&& text) {
        const auto [at, found] = Place(key);
        if (!found) return {Insert(at, std::forward<Key>(key), std::forward<Text>(text)), true};
        at->second = std::forward<Text>(text);
        return {at, false};
    }
    // Removes the setting with this key; how many were removed, 0 or 1.
    size_type erase(std::string_view key);

    friend bool operator==(const SettingTexts&, const SettingTexts&) = default;

private:
    friend class SettingsGatherer;

    // Where the key is (true) or, when it is absent, where it belongs (false). Keys mostly come
    // in order, so the end is tried first.
    std::pair<iterator, bool> Place(std::string_view key);
    // Makes room for one more setting at the index (for the usual few at once the first time)
    // and gives the free place.
    value_type& Open(std::size_t index);

    template <class Key, class Text>
    iterator Insert(iterator at, Key&& key, Text&& text) {
        const std::size_t index = std::size_t(at - items_.begin());
        if (index == items_.size() && items_.capacity() > index) {
            items_.emplace_back(std::forward<Key>(key), std::forward<Text>(text));
            return items_.end() - 1;
        }
        value_type& item = Open(index);
        item.first = std::forward<Key>(key);
        item.second = std::forward<Text>(text);
        return items_.begin() + std::ptrdiff_t(index);
    }

    std::vector<value_type> items_;
};

// Fills a list with settings read one by one (from a command line, a tool call's arguments or a
// script's table), in time that grows in step with their number however many there are. The
// first few dozen go into the list in order at once, as try_emplace puts them; beyond those the
// list takes each new key at its end, finding the keys it has through a KeyIndex, and is put in
// order once when the gathering ends (Finish, or the gatherer's end).
class SettingsGatherer {
public:
    explicit SettingsGatherer(SettingTexts& settings) : settings_(settings) {}
    ~SettingsGatherer() { Finish(); }
    SettingsGatherer(const SettingsGatherer&) = delete;
    SettingsGatherer& operator=(const SettingsGatherer&) = delete;

    // Adds the setting unless its key is there already (which keeps its text); whether it was added.
    bool Add(std::string_view key, std::string_view text);
    // Adds the setting, or replaces the text of the one with the same key.
    void Set(std::string_view key, std::string_view text);
    // Puts the list in order; the gatherer may go on adding after it.
    void Finish();

private:
    // The place of the setting with the key in a list too long to search, or npos when the key
    // is new; builds the index the first time.
    std::size_t FindIndexed(std::string_view key);

    SettingTexts& settings_;
    std::unique_ptr<KeyIndex> index_;
};

}  // namespace vesk::cmd
