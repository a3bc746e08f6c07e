#include "engine/commands/setting_texts.h"

#include <algorithm>
#include <stdexcept>

namespace vesk::cmd {
namespace {

// Most command lines and commands have at most this many settings; the first addition makes
// room for them all.
constexpr std::size_t kUsualSettings = 4;

// Up to this many settings a list is searched from the front as it is filled; a longer one is
// indexed by key, as the JSON reader indexes a large object's members.
constexpr std::size_t kIndexAfter = 32;

}  // namespace

SettingTexts::SettingTexts(std::initializer_list<value_type> items) {
    items_.reserve(items.size());
    for (const value_type& item : items) try_emplace(item.first, item.second);
}

std::pair<SettingTexts::iterator, bool> SettingTexts::Place(std::string_view key) {
    if (items_.empty() || KeyBefore(items_.back().first, key)) return {items_.end(), false};
    iterator it = items_.begin();
    while (KeyBefore(it->first, key)) ++it;  // stops at the last one at the latest
    return {it, it->first == key};
}

SettingTexts::value_type& SettingTexts::Open(std::size_t index) {
    if (items_.capacity() == 0) items_.reserve(kUsualSettings);
    items_.emplace_back();
    // Moves the ones from the place on up by one, leaving the place to be written over.
    std::move_backward(items_.begin() + std::ptrdiff_t(index), items_.end() - 1, items_.end());
    return items_[index];
}

SettingTexts::iterator SettingTexts::find(std::string_view key) {
    for (iterator it = items_.begin(); it != items_.end(); ++it) {
        if (it->first == key) return it;
    }
    return items_.end();
}

SettingTexts::const_iterator SettingTexts::find(std::string_view key) const {
    for (const_iterator it = items_.begin(); it != items_.end(); ++it) {
        if (it->first == key) return it;
    }
    return items_.end();
}

std::string& SettingTexts::operator[](std::string_view key) {
    return try_emplace(key, std::string()).first->second;
}

const std::string& SettingTexts::at(std::string_view key) const {
    const_iterator it = find(key);
    if (it == items_.end()) throw std::out_of_range("no setting " + std::string(key));
    return it->second;
}

SettingTexts::size_type SettingTexts::erase(std::string_view key) {
    iterator it = find(key);
    if (it == items_.end()) return 0;
    items_.erase(it);
    return 1;
}

std::size_t SettingsGatherer::FindIndexed(std::string_view key) {
    std::vector<SettingTexts::value_type>& items = settings_.items_;
    const auto keyAt = [&items](std::uint32_t at) -> std::string_view { return items[at].first; };
    if (!index_) {
        index_ = std::make_unique<KeyIndex>();
        for (std::uint32_t at = 0; at < items.size(); ++at) index_->FindOrAdd(items[at].first, at, keyAt);
    }
    // A new key is given the place it is about to take, at the end of the list.
    const std::uint32_t end = std::uint32_t(items.size());
    const std::uint32_t at = index_->FindOrAdd(key, end, keyAt);
    return at == end ? std::string::npos : at;
}

bool SettingsGatherer::Add(std::string_view key, std::string_view text) {
    if (!index_ && settings_.size() < kIndexAfter) return settings_.try_emplace(key, text).second;
    if (FindIndexed(key) != std::string::npos) return false;
    settings_.items_.emplace_back(key, text);
    return true;
}

void SettingsGatherer::Set(std::string_view key, std::string_view text) {
    if (!index_ && settings_.size() < kIndexAfter) {
        settings_.insert_or_assign(key, text);
        return;
    }
    const std::size_t at = FindIndexed(key);
    if (at == std::string::npos)
        settings_.items_.emplace_back(key, text);
    else
        settings_.items_[at].second = text;
}

void SettingsGatherer::Finish() {
    if (!index_) return;
    // The keys are distinct, so the order is the same however the sort goes about it.
    std::sort(settings_.items_.begin(), settings_.items_.end(),
              [](const SettingTexts::value_type& a, const SettingTexts::value_type& b) { return KeyBefore(a.first, b.first); });
    index_.reset();
}

}  // namespace vesk::cmd
