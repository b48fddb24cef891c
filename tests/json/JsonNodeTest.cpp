/*
 * Builds JSON trees by hand or from text, changes them, and checks mainly the compact text
 * afterwards, which shows member order, number form and missing members at once. A container owns
 * the nodes put into it, and a node taken out belongs to the caller, so the tests hold such nodes
 * in a unique_ptr, delete them or add them elsewhere. Reports are checked too: errorsDuring counts
 * logged errors and debugLinesDuring counts debug lines. Within a test the order of calls matters,
 * since later steps work on the tree the earlier ones left.
 */
#include "json/JsonNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "json/JsonParser.h"
#include "LogCapture.h"
#include "JsonTestText.h"

namespace ql {
namespace {

using test::errorsDuring;

// Runs f and returns how many debug-log lines it wrote.
template <typename F>
int debugLinesDuring(F&& f) {
    // The counter is a running total, hence the difference. gtest allows one capture of standard
    // output at a time, so calls of this helper must not be nested.
    const int before = getDebugLogCount();
    ::testing::internal::CaptureStdout();
    f();
    ::testing::internal::GetCapturedStdout();
    return getDebugLogCount() - before;
}

std::unique_ptr<JsonNode> parse(const char* text) {
    return std::unique_ptr<JsonNode>(parseJson(String(text)));
}

std::unique_ptr<JsonObject> parseObject(const char* text) {
    return std::unique_ptr<JsonObject>(parseJsonObject(String(text)));
}

TEST(JsonNodeTest, KindsAndKindTests) {
    JsonArray array;
    JsonObject object;
    JsonNumber number(1);
    JsonString string("s");
    JsonBoolean boolean(true);
    JsonNull null;
    const JsonNode* nodes[] = {&array, &object, &number, &string, &boolean, &null};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(nodes[i]->getType(), i + 1);
    }
    EXPECT_EQ(array.asArray(), &array);
    EXPECT_EQ(object.asObject(), &object);
    EXPECT_EQ(number.asNumber(), &number);
    EXPECT_EQ(string.asString(), &string);
    EXPECT_EQ(boolean.asBoolean(), &boolean);
    EXPECT_TRUE(null.isNull());
    // A mismatch gives null; only with report set is it written to the debug log.
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_EQ(number.asObject(false), nullptr); }), 0);
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_EQ(number.asObject(true), nullptr); }), 1);
}

// Floats are cut toward zero, held at the limits of the target type when too large, and read as 0
// for NaN, since a plain C++ cast is undefined for those values. An integer too wide for getInt is
// not held at a limit but loses its upper half: 2^40 + 7 gives 7.
TEST(JsonNodeTest, NumberConversions) {
    EXPECT_EQ(JsonNumber(2.9f).getInt(), 2);
    EXPECT_EQ(JsonNumber(-2.9f).getInt(), -2);
    EXPECT_EQ(JsonNumber(2.9f).getInt64(), 2);
    EXPECT_EQ(JsonNumber(1e20f).getInt(), INT_MAX);
    EXPECT_EQ(JsonNumber(-1e20f).getInt(), INT_MIN);
    EXPECT_EQ(JsonNumber(-1e30f).getInt64(), INT64_MIN);
    EXPECT_EQ(JsonNumber(1e30f).getInt64(), INT64_MAX);
    EXPECT_EQ(JsonNumber(NAN).getInt(), 0);
    EXPECT_EQ(JsonNumber(NAN).getInt64(), 0);
    EXPECT_EQ(JsonNumber(1LL << 40).getInt(), 0); // low 32 bits
    EXPECT_EQ(JsonNumber((1LL << 40) + 7).getInt(), 7);
    EXPECT_EQ(JsonNumber(-5).getInt64(), -5); // sign-extended
    // 16777217 is 2^24 + 1 and needs 25 significant bits where a float has 24, so it becomes
    // 16777216.
    EXPECT_FLOAT_EQ(JsonNumber(16777217LL).getFloat(), 16777216.0f);

    JsonNumber number(1.5f);
    number.setInt(-3);
    EXPECT_FALSE(number.isFloat());
    EXPECT_EQ(number.getInt64(), -3);
    number.setFloat(0.25f);
    EXPECT_TRUE(number.isFloat());
    EXPECT_EQ(number.getFloat(), 0.25f);
}

// An integer and a float are equal only if their exact values are. Cutting the float to an integer
// would make 3 equal 3.9, and turning the integer into a float would make 16777217 equal 16777216
// and INT64_MAX equal 2^63, so neither shortcut will do.
TEST(JsonNodeTest, NumbersAreEqualWhenTheirValuesAre) {
    const struct {
        JsonNumber a;
        JsonNumber b;
        bool equal;
    } cases[] = {
        {JsonNumber(3), JsonNumber(3LL), true},
        {JsonNumber(3), JsonNumber(3.0f), true},
        {JsonNumber(3.0f), JsonNumber(3), true},
        {JsonNumber(3), JsonNumber(3.5f), false},
        {JsonNumber(3.5f), JsonNumber(3), false},
        {JsonNumber(3), JsonNumber(3.9f), false},
        {JsonNumber(NAN), JsonNumber(NAN), false},
        {JsonNumber(INFINITY), JsonNumber(INFINITY), true},
        {JsonNumber(INT64_MAX), JsonNumber(9.2233720e18f), false}, // the float is 2^63 exactly
        {JsonNumber(16777217LL), JsonNumber(16777216.0f), false},
        {JsonNumber(0.0f), JsonNumber(-0.0f), true},
        {JsonNumber(0), JsonNumber(-0.0f), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.equals(&c.b), c.equal) << compactJson(&c.a) << " vs " << compactJson(&c.b);
        EXPECT_EQ(c.b.equals(&c.a), c.equal) << compactJson(&c.b) << " vs " << compactJson(&c.a);
    }
    JsonString text("3");
    EXPECT_FALSE(JsonNumber(3).equals(&text));
    EXPECT_FALSE(JsonNumber(3).equals(nullptr));
}

// A string node can hold no value at all, which is not the same as an empty text: it prints as
// null instead of a pair of quotes, and the two are unequal in both directions. A clone keeps the
// difference.
TEST(JsonNodeTest, StringsWithoutValue) {
    JsonString none;
    JsonString alsoNone(static_cast<String*>(nullptr));
    JsonString empty("");
    EXPECT_EQ(none.getValue(), nullptr);
    EXPECT_TRUE(none.equals(&alsoNone));
    EXPECT_FALSE(none.equals(&empty));
    EXPECT_FALSE(empty.equals(&none));
    std::unique_ptr<JsonString> copy(none.clone());
    EXPECT_FALSE(copy->hasValue());
    EXPECT_EQ(compactJson(&none), "null");
    EXPECT_EQ(compactJson(&empty), "\"\"");

    JsonString owned(new String("abc")); // takes ownership
    EXPECT_EQ(std::string(owned.getValue()->c_str()), "abc");
    owned.setValue(String("xyz"));
    EXPECT_EQ(std::string(owned.text().c_str()), "xyz");
}

TEST(JsonNodeTest, DuplicateKeysAreReportedAndKept) {
    JsonObject object;
    object.add("a", new JsonNumber(1));
    EXPECT_EQ(errorsDuring([&] { object.add("a", new JsonNumber(2)); }), 1);
    EXPECT_EQ(object.size(), 2);
    EXPECT_EQ(object.getInt("a", 0), 1); // the first member wins
    delete object.remove("a");
    EXPECT_EQ(object.getInt("a", 0), 2);
}

// A node has at most one owner, since two containers holding it would both delete it.
TEST(JsonNodeTest, NodeWithAnOwnerIsRefused) {
    JsonObject object;
    JsonArray array;
    auto* child = new JsonNumber(1);
    object.add("a", child);
    EXPECT_EQ(errorsDuring([&] { object.add("b", child); }), 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(array.add(child)); }), 1);
    // The object has no owner here, so this is refused for another reason: a container inside
    // itself would be a cycle without end for printing, comparing and deleting.
    EXPECT_EQ(errorsDuring([&] { object.add("self", &object); }), 1);
    EXPECT_EQ(errorsDuring([&] { object.add("null", nullptr); }), 1);
    EXPECT_EQ(object.size(), 1);
    EXPECT_EQ(array.size(), 0);
    // Taken out, it may be added elsewhere.
    ASSERT_TRUE(object.detach(child));
    EXPECT_FALSE(child->hasOwner());
    EXPECT_TRUE(array.add(child));
    EXPECT_TRUE(child->hasOwner());
}

// With the report flag, the member getters write one debug line for a member of another kind; without it,
// none. A missing member is never reported.
TEST(JsonNodeTest, MemberGettersWithTheFlagReportMistypedMembersOnly) {
    auto object = parseObject(R"({"n":1,"s":"x","a":[],"o":{}})");
    ASSERT_NE(object, nullptr);
    using Get = bool (*)(const JsonObject&, const char*, bool);
    const struct {
        const char* name;
        Get get;
        const char* present;
    } getters[] = {
        {"getString", [](const JsonObject& o, const char* k, bool r) { return o.getString(k, r) != nullptr; }, "s"},
        {"getNumber", [](const JsonObject& o, const char* k, bool r) { return o.getNumber(k, r) != nullptr; }, "n"},
        {"getArray", [](const JsonObject& o, const char* k, bool r) { return o.getArray(k, r) != nullptr; }, "a"},
        {"getObject", [](const JsonObject& o, const char* k, bool r) { return o.getObject(k, r) != nullptr; }, "o"},
    };
    for (const auto& g : getters) {
        SCOPED_TRACE(g.name);
        const char* other = std::string(g.present) == "n" ? "s" : "n";
        EXPECT_EQ(debugLinesDuring([&] { EXPECT_TRUE(g.get(*object, g.present, true)); }), 0);
        EXPECT_EQ(debugLinesDuring([&] { EXPECT_FALSE(g.get(*object, "absent", true)); }), 0);
        EXPECT_EQ(debugLinesDuring([&] { EXPECT_FALSE(g.get(*object, other, true)); }), 1);
        EXPECT_EQ(debugLinesDuring([&] { EXPECT_FALSE(g.get(*object, "absent", false)); }), 0);
        EXPECT_EQ(debugLinesDuring([&] { EXPECT_FALSE(g.get(*object, other, false)); }), 0);
    }
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_EQ(object->getBool("absent", true), nullptr); }), 0);
}

TEST(JsonNodeTest, TypedGettersReportOnlyWhenAskedAndNeverForAbsentKeys) {
    auto object = parseObject(R"({"n":1,"s":"x","b":true,"a":[1,"two",3.5],"o":{}})");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->getNumber("n"), nullptr);
    EXPECT_NE(object->getString("s"), nullptr);
    EXPECT_NE(object->getBool("b"), nullptr);
    EXPECT_NE(object->getArray("a"), nullptr);
    EXPECT_NE(object->getObject("o"), nullptr);
    // getInt reports a mistyped member without being asked to. The default 7 comes back both
    // times, so the debug line is the only sign that tells a wrong kind from a missing key.
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_EQ(object->getInt("s", 7), 7); }), 1);
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_EQ(object->getInt("absent", 7), 7); }), 0);
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_EQ(object->getNumber("s", false), nullptr); }), 0);
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_FALSE(object->getBoolOr("n", false)); }), 1);
    // Unlike the getters above, this one treats a missing key as an error and still returns false.
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(object->getBoolOrReport("absent")); }), 1);
    EXPECT_EQ(std::string(object->getStringOr("s", String("d")).c_str()), "x");
    EXPECT_EQ(std::string(object->getStringOr("n", String("d")).c_str()), "d");
    EXPECT_TRUE(object->getStringRef("absent").isEmpty());
    EXPECT_EQ(object->getFloatOr("n", 0.0f), 1.0f);

    const JsonArray* array = object->getArray("a");
    EXPECT_EQ(array->getInt(0, -1), 1);
    EXPECT_EQ(debugLinesDuring([&] { EXPECT_EQ(array->getInt(1, -1), -1); }), 1);
    EXPECT_EQ(array->getInt64(2, -1), 3);
    EXPECT_EQ(std::string(array->getStringOr(1, String()).c_str()), "two");
    // Indices outside the array give null instead of reading past it.
    EXPECT_EQ(array->get(3), nullptr);
    EXPECT_EQ(array->get(-1), nullptr);
    EXPECT_EQ(array->getNumber(99), nullptr);
}

// Order shows what happened: a member keeps its place if the new value is of the same kind, with
// integer and float counting as one, and goes to the end otherwise. From s, f, n, b, o the steps
// up to the first check move s behind o, then o behind s, which leaves f, n, b, s, o.
TEST(JsonNodeTest, SettersReplaceInPlaceOrMoveToTheEnd) {
    auto object = parseObject(R"({"s":"x","f":1.5,"n":2,"b":false,"o":{}})");
    ASSERT_NE(object, nullptr);
    object->setString("s", String("y"));  // same kind: in place
    object->setInt("f", 3);               // a float member becomes an integer in place
    object->setInt("s", 4);               // another kind: removed and appended
    object->setBool("b", true);
    object->setString("o", String("text"));
    EXPECT_EQ(compactJson(object.get()), R"({"f":3,"n":2,"b":true,"s":4,"o":"text"})");
    object->setString("s", String("back"));
    object->setFloat("n", 0.5f);
    // INT64_MIN has no positive counterpart in 64 bits, so printing it by negating first would
    // overflow.
    object->setInt64("new", INT64_MIN);
    EXPECT_EQ(compactJson(object.get()), R"({"f":3,"n":0.5,"b":true,"o":"text","s":"back","new":-9223372036854775808})");

    // The key may be the replaced member's own.
    auto keys = parseObject(R"({"a long member name":"x","another long name":[1]})");
    // The string becomes a number, so that member moves to the end and keyAt(0) is now the array's
    // key. Setting a null list removes that member and adds none. The last call then replaces the
    // remaining 1 by null.
    keys->setInt(keys->keyAt(0), 1);
    keys->setIntArray(keys->keyAt(0), nullptr);
    keys->setNode(keys->keyAt(0), new JsonNull());
    EXPECT_EQ(compactJson(keys.get()), R"({"a long member name":null})");
}

TEST(JsonNodeTest, RemovalShiftsLaterMembers) {
    auto object = parseObject(R"({"a":1,"b":2,"c":3})");
    std::unique_ptr<JsonNode> b(object->remove("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->hasOwner());
    EXPECT_EQ(compactJson(object.get()), R"({"a":1,"c":3})");
    EXPECT_EQ(object->remove("absent"), nullptr);
    EXPECT_FALSE(object->remove(b.get()));
    EXPECT_TRUE(object->deleteMember("a"));
    EXPECT_EQ(compactJson(object.get()), R"({"c":3})");

    JsonArray array;
    array.addInt(1);
    array.addInt(2);
    array.addInt(3);
    std::unique_ptr<JsonNode> middle(array.removeAt(1));
    EXPECT_EQ(compactJson(&array), "[1,3]");
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(array.removeAt(5), nullptr); }), 1);
    EXPECT_TRUE(array.insertAt(1, middle.release()));
    // An index equal to the size, here 3, appends; 9 lies beyond the end and is refused below.
    EXPECT_TRUE(array.insertAt(3, new JsonNull()));
    EXPECT_EQ(compactJson(&array), "[1,2,3,null]");
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(array.insertAt(9, new JsonNull())); }), 1);
    EXPECT_TRUE(array.isNullAt(3));
}

TEST(JsonNodeTest, LargeObjectsKeepFirstMatchThroughTheirIndex) {
    JsonObject object;
    for (int i = 0; i < 10000; ++i) {
        object.addInt(String::format("key%d", i), i);
    }
    // The duplicate goes in as member 10001, behind the first key500. An index over the keys must
    // go on pointing to the earlier one, which the lookup that expects 500 checks.
    EXPECT_EQ(errorsDuring([&] { object.addInt("key500", -1); }), 1);
    // The default -2 differs from every stored value, the duplicate's -1 included, so a failed
    // lookup cannot pass for a hit.
    for (int i = 0; i < 10000; i += 997) {
        EXPECT_EQ(object.getInt(String::format("key%d", i), -2), i);
    }
    EXPECT_EQ(object.getInt("key500", -2), 500);
    EXPECT_EQ(object.find("absent"), nullptr);
    // Removing the first member of a duplicated key uncovers the second.
    EXPECT_TRUE(object.deleteMember("key500"));
    EXPECT_EQ(object.getInt("key500", -2), -1);
    // key9999 was added at index 9999 and moves down by one with the removal of the first key500.
    EXPECT_EQ(object.indexOf("key9999"), 9998);
    // Removals move the later members; lookups after them still find the right ones.
    for (int i = 9000; i < 9100; ++i) {
        EXPECT_TRUE(object.deleteMember(String::format("key%d", i)));
    }
    EXPECT_EQ(object.getInt("key9999", -2), 9999);
    EXPECT_EQ(object.getInt("key9050", -2), -2);
    object.addInt("late", 1);
    EXPECT_EQ(object.getInt("late", 0), 1);
}

// The members of b stand in another order, at the root and in the inner object; equals sees that
// as a difference, equivalent does not at either depth.
TEST(JsonNodeTest, EqualsIsOrderedEquivalentIsNot) {
    auto a = parse(R"({"x":1,"y":[1,{"p":true,"q":null}]})");
    auto b = parse(R"({"y":[1,{"q":null,"p":true}],"x":1})");
    auto c = parse(R"({"x":1,"y":[{"p":true,"q":null},1]})");
    EXPECT_FALSE(a->equals(b.get()));
    EXPECT_TRUE(a->equivalent(b.get()));
    EXPECT_FALSE(a->equivalent(c.get())); // array order still matters
    std::unique_ptr<JsonNode> copy(a->clone());
    EXPECT_TRUE(a->equals(copy.get()));
    EXPECT_EQ(compactJson(copy.get()), compactJson(a.get()));
    EXPECT_FALSE(a->equals(nullptr));
    // A node equals itself, also when it holds a NaN (which equals no other NaN).
    JsonObject withNan;
    withNan.setFloat("f", NAN);
    JsonObject otherNan;
    otherNan.setFloat("f", NAN);
    // Identity has to settle this comparison: going down to the value would compare NaN with
    // itself and give false, as it does for otherNan.
    EXPECT_TRUE(withNan.equals(&withNan));
    EXPECT_TRUE(withNan.find("f")->equals(withNan.find("f")));
    EXPECT_FALSE(withNan.equals(&otherNan));
    EXPECT_TRUE(parse("[]")->equals(parse("[]").get()));
    EXPECT_FALSE(parse("[]")->equals(parse("{}").get()));
}

TEST(JsonNodeTest, IntegerArraysAndPairs) {
    JsonObject object;
    Array<int> ints;
    // An empty list adds no member: the size is 0 and the text below has no "empty".
    EXPECT_EQ(object.addIntArray("empty", ints).size(), 0);
    ints.add(5);
    ints.add(-6);
    object.setIntArray("ints", &ints);
    object.setIntArray("ints", &ints); // replaces, no duplicate
    Array<int64_t> longs;
    longs.add(INT64_MAX);
    object.addInt64Array("longs", &longs);
    // A pair is stored as two members whose names are the key plus a suffix. Here only pX appears;
    // the long id below gives idHi and idLo.
    object.addIntPair("p", 3, 0); // the zero half is not written
    object.setLongId("id", LongId(1, -2));
    EXPECT_EQ(compactJson(&object), R"({"ints":[5,-6],"longs":[9223372036854775807],"pX":3,"idHi":1,"idLo":-2})");

    Array<int> readBack;
    readBack.add(9);
    object.getIntArray("ints", &readBack); // appended after what it holds
    EXPECT_EQ(readBack.count(), 3);
    EXPECT_EQ(readBack[2], -6);
    std::unique_ptr<Array<int64_t>> fresh(object.newInt64Array("longs"));
    EXPECT_EQ(fresh->count(), 1);
    EXPECT_EQ((*fresh)[0], INT64_MAX);
    // A missing key gives an empty list, not null, so the caller needs no null test for that case
    // but still has to free the result.
    std::unique_ptr<Array<int>> none(object.newIntArray("absent"));
    EXPECT_EQ(none->count(), 0);
    EXPECT_EQ(errorsDuring([&] { object.getIntArray("ints", nullptr); }), 1);

    JsonIntPair pair;
    // getIntPair also reads the halves written by setLongId: idHi as first and idLo as second.
    object.getIntPair("id", &pair);
    EXPECT_EQ(pair.first, 1);
    EXPECT_EQ(pair.second, -2);
    std::unique_ptr<JsonIntPair> p(object.newIntPair("p"));
    EXPECT_EQ(p->first, 3);
    EXPECT_EQ(p->second, 0);
    // hasIntPair needs both halves, so a pair stored with a zero half counts as absent although
    // newIntPair reads it back in full as 3 and 0.
    EXPECT_FALSE(object.hasIntPair("p"));
    object.addIntPair("q", 1, 2);
    EXPECT_TRUE(object.hasIntPair("q"));

    // A non-number element reads as 0 after a debug line.
    auto mixed = parseObject(R"({"a":[1,"x",3]})");
    Array<int> out;
    // The kind mismatch and the fallback to 0 are both written.
    EXPECT_EQ(debugLinesDuring([&] { mixed->getIntArray("a", &out); }), 2);
    ASSERT_EQ(out.count(), 3);
    EXPECT_EQ(out[1], 0);
}

TEST(JsonNodeTest, BitStringsRoundTrip) {
    // Six bits go into one character, whose code lies between 32 and 95 to give 64 values. The
    // counts sit around that step: 6 bits take (6 + 5) / 6 = 1 character, 7 take 2, 13 take 3 and
    // 64 take 11.
    for (int count : {1, 6, 7, 13, 64}) {
        ByteStream stream;
        std::vector<bool> bits;
        for (int i = 0; i < count; ++i) {
            // The pattern repeats every five bits (0, 1, 0, 0, 1), which does not line up with the
            // groups of six, so a group put in the wrong place would show.
            bits.push_back((i * 7 + 3) % 5 < 2);
            stream.writeBoolean(bits.back());
        }
        JsonObject object;
        object.setBits("flags", stream);
        const String& text = object.getStringRef("flags");
        EXPECT_EQ(text.length(), (count + 5) / 6);
        for (int i = 0; i < text.length(); ++i) {
            EXPECT_GE(text.c_str()[i], 32);
            EXPECT_LE(text.c_str()[i], 95);
        }
        std::unique_ptr<ByteStream> back(object.getBits("flags"));
        ASSERT_NE(back, nullptr);
        // Only the written bits are read back: the text holds whole groups, 12 bits for a count of
        // 7, so its length does not tell how many were meant.
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(back->readBoolean(), bits[i]) << count << " bit " << i;
        }
    }
    ByteStream empty;
    JsonObject object;
    object.setBits("flags", empty);
    EXPECT_EQ(object.size(), 0);
    EXPECT_EQ(object.getBits("flags"), nullptr);
}

TEST(JsonNodeTest, CopyMembersAndEqualsExcept) {
    auto target = parseObject(R"({"a":1,"b":2})");
    auto source = parseObject(R"({"b":[3],"c":4})");
    target->copyMembers(*source);
    EXPECT_EQ(compactJson(target.get()), R"({"a":1,"b":[3],"c":4})");
    target->copyMembers(*target); // no effect on itself

    auto x = parseObject(R"({"a":1,"t":5,"b":2})");
    auto y = parseObject(R"({"b":2,"a":1,"t":6})");
    auto z = parseObject(R"({"b":2,"a":1})");
    // x and y differ in t and in member order, and only the order is left once t is skipped. A t
    // missing on one side, as in z, is skipped too; leaving out a instead uncovers 5 against 6.
    EXPECT_TRUE(x->equalsExcept(*y, "t"));
    EXPECT_TRUE(x->equalsExcept(*z, "t"));
    EXPECT_FALSE(x->equalsExcept(*y, "a"));
}

TEST(JsonNodeTest, ObjectRefAndPropertyBag) {
    JsonObjectRef ref;
    ref.setInt("n", 1);
    ref.setString("s", String("v"));
    // Through the holder a member moves even when the kind stays the same; JsonObject::setInt
    // would have kept it in front.
    ref.setInt("n", 2); // removed and appended
    EXPECT_EQ(compactJson(ref.get()), R"({"s":"v","n":2})");
    EXPECT_EQ(ref.getIntRequired("n"), 2);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(ref.getIntRequired("x"), 0); }), 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(ref.getArrayRequired("s"), nullptr); }), 1);
    releaseJsonHolder(ref);
    EXPECT_FALSE(ref);
    // A released holder has no object, so a new empty one has to be made before the arrow is used
    // again; the old members do not come back.
    makeJsonObject(ref);
    EXPECT_EQ(ref->size(), 0);

    JsonPropertyBag bag;
    bag.setString("name", String("x"));
    bag.setInt64("big", 1LL << 40);
    bag.setBool("on", true);
    EXPECT_TRUE(bag.isString("name"));
    EXPECT_EQ(bag.getInt64Or("big", 0), 1LL << 40);
    EXPECT_EQ(bag.getIntOr("absent", 9), 9);
    EXPECT_TRUE(bag.has("on"));
}

TEST(JsonNodeTest, ArrayMembershipWithWildcard) {
    auto object = parseObject(R"({"list":["Alpha","beta"],"any":["*"],"notArray":"x"})");
    // The comparison ignores case, a "*" entry matches whatever is asked for, and a missing list
    // matches nothing.
    EXPECT_TRUE(arrayHasValueOrWildcard(*object, "list", String("ALPHA")));
    EXPECT_FALSE(arrayHasValueOrWildcard(*object, "list", String("gamma")));
    EXPECT_TRUE(arrayHasValueOrWildcard(*object, "any", String("whatever")));
    EXPECT_FALSE(arrayHasValueOrWildcard(*object, "absent", String("x")));
}

// Records what a sink is handed, one entry per call, in order.
class RecordingTextSink final : public JsonTextSink {
public:
    void takeName(const String& name) override { calls.push_back("name:" + std::string(name.view())); }
    void takeText(const String& text) override { calls.push_back("text:" + std::string(text.view())); }
    std::vector<std::string> calls;
};

TEST(JsonNodeTest, ANamedJsonTextGoesToTheSinkNameFirstThenTheCompactText) {
    JsonObject object;
    object.add("a", new JsonNumber(int64_t{1}));
    auto* list = new JsonArray();
    list->add(new JsonString(String("x\"y")));
    object.add("b", list);
    // A text longer than the first buffer still arrives whole.
    const std::string longText(300, 'z');
    object.add("c", new JsonString(String(longText.c_str())));

    RecordingTextSink sink;
    sendJsonText(NamedJson{String("page.update"), &object}, sink);
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0], "name:page.update");
    EXPECT_EQ(sink.calls[1], "text:{\"a\":1,\"b\":[\"x\\\"y\"],\"c\":\"" + longText + "\"}");

    RecordingTextSink empty;
    // A null tree still makes both calls, with an empty text and not the word null, so the
    // receiver sees a name without a body.
    sendJsonText(NamedJson{String("f"), nullptr}, empty);
    EXPECT_EQ(empty.calls, (std::vector<std::string>{"name:f", "text:"}));
}

TEST(JsonNodeTest, FindWithKind) {
    // An object is reported as Table and a number as Value. A missing key has a kind of its own,
    // None, with a null node, so the kind can be tested before the node is used.
    auto object = parseObject(R"({"a":[],"t":{},"v":1})");
    EXPECT_EQ(object->findWithKind("a").kind, JsonMemberKind::Array);
    EXPECT_EQ(object->findWithKind("t").kind, JsonMemberKind::Table);
    EXPECT_EQ(object->findWithKind("v").kind, JsonMemberKind::Value);
    EXPECT_EQ(object->findWithKind("none").kind, JsonMemberKind::None);
    EXPECT_EQ(object->findWithKind("none").node, nullptr);
}

} // namespace
} // namespace ql
