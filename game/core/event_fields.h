#pragma once
// The values an event of the world carries.
//
// A busy board records an event or two every tick, and almost every one carries a handful of
// numbers: the first few values are kept inside the event itself, so that recording one asks
// nothing of the heap. A longer list lives on the heap whole. Either way the values read as
// one contiguous sequence (a std::span<const Value> takes them as they are).
//
// Events holding only numbers, flags and nulls (nearly all of them) own nothing: copying one
// copies its bytes, and dropping one does nothing, which keeps the world's snapshots and the
// dropping of old events cheap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/foundation/json.h"

namespace qz {

class EventFields {
    using Value = vesk::json::Value;
    using List = std::vector<Value>;

public:
    // The most values kept in place: the longest list the world's own events carry.
    static constexpr std::size_t kInPlace = 5;

    EventFields() noexcept = default;
    // The values made one by one from the arguments.
    template <class... Values>
    explicit EventFields(std::in_place_t, Values&&... values) {
        if constexpr (sizeof...(Values) <= kInPlace) {
            Value* at = Slots();
            (new (at++) Value(std::forward<Values>(values)), ...);
            count_ = sizeof...(Values);
            // Numbers and flags own nothing: only other values need looking at.
            if constexpr (!(std::is_arithmetic_v<std::remove_cvref_t<Values>> && ...)) owns_ = AnyOwned();
        } else {
            List list;
            list.reserve(sizeof...(Values));
            (list.emplace_back(std::forward<Values>(values)), ...);
            new (slots_) List(std::move(list));
            count_ = sizeof...(Values);
            owns_ = true;
        }
    }
    // A list's values (implicit, so that a list can be given wherever the values are).
    EventFields(std::vector<vesk::json::Value> values) {
        if (values.size() <= kInPlace) {
            for (Value& value : values) new (Slots() + count_++) Value(std::move(value));
            owns_ = AnyOwned();
        } else {
            count_ = std::uint32_t(values.size());
            owns_ = true;
            new (slots_) List(std::move(values));
        }
    }
    EventFields(const EventFields& other) {
        if (!other.owns_) {
            CopyBytes(other);
        } else if (other.OnHeap()) {
            new (slots_) List(*other.Heap());
        } else {
            for (std::size_t i = 0; i < other.count_; ++i) new (Slots() + i) Value(other.Slots()[i]);
        }
        count_ = other.count_;
        owns_ = other.owns_;
    }
    EventFields(EventFields&& other) noexcept { Take(other); }
    EventFields& operator=(const EventFields& other) {
        if (this != &other) {
            EventFields copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    EventFields& operator=(EventFields&& other) noexcept {
        if (this != &other) {
            Clear();
            Take(other);
        }
        return *this;
    }
    ~EventFields() {
        if (owns_) Clear();
    }

    // Whether destroying the values would do nothing (none owns text or a list).
    bool OwnsNothing() const { return !owns_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Value* data() const { return OnHeap() ? Heap()->data() : Slots(); }
    const Value* begin() const { return data(); }
    const Value* end() const { return data() + count_; }
    const Value& operator[](std::size_t index) const { return data()[index]; }

    friend bool operator==(const EventFields& a, const EventFields& b) {
        if (a.count_ != b.count_) return false;
        for (std::size_t i = 0; i < a.count_; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

private:
    bool OnHeap() const { return count_ > kInPlace; }
    Value* Slots() { return std::launder(reinterpret_cast<Value*>(slots_)); }
    const Value* Slots() const { return std::launder(reinterpret_cast<const Value*>(slots_)); }
    List* Heap() { return std::launder(reinterpret_cast<List*>(slots_)); }
    const List* Heap() const { return std::launder(reinterpret_cast<const List*>(slots_)); }
    // Whether a value kept in place owns text or a list.
    bool AnyOwned() const {
        for (std::size_t i = 0; i < count_; ++i)
            if (Slots()[i].GetKind() >= vesk::json::Kind::String) return true;
        return false;
    }
    // A value that owns nothing is copied whole by copying its bytes.
    void CopyBytes(const EventFields& other) noexcept { std::memcpy(slots_, other.slots_, sizeof slots_); }
    // Leaves no values (the storage in place is free again).
    void Clear() noexcept {
        if (OnHeap()) {
            Heap()->~List();
        } else if (owns_) {
            for (std::size_t i = 0; i < count_; ++i) Slots()[i].~Value();
        }
        count_ = 0;
        owns_ = false;
    }
    // Takes other's values while this holds none; other is left with none.
    void Take(EventFields& other) noexcept {
        if (other.OnHeap()) {
            new (slots_) List(std::move(*other.Heap()));
            other.Heap()->~List();
        } else {
            // A value's bytes can be moved as they are (vesk::json::RelocateItem).
            CopyBytes(other);
        }
        count_ = other.count_;
        owns_ = other.owns_;
        other.count_ = 0;
        other.owns_ = false;
    }

    // The values in place, or the list of them all when there are more than kInPlace.
    alignas(Value) alignas(List) unsigned char slots_[kInPlace * sizeof(Value)];
    std::uint32_t count_ = 0;
    bool owns_ = false;  // some value owns text or a list, or they live on the heap
    static_assert(sizeof(List) <= sizeof(slots_));
};

}  // namespace qz
