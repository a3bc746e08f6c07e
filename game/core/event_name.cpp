#include "game/core/event_name.h"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace qz {

const std::string& EventName::Keep(std::string_view text) {
    // Never destroyed: an event may outlive every other static object.
    static std::mutex& guard = *new std::mutex;
    static std::unordered_set<std::string>& kept = *new std::unordered_set<std::string>;
    const std::lock_guard<std::mutex> lock(guard);
    // The set's entries stay where they are as it grows.
    return *kept.emplace(text).first;
}

std::ostream& operator<<(std::ostream& out, const EventName& name) { return out << name.View(); }

}  // namespace qz
