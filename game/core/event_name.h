#pragma once
// The name of an event of the world.
//
// A busy board records an event or two every tick, each with its name: the name is kept inside
// the event, so that recording one builds nothing on the heap and dropping old ones frees
// nothing. The world's own names are a word long; a longer name (one a tool or a test makes up)
// is kept once for the whole program instead, and the event holds where. Either way the name
// reads as a std::string_view and compares with any text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qz {

class EventName {
public:
    // The longest name kept inside the event.
    static constexpr std::size_t kInPlace = 22;

    EventName() noexcept = default;
    // Implicit, so that any text can be given where a name is wanted.
    EventName(std::string_view text) {
        if (text.size() <= kInPlace) {
            CopyShort(text);
            size_ = std::uint8_t(text.size());
        } else {
            const std::string* kept = &Keep(text);
            std::memcpy(text_, &kept, sizeof kept);
            size_ = kKept;
        }
    }

    std::string_view View() const {
        if (size_ != kKept) return {text_, size_};
        const std::string* kept;
        std::memcpy(&kept, text_, sizeof kept);
        return *kept;
    }
    operator std::string_view() const { return View(); }

    friend bool operator==(const EventName& a, const EventName& b) { return a.View() == b.View(); }
    friend bool operator==(const EventName& a, std::string_view b) { return a.View() == b; }
    friend std::ostream& operator<<(std::ostream& out, const EventName& name);

private:
    // size_ of a name kept outside the event; text_ then holds the kept text's address.
    static constexpr std::uint8_t kKept = 0xff;
    static_assert(kInPlace < kKept && sizeof(const std::string*) <= kInPlace);

    // Copies a name of up to kInPlace letters with a few copies of a fixed size: a name's
    // length is mostly known where it is written, and then this is a store or two; when it
    // is not, two copies of a fixed size that overlap still cover it, with no call.
    void CopyShort(std::string_view text) noexcept {
        static_assert(kInPlace <= 24);
        const char* from = text.data();
        const std::size_t n = text.size();
        if (n >= 8) {
            std::memcpy(text_, from, 8);
            if (n > 16) std::memcpy(text_ + 8, from + 8, 8);
            std::memcpy(text_ + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(text_, from, 4);
            std::memcpy(text_ + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            text_[0] = from[0];
            text_[n / 2] = from[n / 2];
            text_[n - 1] = from[n - 1];
        }
    }
    // The one copy of a long name the program keeps until it ends (names are few, and an event
    // holding one may be copied to any thread).
    static const std::string& Keep(std::string_view text);

    char text_[kInPlace];  // the first size_ bytes are the name's (the rest are never read)
    std::uint8_t size_ = 0;
};

}  // namespace qz
