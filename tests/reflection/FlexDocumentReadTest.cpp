#include <gtest/gtest.h>

#include <flatbuffers/flexbuffers.h>

#include <memory>
#include <vector>

#include "core/Array.h"
#include "json/FlexBufferJson.h"
#include "json/JsonNode.h"
#include "reflection/JsonRecordReader.h"

// FlexBuffers documents are read as JSON trees by the record reader: the forms FlexBuffers writers use for
// arrays of one kind (typed and fixed-length typed vectors) read as arrays like untyped vectors do.

namespace ql {
namespace {

std::vector<uint8_t> documentWithList(void (*list)(flexbuffers::Builder&)) {
    flexbuffers::Builder builder;
    builder.Map([&]() {
        list(builder);
        builder.Int("count", 7);
    });
    builder.Finish();
    return builder.GetBuffer();
}

TEST(FlexDocumentRead, ArraysOfEveryVectorFormReadAsIntArrays) {
    struct Case {
        const char* label;
        void (*list)(flexbuffers::Builder&);
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"untyped", [](flexbuffers::Builder& b) { b.Vector("ids", [&]() { b.Int(4); b.Int(-5); b.Int(6); }); }, {4, -5, 6}},
        {"typed ints", [](flexbuffers::Builder& b) { b.TypedVector("ids", [&]() { b.Int(4); b.Int(-5); b.Int(6); }); },
         {4, -5, 6}},
        {"typed unsigned",
         [](flexbuffers::Builder& b) { b.TypedVector("ids", [&]() { b.UInt(1); b.UInt(300); }); }, {1, 300}},
        {"fixed ints",
         [](flexbuffers::Builder& b) {
             const int64_t v[3] = {9, 8, 7};
             b.FixedTypedVector("ids", v, 3);
         },
         {9, 8, 7}},
        {"typed floats",
         [](flexbuffers::Builder& b) { b.TypedVector("ids", [&]() { b.Float(1.0f); b.Float(2.0f); }); }, {1, 2}},
        {"empty typed", [](flexbuffers::Builder& b) { b.TypedVector("ids", [&]() {}); }, {}},
        {"absent", [](flexbuffers::Builder&) {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = documentWithList(c.list);
        std::unique_ptr<JsonNode> tree(flexBufferToJson(bytes.data(), bytes.size()));
        ASSERT_NE(tree, nullptr) << c.label;
        JsonRecordReader reader(tree.get());
        Array<int32_t> ids;
        ids.add(99); // replaced by what the document holds
        reader.visitIntArray(ids, "ids");
        ASSERT_EQ(ids.count(), static_cast<int>(c.values.size())) << c.label;
        for (int i = 0; i < ids.count(); ++i) {
            EXPECT_EQ(ids[i], c.values[static_cast<size_t>(i)]) << c.label << " " << i;
        }
        // The members after the list are read as before.
        EXPECT_EQ(reader.visitInt(0, "count", -1), 7) << c.label;
        EXPECT_EQ(reader.openContainers(), 0) << c.label;
    }
}

// Elements read past the end of a typed vector give the defaults; the position goes on.
TEST(FlexDocumentRead, ElementsPastTheEndOfATypedVectorGiveDefaults) {
    const std::vector<uint8_t> bytes =
        documentWithList([](flexbuffers::Builder& b) { b.TypedVector("ids", [&]() { b.Int(3); b.Int(4); }); });
    std::unique_ptr<JsonNode> tree(flexBufferToJson(bytes.data(), bytes.size()));
    ASSERT_NE(tree, nullptr);
    JsonRecordReader reader(tree.get());
    ASSERT_EQ(reader.beginArray(0, "ids"), 2);
    EXPECT_EQ(reader.visitIntElement(0), 3);
    EXPECT_EQ(reader.visitIntElement(0), 4);
    EXPECT_EQ(reader.visitIntElement(5), 0);
    EXPECT_FLOAT_EQ(reader.visitFloatElement(5.0f), 0.0f);
    reader.endArray();
    EXPECT_EQ(reader.openContainers(), 0);
}

} // namespace
} // namespace ql
