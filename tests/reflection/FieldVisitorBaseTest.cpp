/*
 * Exercises the visitor operations that handle whole structures: optional integers, string maps,
 * small integer groups, float arrays, asset references and curves. A TraceVisitor plays the stored
 * data: counts answers the opening of an array, elements is used up in order across arrays, and
 * named answers by field name. The tests then check the resulting value, the sequence of simpler
 * calls in the trace, or both.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "TraceVisitor.h"
#include "core/Log.h"
#include "reflection/AssetIdRef.h"
#include "reflection/EasingCurve.h"
#include "reflection/FieldWalker.h"
#include "reflection/TypeDescriptor.h"

namespace ql::test {
namespace {

TEST(FieldVisitorBaseTest, OptionalInt64AllocatesKeepsOrDeletes) {
    TraceVisitor reader;
    reader.named = {{"v", "12"}};
    int64_t* made = reader.visitOptionalInt64(nullptr, "v");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made, 12);
    // INT64_MIN stands for "no value": a null pointer is visited as that number, with the same
    // number as default. Reading 12 therefore allocates, reading 13 reuses the allocation, and
    // reading INT64_MIN gives null again.
    EXPECT_EQ(reader.trace.back(), "i64 v=" + std::to_string(INT64_MIN) + " def " + std::to_string(INT64_MIN));

    reader.named = {{"v", "13"}};
    EXPECT_EQ(reader.visitOptionalInt64(made, "v"), made);
    EXPECT_EQ(*made, 13);

    reader.named = {{"v", std::to_string(INT64_MIN)}};
    EXPECT_EQ(reader.visitOptionalInt64(made, "v"), nullptr); // deleted (the sanitizer build checks it)

    TraceVisitor absent;
    // Nothing is scripted, so INT64_MIN comes back unchanged and no integer is allocated.
    EXPECT_EQ(absent.visitOptionalInt64(nullptr, "v"), nullptr);
}

TEST(FieldVisitorBaseTest, StringMapKeepsTheLaterValueOfARepeatedKey) {
    StringMap map = {{String("old"), String("x")}};
    TraceVisitor reader;
    reader.counts = {{"m.keys", 3}, {"m.values", 3}};
    // The keys a, b, a are read first, then the values 1, 2, 3. Pairing by position gives a=1,
    // b=2, a=3, so the last one wins for a. The size of 2 shows that the earlier "old" entry is
    // gone.
    reader.elements = {"a", "b", "a", "1", "2", "3"};
    reader.visitStringMap(map, "m");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[String("a")], "3");
    EXPECT_EQ(map[String("b")], "2");
    EXPECT_EQ(reader.trace.front(), "[m.keys 1");
}

TEST(FieldVisitorBaseTest, StringMapUsesPairsBelowBothCounts) {
    StringMap map;
    TraceVisitor reader;
    reader.counts = {{"m.keys", 2}, {"m.values", 1}};
    // Two keys but one value: only position 0 lies below both counts, so k2 gets no entry.
    reader.elements = {"k1", "k2", "v1"};
    reader.visitStringMap(map, "m");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[String("k1")], "v1");
}

TEST(FieldVisitorBaseTest, StringMapIsTransferredInTheMapsOwnOrder) {
    // The visit sends the keys in the map's iteration order, then the values, each at its key's position.
    StringMap map;
    map.reserve(64);
    const char* const keys[] = {"delta", "alpha", "echo", "charlie", "bravo"};
    for (const char* key : keys) {
        map[String(key)] = String((std::string("v_") + key).c_str());
    }
    // Taken from the map itself before the visit, because an unordered map promises no particular
    // order and the insertion order would be the wrong thing to compare with.
    std::vector<std::string> expected;
    for (const auto& entry : map) {
        expected.emplace_back(entry.first.view());
    }
    for (const auto& entry : map) {
        expected.emplace_back(entry.second.view());
    }
    TraceVisitor writer;
    writer.visitStringMap(map, "m");
    std::vector<std::string> sent;
    for (const std::string& line : writer.trace) {
        // rfind with position 0 matches only at the start of the line. This keeps the elements,
        // drops the bracket entries, and substr(5) then cuts off the "str# " prefix.
        if (line.rfind("str# ", 0) == 0) {
            sent.push_back(line.substr(5));
        }
    }
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(map.size(), 5u); // the writer's visit gives the map back unchanged
    EXPECT_EQ(map[String("charlie")], "v_charlie");
}

TEST(FieldVisitorBaseTest, IntPairTakesTheDefaultFromAShortArrayAndClosesIt) {
    int32_t value[2] = {5, 6};
    const int32_t fallback[2] = {-1, -2};
    TraceVisitor reader;
    // One element is too few for a pair, so none is read and both values come from the default; no
    // mix of read and default values can arise.
    reader.counts = {{"p", 1}};
    reader.visitIntPair(value, "p", fallback);
    EXPECT_EQ(value[0], -1);
    EXPECT_EQ(value[1], -2);
    EXPECT_EQ(reader.joined(), "[p 2 | ]"); // the opened array is closed again

    TraceVisitor absent;
    // A count of -1 means there is no array, so unlike the short one above it is not closed.
    absent.counts = {{"p", -1}};
    value[0] = 5;
    absent.visitIntPair(value, "p", fallback);
    EXPECT_EQ(value[0], -1);
    EXPECT_EQ(absent.joined(), "[p 2");

    TraceVisitor full;
    // No count is scripted, so the offered count of 3 stands and all three elements are read.
    full.elements = {"7", "8", "9"};
    int32_t triple[3] = {0, 0, 0};
    const int32_t zero[3] = {0, 0, 0};
    full.visitIntTriple(triple, "t", zero);
    EXPECT_EQ(triple[2], 9);
    EXPECT_EQ(full.joined(), "[t 3 | int# 0 | int# 0 | int# 0 | ]");
}

TEST(FieldVisitorBaseTest, FloatArrayResizesToTheReadCount) {
    Array<float> values;
    values.add(1.0f);
    TraceVisitor reader;
    reader.counts = {{"f", 3}};
    reader.elements = {"0.5", "1.5", "2.5"};
    reader.visitFloatArray(values, "f");
    ASSERT_EQ(values.count(), 3);
    EXPECT_EQ(values[2], 2.5f);

    // The same array now shrinks from three elements to none.
    reader.counts = {{"f", 0}};
    reader.visitFloatArray(values, "f");
    EXPECT_EQ(values.count(), 0);
}

TEST(FieldVisitorBaseTest, AssetReferenceWritesNameAndIdText) {
    AssetIdRef ref;
    ref.name = "hero";
    // Bytes 0 and 15 are the two ends of the text: 0xAB becomes the leading "ab" in lower case and
    // 0x01 the final "01", with hyphens making groups of 8, 4, 4, 4 and 12 digits.
    ref.id[0] = 0xAB;
    ref.id[15] = 0x01;
    TraceVisitor writer;
    writer.visitAssetIdRef(ref, "icon");
    EXPECT_EQ(writer.joined(),
              "{?icon present | str name=hero def '' | str id=ab000000-0000-0000-0000-000000000001 def '' | }");

    AssetIdRef empty;
    TraceVisitor absent;
    absent.visitAssetIdRef(empty, "icon");
    // A null reference is announced as absent; its name and id are not visited and no closing
    // brace follows.
    EXPECT_EQ(absent.joined(), "{?icon absent");
}

TEST(FieldVisitorBaseTest, AssetReferenceReadParsesTheIdOrClearsIt) {
    AssetIdRef ref;
    ref.id[3] = 9;
    TraceVisitor reader;
    // The id has 32 hex digits but no hyphens, which counts as malformed. The name is still
    // stored, and the old id with its byte 9 is not kept.
    reader.named = {{"name", "villain"}, {"id", "0102030405060708090A0B0C0D0E0F10"}};
    resetLogCounters();
    reader.visitAssetIdRefElement(ref);
    EXPECT_EQ(ref.name, "villain");
    EXPECT_TRUE(ref.isNull()); // malformed text: reported, id cleared
    EXPECT_EQ(getErrorCount(), 1);

    // With hyphens in place the id is accepted, upper-case digits included; idText writes it back
    // in lower case.
    reader.named = {{"id", "01020304-0506-0708-090A-0B0C0D0E0F10"}};
    reader.visitAssetIdRefElement(ref);
    EXPECT_EQ(ref.id[0], 1);
    EXPECT_EQ(ref.id[15], 0x10);
    EXPECT_EQ(ref.idText(), "01020304-0506-0708-090a-0b0c0d0e0f10");

    reader.named = {{"id", ""}};
    reader.visitAssetIdRefElement(ref);
    EXPECT_TRUE(ref.isNull());
}

TEST(FieldVisitorBaseTest, AssetReferenceArrayElementsTakeTheListsOwnerAndTag) {
    AssetIdRefList list;
    list.tag = 44;
    TraceVisitor reader;
    reader.counts = {{"refs", 2}};
    reader.named = {{"#.name", "n"}};
    reader.visitAssetIdRefArray(list, "refs");
    ASSERT_EQ(list.count(), 2);
    // The new elements receive the list's tag, 44, although the reader supplies only a name.
    EXPECT_EQ(list.items[1].tag, 44);
    EXPECT_EQ(list.items[1].name, "n");
    EXPECT_EQ(reader.trace.back(), "]");

    reader.counts = {{"refs", 0}};
    reader.visitAssetIdRefArray(list, "refs");
    EXPECT_EQ(list.count(), 0);
}

// A curve whose visit makes a single visitInt call, so the trace shows directly that
// visitEasingCurve hands over to the curve and passes the field name along.
class CountingCurve : public EasingCurve {
public:
    void visit(FieldVisitor& visitor, const char* name) override { visitor.visitInt(1, name, 1); }
    JsonNode* toJson() const override { return nullptr; }
    void fromJson(const JsonNode& /*node*/) override {}
};

TEST(FieldVisitorBaseTest, CurvesVisitThemselves) {
    CountingCurve curve;
    TraceVisitor writer;
    writer.visitEasingCurve(curve, "rate");
    EXPECT_EQ(writer.joined(), "int rate=1 def 1");
}

// A curve member visits its mode and every value with the default 0; a vector curve's start and end are
// nested objects of their three components.
TEST(FieldVisitorBaseTest, CurveMembersVisitTheirValuesWithZeroDefaults) {
    FloatBezierEasing scalar;
    VectorBezierEasing vector;
    FieldDescriptor field;
    field.name = "rate";
    field.typeCode = static_cast<int32_t>(FieldType::Record);
    TraceVisitor scalarVisit;
    // The field is described by hand and its handler is exchanged between the two visits, since a
    // handler has to match the type of the curve it is given.
    field.handler = easedCurveHandler<FloatBezierEasing>();
    field.handler->visit(scalarVisit, &scalar, field);
    TraceVisitor vectorVisit;
    field.handler = easedCurveHandler<VectorBezierEasing>();
    field.handler->visit(vectorVisit, &vector, field);
    // Both curve types begin with these five entries. The mode is sent with default 1, but the
    // control values with default 0 although a new curve holds 1/3 and 2/3, so they differ from
    // their defaults even when untouched.
    const std::string controls = "int mode=1 def 1 | float x1=0.333333 def 0 | float y1=0.333333 def 0 | "
                                 "float x2=0.666667 def 0 | float y2=0.666667 def 0 | ";
    EXPECT_EQ(scalarVisit.joined(), "{rate | " + controls + "float start=0 def 0 | float end=0 def 0 | }");
    EXPECT_EQ(vectorVisit.joined(), "{rate | " + controls +
                                        "{start | float x=0 def 0 | float y=0 def 0 | float z=0 def 0 | } | "
                                        "{end | float x=0 def 0 | float y=0 def 0 | float z=0 def 0 | } | }");
}

} // namespace
} // namespace ql::test
