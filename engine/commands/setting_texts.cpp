#include "engine/commands/setting_texts.h"

#include <algorithm>
#include <stdexcept>

#include "engine/commands/text.h"

namespace vesk::cmd {

SettingTexts::SettingTexts(std::initializer_list<value_type> items) {
    items_.reserve(items.size());
    for (const value_type& item : items) try_emplace(item.first, item.second);
}

void SettingTexts::Sort() const {
    // The keys are distinct, so the order is the same however the sort goes about it.
    std::sort(items_.begin(), items_.end(), [](const value_type& a, const value_type& b) { return KeyBefore(a.first, b.first); });
    unordered_ = false;
    ++moves_;
}

SettingTexts::iterator SettingTexts::find(std::string_view key) {
    for (iterator it = items_.begin(); it != items_.end(); ++it) {
        if (SameText(it->first, key)) return it;
    }
    return items_.end();
}

SettingTexts::const_iterator SettingTexts::find(std::string_view key) const {
    for (const_iterator it = items_.begin(); it != items_.end(); ++it) {
        if (SameText(it->first, key)) return it;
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
    // Removing keeps the others in the order they had, in order or not.
    items_.erase(it);
    ++moves_;
    return 1;
}

bool SettingsGatherer::AddIndexed(std::string_view key, std::string_view text, bool replace) {
    std::vector<SettingTexts::value_type>& items = settings_.items_;
    const auto keyAt = [&items](std::uint32_t at) -> std::string_view { return items[at].first; };
    // The index is made the first time, and again when the settings moved since (the list was
    // read in order, or changed other than through this gatherer).
    if (!index_ || indexedMoves_ != settings_.moves_ || index_->Count() != items.size()) {
        index_ = std::make_unique<KeyIndex>();
        indexedMoves_ = settings_.moves_;
        for (std::uint32_t at = 0; at < items.size(); ++at) index_->FindOrAdd(items[at].first, at, keyAt);
    }
    // A new key is given the place it is about to take, at the end of the list.
    const std::uint32_t end = std::uint32_t(items.size());
    const std::uint32_t at = index_->FindOrAdd(key, end, keyAt);
    if (at == end) {
        settings_.Append(key, text);
        return true;
    }
    if (replace) items[at].second = text;
    return false;
}

}  // namespace vesk::cmd
