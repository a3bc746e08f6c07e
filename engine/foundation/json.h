#pragma once
// The engine's one JSON value type, with its reader and writer.
//
// A Value is not a tagged union: it carries every part (kind, flag, number, text,
// elements, members) and only the part that belongs to its kind means anything.
// Objects are small ordered lists of members in insertion order; lookups scan them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::json {

enum class Kind : std::uint8_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

struct Member;

class Value {
public:
    Value() = default;
    // Defined below Member: a constructor's clean-up needs the member lists' element types whole.
    Value(double number);
    Value(std::int32_t number);
    Value(std::string text);
    Value(const char* text);
    Value(bool flag);
    // Any other integer or pointer type would convert silently to bool or double: refuse them.
    Value(std::int64_t) = delete;
    Value(std::uint32_t) = delete;
    Value(std::uint64_t) = delete;
    Value(std::nullptr_t) = delete;

    static Value Object();
    static Value Array();

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    // The bool's flag (false for any other kind) and the number (0 for any other kind).
    bool AsBool() const { return kind_ == Kind::Bool && flag_; }
    double AsNumber() const { return kind_ == Kind::Number ? number_ : 0.0; }
    // The text of a string; the shared empty text for any other kind.
    const std::string& AsString() const;

    // The member's value in an object, or the shared null. First member with the key wins.
    const Value& Find(std::string_view key) const;
    const Value& Find(const char* key) const { return Find(std::string_view(key ? key : "")); }
    const Value& operator[](std::string_view key) const { return Find(key); }
    const Value& operator[](const char* key) const { return Find(key); }

    // Elements by index; out of range, or not an array, reads as the shared null.
    const Value& At(std::size_t index) const;
    const Value& operator[](std::size_t index) const { return At(index); }
    const Value& operator[](int index) const { return index < 0 ? At(SIZE_MAX) : At(std::size_t(index)); }

    // Element count of an array, member count of an object, 0 otherwise.
    std::size_t Size() const;

    // Sets a member (turning this value into an object first when it is not one); a key
    // already present keeps its position and gets the new value. Returns the stored value.
    Value& Set(std::string key, Value value);
    // Appends an element (turning this value into an array first when it is not one).
    Value& Append(Value value);

    const std::vector<Value>& Elements() const { return elements_; }
    std::vector<Value>& Elements() { return elements_; }
    const std::vector<Member>& Members() const { return members_; }
    std::vector<Member>& Members() { return members_; }

    // Deep equality (numbers compare as doubles; member order matters).
    friend bool operator==(const Value& a, const Value& b);

private:
    void BecomeEmpty(Kind kind);

    Kind kind_ = Kind::Null;
    std::uint8_t flag_ = 0;
    double number_ = 0.0;
    std::string text_;
    std::vector<Value> elements_;
    std::vector<Member> members_;
};

struct Member {
    std::string key;
    Value value;
    friend bool operator==(const Member& a, const Member& b) { return a.key == b.key && a.value == b.value; }
};

inline Value::Value(double number) : kind_(Kind::Number), number_(number) {}
inline Value::Value(std::int32_t number) : kind_(Kind::Number), number_(number) {}
inline Value::Value(std::string text) : kind_(Kind::String), text_(std::move(text)) {}
inline Value::Value(const char* text) : kind_(Kind::String), text_(text ? text : "") {}
inline Value::Value(bool flag) : kind_(Kind::Bool), flag_(flag) {}

// The one shared null value; never modified.
const Value& Null();
// The shared empty text returned by AsString for a value that is not a string.
const std::string& EmptyText();

struct ParseResult {
    bool ok = false;
    std::string error;  // "<line>:<col>: <message>", empty when ok
};

// The reader refuses values nested more than this many levels below the top value.
inline constexpr int kMaxDepth = 256;

// Reads a whole document into out. On failure out holds what was read before the error.
ParseResult Parse(std::string_view text, Value& out);

// Appends the JSON text of the value: compact with an indent below 0, else indented by
// that many spaces a level; depth is the nesting level of the value (0 at the top).
void Write(std::string& out, const Value& value, int indent = -1, int depth = 0);
// Appends one quoted JSON string.
void WriteString(std::string& out, std::string_view bytes);
// The value as new text; indented text ends with one line feed, compact text has none.
std::string ToText(const Value& value, int indent = -1);

}  // namespace vesk::json
