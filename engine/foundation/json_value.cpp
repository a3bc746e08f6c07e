#include "engine/foundation/json.h"

namespace vesk::json {

const Value& Null() {
    static const Value null;
    return null;
}

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

Value Value::Object() {
    Value v;
    v.kind_ = Kind::Object;
    return v;
}

Value Value::Array() {
    Value v;
    v.kind_ = Kind::Array;
    return v;
}

Value::Value(const Value& other) = default;

Value::Value(Value&& other) noexcept
    : kind_(other.kind_),
      flag_(other.flag_),
      number_(other.number_),
      text_(std::move(other.text_)),
      elements_(std::move(other.elements_)),
      members_(std::move(other.members_)) {
    other.text_.clear();
    other.elements_.clear();
    other.members_.clear();
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    kind_ = other.kind_;
    flag_ = other.flag_;
    number_ = other.number_;
    // Take the parts over through temporaries: other may be a part of this value.
    std::string text = std::move(other.text_);
    std::vector<Value> elements = std::move(other.elements_);
    std::vector<Member> members = std::move(other.members_);
    other.text_.clear();
    other.elements_.clear();
    other.members_.clear();
    text_ = std::move(text);
    elements_ = std::move(elements);
    members_ = std::move(members);
    return *this;
}

Value::~Value() = default;

const std::string& Value::AsString() const { return kind_ == Kind::String ? text_ : EmptyText(); }

const Value& Value::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return Null();
    for (const Member& m : members_) {
        if (m.key == key) return m.value;
    }
    return Null();
}

const Value& Value::At(std::size_t index) const {
    if (kind_ != Kind::Array || index >= elements_.size()) return Null();
    return elements_[index];
}

std::size_t Value::Size() const {
    if (kind_ == Kind::Array) return elements_.size();
    if (kind_ == Kind::Object) return members_.size();
    return 0;
}

void Value::BecomeEmpty(Kind kind) {
    kind_ = kind;
    flag_ = 0;
    number_ = 0.0;
    text_.clear();
    elements_.clear();
    members_.clear();
}

Value& Value::Set(std::string key, Value value) {
    if (kind_ != Kind::Object) BecomeEmpty(Kind::Object);
    for (Member& m : members_) {
        if (m.key == key) {
            m.value = std::move(value);
            return m.value;
        }
    }
    members_.push_back(Member{std::move(key), std::move(value)});
    return members_.back().value;
}

Value& Value::Append(Value value) {
    if (kind_ != Kind::Array) BecomeEmpty(Kind::Array);
    elements_.push_back(std::move(value));
    return elements_.back();
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return a.flag_ == b.flag_;
        case Kind::Number: return a.number_ == b.number_;
        case Kind::String: return a.text_ == b.text_;
        case Kind::Array: return a.elements_ == b.elements_;
        case Kind::Object: return a.members_ == b.members_;
    }
    return false;
}

}  // namespace vesk::json
