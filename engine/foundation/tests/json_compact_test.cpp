// What the compact value risks: texts and lists kept out of line, numbers read by a short cut,
// lists gathered on the reader's stacks, and copies and moves between values of every kind.
#include "engine/foundation/json.h"
#include "engine/foundation/tests/json_read.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::json {
namespace {

// One value of every kind, texts both short and long enough to need their own storage.
std::vector<Value> Samples() {
    Value array = Value::Array();
    array.Append("element");
    array.Append(Value::Object()).Set("inner", std::string(40, 'i'));
    Value object = Value::Object();
    object.Set("short", "s");
    object.Set(std::string(30, 'k'), std::string(50, 'v'));
    object.Set("list", Value::Array()).Append(3.5);
    return {Value(), Value(true), Value(false), Value(-2.25), Value(""), Value("short"),
            Value(std::string(100, 'L')), Value::Array(), Value::Object(), array, object};
}

TEST(JsonCompactTest, ZeroFilledStorageIsNull) {
    alignas(Value) unsigned char storage[sizeof(Value)];
    std::memset(storage, 0, sizeof storage);
    const Value& zero = *reinterpret_cast<const Value*>(storage);
    EXPECT_TRUE(zero.IsNull());
    EXPECT_EQ(zero.Size(), 0u);
    EXPECT_EQ(&zero.Find("a"), &Null());
    EXPECT_EQ(&zero.AsString(), &EmptyText());
    EXPECT_TRUE(zero.Elements().empty());
    EXPECT_EQ(zero, Value());
}

TEST(JsonCompactTest, TextsOfEveryLengthSurviveCopyMoveAndReading) {
    for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 22, 23, 24, 31, 32, 33, 100, 5000}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += char('a' + i % 26);
        const Value original(text);
        Value copy = original;
        EXPECT_EQ(copy.AsString(), text) << length;
        Value moved = std::move(copy);
        EXPECT_EQ(moved.AsString(), text) << length;
        EXPECT_TRUE(copy.IsString());
        EXPECT_EQ(copy.AsString(), "");
        EXPECT_EQ(Read(ToText(original)).AsString(), text) << length;
        Value key = Value::Object();
        key.Set(text, 1);
        EXPECT_EQ(Read(ToText(key)).Find(text).AsNumber(), 1.0) << length;
    }
}

// The reader looks for the end of a text sixteen or eight bytes at a time: a quote or backslash
// at every place of two blocks of sixteen and the bytes left after them, and bytes that differ
// from them only in the top bit, must be found where they are.
TEST(JsonCompactTest, EscapesAndQuotesAreFoundAtEveryPlaceInAText) {
    for (std::size_t at = 0; at < 40; ++at) {
        for (const char* escape : {"\\\"", "\\\\", "\\n", "\\u00e9", "\\ud83d\\ude00"}) {
            const std::string before(at, '\xA2');  // 0xA2 is a quote with the top bit set
            const std::string after(at % 9, '\xDC');  // 0xDC is a backslash with the top bit set
            const Value v = Read("\"" + before + escape + after + "\"");
            std::string expected = before;
            const std::string decoded = Read(std::string("\"") + escape + "\"").AsString();
            expected += decoded + after;
            EXPECT_EQ(v.AsString(), expected) << at << " " << escape;
        }
        const std::string plain(at, '\xA2');
        EXPECT_EQ(Read("[\"" + plain + "\",\"" + plain + "\"]")[1].AsString(), plain) << at;
    }
}

// Short whole numbers are read without the general conversion; every reading must still be
// the double the standard conversion gives, bit for bit.
TEST(JsonCompactTest, NumbersReadExactlyAsTheStandardConversionGives) {
    const char* numbers[] = {"0", "-0", "7", "007", "-12", "999999999999999", "-999999999999999",
                             "1000000000000000", "9007199254740993", "18446744073709551616",
                             "123456789012345678901234567890", "0.1", "-2.5e-3", "1E2", "1e+2", "5.",
                             "4294967295", "-2147483648", "1.7976931348623157e308", "5e-324"};
    for (const char* text : numbers) {
        const Value v = Read(text);
        const double expected = std::strtod(text, nullptr);
        ASSERT_TRUE(v.IsNumber()) << text;
        const double got = v.AsNumber();
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " read as " << got;
        EXPECT_EQ(Read(std::string("[") + text + "]")[0].AsNumber(), expected) << text;
    }
    Value v;
    for (const char* bad : {"-", "1-2", "12e", "3+", "--1", "0x10"}) EXPECT_FALSE(Parse(bad, v).ok) << bad;
}

// The reader passes runs of spaces a word at a time: runs of every length, broken by other
// whitespace or not, between every two tokens and at the end of the text, must end exactly
// where the next token starts.
TEST(JsonCompactTest, WhitespaceOfEveryLengthEndsWhereTheNextTokenStarts) {
    const struct {
        const char* name;
        std::string (*run)(int length);
    } kinds[] = {
        {"spaces", [](int n) { return std::string(std::size_t(n), ' '); }},
        {"line feed first", [](int n) { return n == 0 ? std::string() : "\n" + std::string(std::size_t(n - 1), ' '); }},
        {"tab within", [](int n) { std::string s(std::size_t(n), ' '); if (n > 0) s[std::size_t(n / 2)] = '\t'; return s; }},
        {"carriage return and line feed last", [](int n) { return std::string(std::size_t(n), ' ') + "\r\n"; }},
    };
    for (const auto& kind : kinds) {
        for (int length = 0; length <= 20; ++length) {
            const std::string w = kind.run(length);
            const std::string text = w + "{" + w + "\"a\"" + w + ":" + w + "[" + w + "1" + w + "," + w + "-25" + w + "," + w +
                                     "\"b\"" + w + "]" + w + "," + w + "\"c\"" + w + ":" + w + "7" + w + "}" + w;
            EXPECT_EQ(ToText(Read(text)), R"({"a":[1,-25,"b"],"c":7})") << kind.name << " " << length;
            // A fault after the run is placed on the byte after it.
            const std::string before = "[" + w;
            const std::size_t lastLineFeed = before.rfind('\n');
            const std::size_t lineStart = lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1;
            const std::size_t line = 1 + std::size_t(std::count(before.begin(), before.end(), '\n'));
            const std::string expected = std::to_string(line) + ":" + std::to_string(before.size() - lineStart + 1) + ": unexpected character";
            Value v;
            EXPECT_EQ(Parse(before + "@]", v).error, expected) << kind.name << " " << length;
        }
    }
}

TEST(JsonCompactTest, CopyAndMoveBetweenValuesOfEveryKind) {
    const std::vector<Value> samples = Samples();
    for (const Value& from : samples) {
        for (const Value& to : samples) {
            Value copied = to;
            copied = from;
            EXPECT_EQ(copied, from) << ToText(from) << " over " << ToText(to);
            Value source = from;
            Value moved = to;
            moved = std::move(source);
            EXPECT_EQ(moved, from) << ToText(from) << " over " << ToText(to);
            EXPECT_EQ(source.GetKind(), from.GetKind());
            EXPECT_EQ(source.Size(), 0u);
            EXPECT_EQ(source.AsString(), "");
        }
    }
}

TEST(JsonCompactTest, ChangingTheListOfAnotherKindChangesNothing) {
    Value object = Value::Object();
    object.Set("a", 1);
    object.Elements().push_back(Value(2));
    EXPECT_TRUE(object.IsObject());
    EXPECT_EQ(object.Size(), 1u);
    EXPECT_TRUE(object.Elements().empty());

    Value text("text");
    text.Members().push_back({"k", Value(1)});
    EXPECT_EQ(text.AsString(), "text");
    EXPECT_EQ(&text.Find("k"), &Null());
    EXPECT_TRUE(std::as_const(text).Members().empty());
}

TEST(JsonCompactTest, ObjectsKeepTheirOrderAndFindEveryKey) {
    std::string text = "{";
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) {
        keys.push_back(std::string(std::size_t(i % 3 == 0 ? 20 : 1), char('a' + i % 7)) + std::to_string((i * 17) % 40));
        text += (i ? "," : "") + ("\"" + keys.back() + "\":" + std::to_string(i));
    }
    text += ",\"" + keys[3] + "\":\"again\"}";
    const Value v = Read(text);
    ASSERT_EQ(v.Size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(v.Members()[i].key, keys[i]);
        if (i != 3) {
            EXPECT_EQ(v.Find(keys[i]).AsNumber(), double(i)) << keys[i];
        }
    }
    EXPECT_EQ(v.Find(keys[3]).AsString(), "again");
}

TEST(JsonCompactTest, DeepValuesCopyMoveAndWriteWhole) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += i % 2 ? "{\"" + std::string(20, 'k') + "\":" : "[\"" + std::string(30, 't') + "\",";
    text += "null";
    for (int i = 199; i >= 0; --i) text += i % 2 ? "}" : "]";
    const Value deep = Read(text);
    Value copy = deep;
    EXPECT_EQ(copy, deep);
    const Value moved = std::move(copy);
    EXPECT_EQ(ToText(moved), text);
    EXPECT_EQ(Read(ToText(deep, 2)), deep);
}

// Keys are kept as the text's bytes until their object is finished, and decoded apart when they
// hold escapes: an escaped key and a plain one with the same text are one key, at every level.
TEST(JsonCompactTest, EscapedAndPlainKeysAreTheSameKeyAtEveryLevel) {
    struct Case {
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        {R"({"a":1,"\u0061":2})", R"({"a":2})"},
        {R"({"\u0061":1,"b":0,"a":2})", R"({"a":2,"b":0})"},
        {R"({"\u0041":{"\u0042":1,"c":2,"B":3},"\u0043":{"\"":[{"\\":4}]},"C":5})",
         R"({"A":{"B":3,"c":2},"C":5})"},
        {R"({"x\ny":{"":1},"x\u000ay":2,"":3})", R"({"x\ny":2,"":3})"},
        {R"([{"\u00e9":1},{"\u00e9":2,"\u00E9":3},{"k":{"\u00e9":4}}])",
         "[{\"\xC3\xA9\":1},{\"\xC3\xA9\":3},{\"k\":{\"\xC3\xA9\":4}}]"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(Read(c.text)), c.read) << c.text;
}

// A failed read keeps the lists read so far at every level, each with what it held.
TEST(JsonCompactTest, AFailedReadKeepsThePartsOfEveryOpenList) {
    struct Case {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {R"([1,[2,{"a":[3,x)", R"([1,[2,{"a":[3,null]}]])"},
        {R"({"a":1,"b":)", R"({"a":1,"b":null})"},
        {R"({"a":1,"b")", R"({"a":1})"},
        {R"({"a":[1,2],"b":{"c":"long text that needs its own storage","d":tru)",
         R"({"a":[1,2],"b":{"c":"long text that needs its own storage","d":null}})"},
        {R"([[1],[2,3],[4,)", R"([[1],[2,3],[4,null]])"},
        {R"({"\u0061":{"\u0062":[1,{"\u0063":)", R"({"a":{"b":[1,{"c":null}]}})"},
        {R"({"\u0061":1,"\u0062)", R"({"a":1})"},
    };
    for (const Case& c : cases) {
        Value v("replaced");
        EXPECT_FALSE(Parse(c.text, v).ok) << c.text;
        EXPECT_EQ(ToText(v), c.kept) << c.text;
    }
}

}  // namespace
}  // namespace vesk::json
