/*
 * Checks how a JSON value is built, copied, moved, changed and queried. Several tests start from
 * one small object whose members are then reached by position, so the order they are set in
 * matters. Calls that add or set hand back the stored value, so they can be chained and a later
 * write reaches the parent. Queries that find nothing give one shared null or empty text,
 * recognised here by its address.
 */
#include "engine/foundation/json.h"

#include <gtest/gtest.h>

namespace vesk::json {
namespace {

Value Sample() {
    Value v = Value::Object();
    v.Set("name", "orb");
    // Set returns the stored member and not the object, so the 1 goes into the list.
    v.Set("list", Value::Array()).Append(1);
    v.Set("nested", Value::Object()).Set("deep", true);
    return v;
}

TEST(JsonValueTest, ConstructionGivesTheKindAndValue) {
    EXPECT_TRUE(Value().IsNull());
    EXPECT_EQ(Value(2.5).AsNumber(), 2.5);
    EXPECT_EQ(Value(std::int32_t(-7)).AsNumber(), -7.0);
    EXPECT_EQ(Value(std::string("moved")).AsString(), "moved");
    // A literal converts to bool more readily than to std::string, so this catches text stored as
    // true.
    EXPECT_EQ(Value("c text").AsString(), "c text");
    EXPECT_TRUE(Value(true).AsBool());
    EXPECT_TRUE(Value(false).IsBool());
    EXPECT_TRUE(Value::Object().IsObject());
    EXPECT_EQ(Value::Object().Size(), 0u);
    EXPECT_TRUE(Value::Array().IsArray());
}

TEST(JsonValueTest, CopiesOfTheSharedNullAreIndependent) {
    Value copy = Null();
    EXPECT_TRUE(copy.IsNull());
    // Set turns the null copy into an object; Null() would show it if the two shared state.
    copy.Set("a", 1);
    EXPECT_TRUE(Null().IsNull());
    EXPECT_EQ(Null().Size(), 0u);
}

TEST(JsonValueTest, CopyIsDeep) {
    const Value original = Sample();
    Value copy = original;
    EXPECT_EQ(copy, original);
    // Members 2 and 1 are nested and list. Both changes are made one level down, where a copy
    // sharing its children would alter the original.
    copy.Members()[2].value.Set("deep", false);
    copy.Members()[1].value.Append(2);
    EXPECT_TRUE(original["nested"]["deep"].AsBool());
    EXPECT_EQ(original["list"].Size(), 1u);
    Value assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
}

TEST(JsonValueTest, MoveEmptiesTheSourceButKeepsItsKind) {
    Value object = Sample();
    Value taken = std::move(object);
    EXPECT_EQ(taken, Sample());
    EXPECT_TRUE(object.IsObject());
    EXPECT_EQ(object.Size(), 0u);
    EXPECT_TRUE(object.Members().empty());

    Value text("some text that is too long for any small-string buffer");
    Value target(1);
    target = std::move(text);
    EXPECT_EQ(target.AsString(), "some text that is too long for any small-string buffer");
    EXPECT_TRUE(text.IsString());
    EXPECT_EQ(text.AsString(), "");

    Value array = Value::Array();
    array.Append(1);
    Value moved(std::move(array));
    EXPECT_TRUE(array.IsArray());
    EXPECT_TRUE(array.Elements().empty());
    EXPECT_EQ(moved.Size(), 1u);
}

TEST(JsonValueTest, SelfAssignmentChangesNothing) {
    Value v = Sample();
    Value& same = v;
    v = same;
    EXPECT_EQ(v, Sample());
    // A move empties its source, so without care for this case v would end up empty.
    v = std::move(same);
    EXPECT_EQ(v, Sample());
}

// Assigning a value a part of itself must not read the part after freeing it.
TEST(JsonValueTest, AssigningAValueOneOfItsOwnPartsWorks) {
    Value v = Sample();
    v = v["nested"];
    EXPECT_EQ(v.Size(), 1u);
    EXPECT_TRUE(v["deep"].AsBool());

    Value list = Value::Array();
    list.Append(Value::Array()).Append("inner");
    // The inner array takes the place of the array that owns it, so one level goes and "inner" is
    // now at index 0.
    list = std::move(list.Elements()[0]);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list[0].AsString(), "inner");
}

TEST(JsonValueTest, SetAndAppendReplaceAValueOfAnotherKind) {
    Value array = Value::Array();
    array.Append(1);
    array.Append(2);
    // Both elements are dropped, not turned into members, which leaves a size of 1.
    array.Set("a", true);
    EXPECT_TRUE(array.IsObject());
    EXPECT_EQ(array.Size(), 1u);
    EXPECT_TRUE(array.Elements().empty());

    Value object = Sample();
    object.Append("x");
    EXPECT_TRUE(object.IsArray());
    EXPECT_EQ(object.Size(), 1u);
    EXPECT_TRUE(object.Members().empty());

    Value text("old");
    text.Append(3);
    EXPECT_EQ(text.AsString(), "");
    EXPECT_EQ(text[0].AsNumber(), 3.0);

    Value number(4.0);
    number.Set("k", 1);
    EXPECT_EQ(number.AsNumber(), 0.0);
}

TEST(JsonValueTest, SetWithAKeyPresentReplacesTheValueInPlace) {
    Value v = Sample();
    Value& stored = v.Set("list", "replaced");
    EXPECT_EQ(v.Size(), 3u);
    EXPECT_EQ(v.Members()[1].key, "list");
    EXPECT_EQ(v.Members()[1].value.AsString(), "replaced");
    // The reference is to the member's own slot, so this write shows through v.
    stored = Value(9);
    EXPECT_EQ(v["list"].AsNumber(), 9.0);
    v.Set("new", 1);
    EXPECT_EQ(v.Members().back().key, "new");
}

TEST(JsonValueTest, QueriesThatFindNothingGiveTheSharedNull) {
    const Value object = Sample();
    Value text("name");
    Value number(5);
    Value array = Value::Array();
    array.Append("name");
    // The misses are a key of other case, a prefix, an empty and a null key, lookups on kinds
    // without members, and indexes past the end or below zero.
    const Value* misses[] = {
        &object.Find("Name"),  &object.Find("nam"),      &object.Find(""),   &object.Find(nullptr),
        &array.Find("name"),   &text.Find("name"),       &number.Find("name"), &Null().Find("name"),
        &array[1],             &array[-1],               &object[0],         &text[0],
        &array.At(SIZE_MAX),
    };
    for (const Value* miss : misses) EXPECT_EQ(miss, &Null());
    // The view ends after four bytes, before the NUL, so it equals the stored key.
    EXPECT_EQ(object.Find(std::string_view("name\0", 4)).AsString(), "orb");
    EXPECT_EQ(object["name"].AsString(), "orb");
    EXPECT_EQ(array[0].AsString(), "name");
}

TEST(JsonValueTest, KeysCompareByteForByteIncludingNul) {
    Value v = Value::Object();
    v.Set(std::string("a\0b", 3), 1);
    // A comparison that stopped at the NUL would take both keys for "a" and leave one member.
    v.Set("a", 2);
    EXPECT_EQ(v.Size(), 2u);
    EXPECT_EQ(v.Find(std::string_view("a\0b", 3)).AsNumber(), 1.0);
    EXPECT_EQ(v.Find("a").AsNumber(), 2.0);
}

TEST(JsonValueTest, AsStringOfAnotherKindIsTheSharedEmptyText) {
    EXPECT_EQ(&Value(5).AsString(), &EmptyText());
    EXPECT_EQ(&Value(true).AsString(), &EmptyText());
    EXPECT_EQ(&Value::Array().AsString(), &EmptyText());
    EXPECT_EQ(Value(5).AsString(), "");
}

TEST(JsonValueTest, StringsMayHoldNulBytes) {
    const Value v(std::string("a\0b\0", 4));
    EXPECT_EQ(v.AsString().size(), 4u);
    EXPECT_EQ(v.AsString()[2], 'b');
}

}  // namespace
}  // namespace vesk::json
