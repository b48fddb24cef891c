/*
 * Checks that a TypedValueMap survives the trip to JSON text and back, and fixes what reading does
 * with odd input. Both helpers pass the map through visitTypedValueMap under the member "m", one
 * with a JsonRecordWriter and the other with a JsonRecordReader, so writing and reading follow the
 * same visitor. The tests compare type codes, the variant alternative in storage and the stored
 * values. Several reads start from a map that already has elements, because what it held can
 * affect the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assets/TaggedValue.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/AssetIdRef.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

// The map written under "m" as JSON text.
std::string writeMap(TypedValueMap& map) {
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        visitTypedValueMap(map, writer, "m");
    }
    // The returned std::string copies the characters before this expression's temporaries end, so
    // the caller holds no pointer into them.
    return JsonNode::toText(&root).c_str();
}

// The map read from a JSON text into `map`.
void readMap(const std::string& text, TypedValueMap& map) {
    // Declared before the reader, which gets only a raw pointer, so the parsed tree outlives it.
    std::unique_ptr<JsonNode> parsed(parseJson(String(text.c_str())));
    // A fatal failure here leaves only this helper: the calling test goes on with its map unread.
    ASSERT_NE(parsed, nullptr) << text;
    JsonRecordReader reader(parsed.get());
    visitTypedValueMap(map, reader, "m");
    // Every input passes this check, so a missing "m" or an element that is no object must not
    // count as a failed read.
    EXPECT_FALSE(reader.hasFailed()) << text;
}

TEST(TypedValueMapTest, EveryTypeCodeRoundTripsThroughJson) {
    AssetIdRef ref;
    ref.setIdFromText(String("00112233-4455-6677-8899-aabbccddeeff"));
    TypedValueMap original = {
        {-4, {kTaggedInt, int32_t{-42}}},
        {0, {kTaggedFloat, 1.5f}},
        {3, {kTaggedColour, TaggedPackedColour{0x80FF0010u}}},
        {7, {kTaggedVector, std::array<float, 4>{1, 2, 3, 4}}},
        {8, {kTaggedText, std::string("žluť")}},
        {20, {kTaggedAssetRef, ref}},
        {21, {kTaggedGradient, std::vector<GradientStop>{GradientStop::atStep(0, 0xFF000000u), GradientStop::atStep(255, 0xFFFFFFFFu)}}},
    };
    // The visitor takes a non-const map, so a copy is written and the original stays as the
    // yardstick.
    TypedValueMap written = original;
    const std::string text = writeMap(written);
    TypedValueMap back = {{99, {kTaggedInt, int32_t{5}}}}; // replaced whole by what is read
    readMap(text, back);

    // Equal sizes keep the iterator below, which advances in step with the original, from running
    // past the end.
    ASSERT_EQ(back.size(), original.size()) << text;
    auto read = back.begin();
    for (const auto& [key, value] : original) {
        EXPECT_EQ(read->first, key) << text;
        EXPECT_EQ(read->second.typeCode, value.typeCode) << key;
        ASSERT_EQ(read->second.storage.index(), value.storage.index()) << key;
        if (value.typeCode == kTaggedAssetRef) {
            EXPECT_EQ(std::get<9>(read->second.storage).idText(), ref.idText());
        } else {
            // The floats used, such as 1.5 and 1 to 4, are exact in binary, so plain equality
            // needs no tolerance.
            EXPECT_TRUE(read->second.storage == value.storage) << key << " " << text;
        }
        ++read;
    }
    // Writing leaves the map as it was.
    EXPECT_EQ(written.size(), original.size());
    EXPECT_TRUE(written.at(8).storage == original.at(8).storage);
}

TEST(TypedValueMapTest, ElementsAreWrittenInKeyOrderAsKeyTypeValueObjects) {
    // Listed as 9, then 2, so the expected order in the text comes from the keys and not from this
    // list.
    TypedValueMap map = {{9, {kTaggedText, std::string("b")}}, {2, {kTaggedInt, int32_t{7}}}};
    const std::string text = writeMap(map);
    // The search strings have no space after the colon, so these checks also depend on compact
    // output.
    const size_t first = text.find("\"value\":7");
    const size_t second = text.find("\"value\":\"b\"");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second) << text;
    EXPECT_NE(text.find("\"key\":9"), std::string::npos) << text;
    EXPECT_NE(text.find("\"type\":5"), std::string::npos) << text;
}

TEST(TypedValueMapTest, ReadingCases) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::pair<int32_t, int32_t>> keysAndCodes; // expected map, in key order
    };
    const std::vector<Case> cases = {
        {"absent member: the visitor answers -1, the map is emptied", R"({})", {}},
        {"empty array", R"({"m": []})", {}},
        {"a repeated key keeps the first element",
         R"({"m": [{"key": 1, "type": 1, "value": 5}, {"key": 1, "type": 2, "value": 0.5}, {"key": 2, "type": 1, "value": 6}]})",
         {{1, 1}, {2, 1}}},
        {"an element without fields has key 0, type code 0", R"({"m": [{}]})", {{0, 0}}},
        {"an element that is no object keeps the map's element at its place",
         R"({"m": [5, {"key": 4, "type": 5, "value": "x"}]})", {{1, 1}, {4, 5}}},
        {"a longer array adds elements", R"({"m": [{"key": 1}, {"key": 50}, {"key": 60, "type": 1, "value": 3}]})",
         {{1, 0}, {50, 0}, {60, 1}}},
    };
    for (const Case& c : cases) {
        // Each case starts with keys 1 and 50, and elements are matched by place, not key. With
        // [5, {"key": 4, ...}] the 5 leaves key 1 alone at the first place, while the second
        // element turns key 50 into key 4.
        TypedValueMap map = {{1, {kTaggedInt, int32_t{-1}}}, {50, {kTaggedFloat, 2.0f}}};
        readMap(c.json, map);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const auto& [key, value] : map) got.emplace_back(key, value.typeCode);
        EXPECT_EQ(got, c.keysAndCodes) << c.what;
    }
    // The table compares only keys and codes; here the stored value shows that the first element,
    // 5, won over 0.5.
    TypedValueMap repeated;
    readMap(R"({"m": [{"key": 1, "type": 1, "value": 5}, {"key": 1, "type": 2, "value": 0.5}]})", repeated);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_TRUE(repeated.at(1).storage == TaggedValue::Storage(int32_t{5}));
    TypedValueMap blank;
    readMap(R"({"m": [{}]})", blank);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank.at(0).storage.index(), 0u); // no value
}

TEST(TypedValueMapTest, ReadValueTakesTheAlternativeItsCodeSelects) {
    // The element of key 1 held a float; the input gives it the text code: the text replaces the float.
    TypedValueMap map = {{1, {kTaggedFloat, 0.25f}}};
    readMap(R"({"m": [{"key": 1, "type": 5, "value": "abc"}, {"key": 2, "type": 4, "value": [1, 2, 3, 4]}]})", map);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(1).typeCode, kTaggedText);
    EXPECT_TRUE(map.at(1).storage == TaggedValue::Storage(std::string("abc")));
    EXPECT_TRUE(map.at(2).storage == TaggedValue::Storage(std::array<float, 4>{1, 2, 3, 4}));
}

} // namespace
} // namespace ql
