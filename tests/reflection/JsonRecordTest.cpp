// Described records through JSON trees: JsonRecordWriter and JsonRecordReader, and the record codecs.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_set>

#include "LogCapture.h"
#include "RecordTestTypes.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/AssetIdRef.h"
#include "reflection/FieldWalker.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/JsonSettings.h"
#include "reflection/RecordCodec.h"

namespace ql {
namespace {

using namespace record_test;

// The caller owns the tree. Readers are given only the raw pointer, so the tree has to outlive
// them.
std::unique_ptr<JsonNode> parse(const char* text) {
    return std::unique_ptr<JsonNode>(parseJson(String(text)));
}

String textOf(const JsonNode* node) {
    return JsonNode::toText(node);
}

// Reads a record from JSON text; the result tells whether the read succeeded.
bool readRecord(const char* text, TestRecord& record, IdResolver* resolver = nullptr) {
    // Text that does not parse and a read that fails both give false. The tree is gone when this
    // returns, so the record can keep nothing that points into it.
    const std::unique_ptr<JsonNode> root = parse(text);
    return root != nullptr && readRecordFromJson(record, root.get(), resolver);
}

class JsonRecordTest : public ::testing::Test {
protected:
    // Runs before each test, so that the type ids of the shapes can be turned into objects when a
    // list of shapes is read.
    void SetUp() override { registerShapes(); }
};

TEST_F(JsonRecordTest, FullRecordRoundTripsThroughJsonText) {
    TestRecord original;
    fillTestRecord(original);
    const String text = original.toJsonText();

    Circle friendObject;
    MapResolver resolver;
    // The id of the friend that fillTestRecord stores; without this entry the reference would be
    // read but have no target.
    resolver.objects[700'042] = &friendObject;
    TestRecord copy;
    ASSERT_TRUE(readRecord(text.c_str(), copy, &resolver)) << text.c_str();
    EXPECT_TRUE(copy.equals(original)) << text.c_str();
    EXPECT_EQ(copy.friendRef.target, &friendObject);
    // Writing the copy again has to give the same text, which also covers the order of the members
    // and the choice of which ones are left out.
    EXPECT_EQ(copy.toJsonText(), text);
    // The indented text reads back the same.
    TestRecord fromPretty;
    ASSERT_TRUE(readRecord(original.toPrettyJsonText().c_str(), fromPretty));
    EXPECT_TRUE(fromPretty.equals(original));
}

TEST_F(JsonRecordTest, ChosenFormsOfTheMembers) {
    TestRecord record;
    record.owner = LongId(1, 2);
    // Braces do not allow the narrowing of 0xFF to a signed char, hence the cast.
    const char bytes[] = {0x0A, static_cast<char>(0xFF)};
    record.blob.copyFrom(bytes, 2);
    auto box = std::make_unique<Box>();
    box->width = 2;
    record.shapes.push_back(std::move(box));
    // An empty element is written as null rather than dropped, so the elements after it keep their
    // positions.
    record.shapes.push_back(nullptr);
    const std::unique_ptr<JsonObject> json(record.toJsonObject());
    // The id word as an int member; a high word that is not 0 beside it, so that it is not lost.
    EXPECT_EQ(textOf(json->find("owner")), "2");
    EXPECT_EQ(textOf(json->find("ownerHi")), "1");
    EXPECT_EQ(json->getStringOr("blob", String()), "0AFF");
    // The box shows its type id first and then only the member that differs from its default.
    EXPECT_EQ(textOf(json->find("shapes")), "[{\"typeId\":7102,\"width\":2},null]");
}

TEST_F(JsonRecordTest, DefaultRecordWritesAnEmptyObject) {
    TestRecord record;
    // Nested objects, the fixed-size array and the one-element favourite list are always written; nothing else.
    const std::unique_ptr<JsonObject> json(record.toJsonObject());
    EXPECT_STREQ(textOf(json.get()).c_str(), "{\"stats\":{\"position\":{}},\"fixed\":[0,0,0],\"favourite\":[null]}");
    // The codec works from a type descriptor on a plain pointer, so Item needs no codec of its
    // own. Members equal to their defaults are left out, which turns a fresh item into an empty
    // object.
    const ObjectCodec codec(Item::getTypeDescriptor());
    Item item;
    EXPECT_EQ(codec.toJsonString(&item), "{}");
    item.count = 5;
    EXPECT_EQ(codec.toJsonString(&item), "{\"count\":5}");
}

TEST_F(JsonRecordTest, AbsentMembersKeepTheDefaults) {
    TestRecord record;
    ASSERT_TRUE(readRecord("{}", record));
    EXPECT_TRUE(record.equals(TestRecord()));
    // Members of another kind are passed over the same way.
    ASSERT_TRUE(readRecord("{\"level\":\"ten\",\"name\":5,\"items\":{},\"numbers\":[]}", record));
    // A string is not converted for level, nor a number for name: such members count as absent and
    // the read still succeeds.
    EXPECT_EQ(record.level, 0);
    EXPECT_TRUE(record.name.isEmpty());
    EXPECT_TRUE(record.items.empty());
}

TEST_F(JsonRecordTest, WriterModes) {
    Item item;
    item.count = 3;
    struct Case {
        int32_t mode;
        const char* text;
    };
    // Mode 0 leaves defaults out, mode 1 writes them under the name with ".default" added, and
    // mode 2 writes them like any other value. The count is 3, not a default, and looks the same
    // in each mode.
    const Case cases[] = {
        {0, "{\"count\":3}"},
        {1, "{\"count\":3,\"label.default\":\"\",\"weight.default\":0}"},
        {2, "{\"count\":3,\"label\":\"\",\"weight\":0}"},
    };
    for (const Case& c : cases) {
        JsonObject object;
        JsonRecordWriter writer(&object);
        // The mode must be set before the walk, because the writer decides about a member when
        // that member is visited.
        writer.setMode(c.mode);
        FieldWalker(Item::getTypeDescriptor()).walk(&item, writer);
        EXPECT_EQ(textOf(&object), c.text) << c.mode;
    }
}

TEST_F(JsonRecordTest, HexBytes) {
    struct Case {
        const char* text;
        // Built with explicit lengths, since the bytes may include a zero that would end a plain C
        // string.
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"{\"blob\":\"0aFF\"}", std::string("\x0A\xFF", 2), true},
        {"{\"blob\":\"0aF\"}", std::string("\x0A", 1), true}, // an odd last digit is ignored
        {"{\"blob\":\"\"}", std::string(), true},
        {"{\"blob\":\"zz01\"}", std::string("\x00\x01", 2), true}, // not hex: read as 0, reported, the read goes on
    };
    for (const Case& c : cases) {
        TestRecord record;
        EXPECT_EQ(readRecord(c.text, record), c.ok) << c.text;
        // An empty blob may have no data pointer, and a std::string must not be built from a null
        // one.
        EXPECT_EQ(std::string(record.blob.data() != nullptr ? record.blob.data() : "", static_cast<size_t>(record.blob.length())),
                  c.bytes)
            << c.text;
    }
}

TEST_F(JsonRecordTest, FixedArraysReadWhatIsThereAndFillTheRest) {
    struct Case {
        const char* text;
        int32_t expected[3];
    };
    const Case cases[] = {
        {"{\"fixed\":[4,5,6]}", {4, 5, 6}},
        {"{\"fixed\":[4,5]}", {4, 5, 0}},
        {"{\"fixed\":[4,5,6,7]}", {4, 5, 6}},
        {"{\"fixed\":[]}", {0, 0, 0}},
        {"{}", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestRecord record;
        // Values that no case expects: a 0 found afterwards was put there by the read. Even an
        // absent member fills this array, unlike the plain members, which keep what they had.
        record.fixed[0] = record.fixed[1] = record.fixed[2] = 9;
        EXPECT_TRUE(readRecord(c.text, record)) << c.text;
        EXPECT_EQ(record.fixed[0], c.expected[0]) << c.text;
        EXPECT_EQ(record.fixed[1], c.expected[1]) << c.text;
        EXPECT_EQ(record.fixed[2], c.expected[2]) << c.text;
    }
}

TEST_F(JsonRecordTest, PolymorphicElements) {
    TestRecord record;
    auto circle = std::make_unique<Circle>();
    // The plain pointer remembers the address, to tell a reused object from a new one of the same
    // type. It stays valid only while the list keeps that circle.
    Circle* kept = circle.get();
    record.shapes.push_back(std::move(circle));
    record.shapes.push_back(std::make_unique<Box>());
    // A matching type reuses the object; another type replaces it; null deletes it.
    ASSERT_TRUE(readRecord("{\"shapes\":[{\"typeId\":7101,\"radius\":2},null,{\"typeId\":7102,\"height\":1}]}", record));
    ASSERT_EQ(record.shapes.size(), 3u);
    EXPECT_EQ(record.shapes[0].get(), kept);
    EXPECT_EQ(kept->radius, 2.0f);
    // The box that stood here is deleted, since the text has null in its place. The list then
    // grows by one for the third element.
    EXPECT_EQ(record.shapes[1], nullptr);
    ASSERT_NE(record.shapes[2], nullptr);
    EXPECT_EQ(record.shapes[2]->getTypeId(), kBoxTypeId);

    // An unknown type id (or none at all) is reported and the element left empty; the read goes on.
    TestRecord unknown;
    EXPECT_EQ(test::errorsDuring([&] {
                  EXPECT_TRUE(readRecord("{\"shapes\":[{\"typeId\":7199},{\"typeId\":7102,\"height\":1}]}", unknown));
              }),
              1);
    // The unknown element keeps its place as an empty one, so the box after it is still found at
    // index 1.
    ASSERT_EQ(unknown.shapes.size(), 2u);
    EXPECT_EQ(unknown.shapes[0], nullptr);
    ASSERT_NE(unknown.shapes[1], nullptr);
    EXPECT_EQ(unknown.shapes[1]->getTypeId(), kBoxTypeId);
    // The one error is the report for the element; the read itself still succeeds.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(readRecord("{\"shapes\":[{}]}", unknown)); }), 1); // no type id at all
}

TEST_F(JsonRecordTest, OptionalObjectHoldingNullReadsNothing) {
    struct Holder {
        bool present = false;
        Item item;
        void walk(FieldVisitor& v) {
            // The flag goes in as the state to write and comes back as the state found. Only a
            // true result has opened an object, so only then may endObject follow.
            present = v.beginOptionalObject("item", present);
            if (present) {
                FieldWalker(Item::getTypeDescriptor()).walk(&item, v);
                v.endObject();
            }
        }
    };
    for (const char* text : {"{\"item\":null}", "{}"}) {
        Holder holder;
        // Starts as true, so that a false afterwards can only come from the reader.
        holder.present = true;
        const std::unique_ptr<JsonNode> root = parse(text);
        JsonRecordReader reader(root.get());
        holder.walk(reader);
        EXPECT_FALSE(holder.present) << text;
        // A null or absent member opens nothing, so the reader is balanced without an endObject.
        EXPECT_EQ(reader.openContainers(), 0);
    }
    Holder holder;
    const std::unique_ptr<JsonNode> root = parse("{\"item\":{\"count\":4}}");
    JsonRecordReader reader(root.get());
    holder.walk(reader);
    EXPECT_TRUE(holder.present);
    EXPECT_EQ(holder.item.count, 4);
}

TEST_F(JsonRecordTest, ReferencesAreCheckedQueuedAndResolvedLater) {
    const std::unique_ptr<JsonNode> root = parse("{\"friend\":700005}");
    // This reader has no resolver, so visiting the reference only stores the id and queues it for
    // later.
    JsonRecordReader reader(root.get());
    TestRecord record;
    visitVersioned(reader, record);
    MapResolver resolver;
    // The resolver does not know the id yet. The reference stays queued for another attempt, so
    // the record has to stay where it is until that has happened.
    reader.resolveRefs(resolver);
    EXPECT_EQ(record.friendRef.target, nullptr);
    EXPECT_EQ(reader.pendingRefs().pendingCount(), 1);
    Circle later;
    resolver.objects[700'005] = &later;
    reader.resolveRefs(resolver);
    EXPECT_EQ(record.friendRef.target, &later);
    EXPECT_EQ(reader.pendingRefs().pendingCount(), 0);
    // A reference that had to wait is no failure of the read.
    EXPECT_FALSE(reader.hasFailed());

    // An id of another kind is reported; the holder keeps it, is queued and resolves like any other.
    TestRecord wrongKind;
    MapResolver all;
    all.objects[300'001] = &later;
    // Ids carry their kind in the digits above the last five: 300001 is of kind 3, while a friend
    // needs kind 7.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(readRecord("{\"friend\":300001}", wrongKind, &all)); }), 1);
    EXPECT_EQ(wrongKind.friendRef.target, &later);
    // A negative id has no kind to check.
    TestRecord negative;
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(readRecord("{\"friend\":-700005}", negative, &all)); }), 0);
    EXPECT_EQ(negative.friendRef.id, -700'005);
    // Above 31 bits: the range is reported first, then the kind.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(readRecord("{\"friend\":3000000000}", wrongKind, &all)); }), 2);
}

TEST_F(JsonRecordTest, IdsAbove31BitsAreReportedWhenTheirKindIsTaken) {
    EXPECT_EQ(test::errorsDuring([] { EXPECT_EQ(idKind(700'005), 7); }), 0);
    // 3000000000 is above the largest 32-bit int, 2147483647, so no kind is taken from it and the
    // result is -1. The check on the next line turns the same id down without a report.
    EXPECT_EQ(test::errorsDuring([] { EXPECT_EQ(idKind(3'000'000'000LL), -1); }), 1);
    EXPECT_EQ(test::errorsDuring([] { EXPECT_FALSE(idHasKind(3'000'000'000LL, kFriendKind)); }), 0);
}

// The writers' check looks at positive ids only, as the readers do; a positive id of another kind is reported.
TEST_F(JsonRecordTest, TheWritersKindCheckLeavesNegativeIdsAlone) {
    EXPECT_EQ(test::errorsDuring([] { EXPECT_TRUE(checkIdKind(-700'005, kFriendKind)); }), 0);
    EXPECT_EQ(test::errorsDuring([] { EXPECT_TRUE(checkIdKind(-1, kFriendKind)); }), 0);
    EXPECT_EQ(test::errorsDuring([] { EXPECT_TRUE(checkIdKind(0, kFriendKind)); }), 0);
    EXPECT_EQ(test::errorsDuring([] { EXPECT_TRUE(checkIdKind(700'005, kFriendKind)); }), 0);
    // 800005 has kind 8, not 7. This is the one call in the group with a positive id of another
    // kind, and the one that reports.
    EXPECT_EQ(test::errorsDuring([] { EXPECT_FALSE(checkIdKind(800'005, kFriendKind)); }), 1);
}

TEST_F(JsonRecordTest, DataRowsOfAnotherKindAreReportedAndStillReturned) {
    // Knows a single row. The GameData pointer is really the address of an int, which works only
    // because the test compares it and never reads through it.
    struct RowResolver final : IdResolver {
        void* lookup(int64_t) override { return nullptr; }
        GameData* lookupRow(int64_t id) override { return id == 700'005 ? reinterpret_cast<GameData*>(&row) : nullptr; }
        int row = 0;
    };
    RowResolver resolver;
    GameData* const row = reinterpret_cast<GameData*>(&resolver.row);
    const std::unique_ptr<JsonNode> root = parse("{\"row\":700005,\"missing\":300001,\"rows\":[700005,700005]}");
    // Rows are looked up during the visit and not queued, so the resolver has to be there from the
    // start.
    JsonRecordReader reader(root.get(), &resolver);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(reader.visitDataRow(nullptr, "row", kFriendKind), row); }), 0);
    // Every mismatch is reported, not only the first.
    EXPECT_EQ(test::errorsDuring([&] {
                  EXPECT_EQ(reader.visitDataRow(nullptr, "row", 3), row);
                  // This id does have kind 3, so not finding it adds no report; the single error
                  // comes from the line above.
                  EXPECT_EQ(reader.visitDataRow(nullptr, "missing", 3), nullptr);
              }),
              1);
    EXPECT_FALSE(reader.hasFailed()); // reported, and the read goes on: the record still reads whole
    // The elements that follow are taken from this array in turn, one per visit.
    reader.beginArray(2, "rows");
    // Both elements have kind 7 where 3 is asked for, and each is reported on its own although the
    // id is the same.
    EXPECT_EQ(test::errorsDuring([&] {
                  EXPECT_EQ(reader.visitDataRowElement(nullptr, 3), row);
                  EXPECT_EQ(reader.visitDataRowElement(nullptr, 3), row);
              }),
              2);
}

TEST_F(JsonRecordTest, WriterHandsOutTheCurrentArrayAndClearsIt) {
    JsonObject object;
    JsonRecordWriter writer(&object);
    writer.beginArray(2, "list");
    writer.visitIntElement(1);
    // The array is already a member of the object while it is still being written, which is why it
    // can be found here before endArray.
    JsonArray* const list = object.getArray("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(writer.takeCurrentArray(), list);
    EXPECT_EQ(writer.currentArray(), nullptr);
    EXPECT_EQ(writer.takeCurrentArray(), nullptr);
    // Nothing more goes into the array handed out; the element is reported instead.
    EXPECT_EQ(test::errorsDuring([&] { writer.visitIntElement(2); }), 1);
    EXPECT_EQ(list->size(), 1);
    // Handing the array out does not close it: it still counts as an open container, so the
    // matching end is needed for the count to reach 0.
    writer.endArray();
    EXPECT_EQ(writer.openContainers(), 0);
}

TEST_F(JsonRecordTest, LongIdsWriteTheirIdWordAsAnInt) {
    struct Case {
        LongId id;
        const char* json;
    };
    // The high word is written only when it is not 0, so LongId(0, -2) needs no second member. It
    // must then read back with a high word of 0 and not with a sign carried over from -2.
    const Case cases[] = {
        {LongId(0, -2), "{\"id\":-2}"},
        {LongId(0, 0), "{}"},
        {LongId(-1, -2), "{\"id\":-2,\"idHi\":-1}"},
    };
    for (const Case& c : cases) {
        JsonObject object;
        JsonRecordWriter writer(&object);
        // The visit takes the id by reference so that readers can store into it, so the constant
        // case needs a copy.
        LongId id = c.id;
        writer.visitLongId(id, "id");
        EXPECT_EQ(textOf(&object), c.json);
        JsonRecordReader reader(&object);
        // Both words start with values no case contains. In the first case idHi is absent, and the
        // 5 must still give way to 0 because the id itself is present.
        LongId back(5, 6);
        reader.visitLongId(back, "id");
        // An id left out (the default 0 is not written) leaves the value the reader is given.
        const LongId expected = c.id.isZero() ? LongId(5, 6) : c.id;
        EXPECT_EQ(back.high, expected.high) << c.json;
        EXPECT_EQ(back.low, expected.low) << c.json;
    }
}

// Bytes, ints and 64-bit ints alike: elements missing from a short array read as 0, an absent or empty
// array gives the fill value, and a length other than the count is reported (the read goes on).
TEST_F(JsonRecordTest, FixedArraysReadMissingElementsAsZero) {
    struct Case {
        const char* text;
        int32_t expected[3];
        int errors;
    };
    const Case cases[] = {
        {"{\"f\":[4]}", {4, 0, 0}, 1},
        {"{\"f\":[4,5,6,7]}", {4, 5, 6}, 1},
        {"{\"f\":[4,5,6]}", {4, 5, 6}, 0},
        {"{\"f\":[]}", {9, 9, 9}, 0}, // an empty array counts as absent
        {"{}", {9, 9, 9}, 0},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<JsonNode> root = parse(c.text);
        // The arrays start with neither the fill value 9 nor any expected numbers, so an element
        // the visit forgot would show.
        int32_t ints[3] = {1, 2, 3};
        uint8_t bytes[3] = {1, 2, 3};
        int64_t longs[3] = {1, 2, 3};
        EXPECT_EQ(test::errorsDuring([&] {
                      // All three visits read the same member, and each reports a wrong length for
                      // itself, hence three times the errors of the case. The reader lives inside
                      // the lambda, so whatever it reports when destroyed is counted too.
                      JsonRecordReader reader(root.get());
                      reader.visitFixedInts(ints, 3, "f", 9);
                      reader.visitFixedBytes(bytes, 3, "f", 9);
                      reader.visitFixedInt64s(longs, 3, "f", 9);
                  }),
                  3 * c.errors)
            << c.text;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ints[i], c.expected[i]) << c.text << " int " << i;
            EXPECT_EQ(bytes[i], c.expected[i]) << c.text << " byte " << i;
            EXPECT_EQ(longs[i], c.expected[i]) << c.text << " int64 " << i;
        }
    }
}

TEST_F(JsonRecordTest, IdArraysResolvePairwise) {
    // The two arrays run in parallel: the target at an index belongs to the id at the same index.
    struct Holder {
        Array<int64_t> ids;
        Array<void*> targets;
    };
    Holder holder;
    const std::unique_ptr<JsonNode> root = parse("{\"members\":[700001,0,700002]}");
    JsonRecordReader reader(root.get());
    // Stores the ids and queues the ones that are not 0. The arrays must stay alive until the
    // references have been resolved into them.
    reader.visitIdRefArray(holder.ids, holder.targets, "members", kFriendKind);
    Circle a;
    Circle b;
    MapResolver resolver;
    resolver.objects[700'001] = &a;
    reader.resolveRefs(resolver);
    EXPECT_EQ(reader.pendingRefs().pendingCount(), 1); // 700002 is not known yet
    resolver.objects[700'002] = &b;
    // The second attempt handles only what was left, here 700002; the target found in the first
    // attempt stays.
    reader.resolveRefs(resolver);
    ASSERT_EQ(holder.targets.count(), 3);
    EXPECT_EQ(holder.targets[0], &a);
    // The 0 in the middle names nothing, but its empty target keeps the following one at index 2.
    EXPECT_EQ(holder.targets[1], nullptr);
    EXPECT_EQ(holder.targets[2], &b);
    EXPECT_EQ(reader.pendingRefs().pendingCount(), 0);

    // An id of another kind is reported, kept and resolved with the others.
    Holder mixed;
    const std::unique_ptr<JsonNode> mixedRoot = parse("{\"members\":[300001,700001]}");
    JsonRecordReader mixedReader(mixedRoot.get());
    EXPECT_EQ(test::errorsDuring([&] { mixedReader.visitIdRefArray(mixed.ids, mixed.targets, "members", kFriendKind); }), 1);
    // Added after the read, since the id with the wrong kind waits in the queue like the others.
    resolver.objects[300'001] = &b;
    mixedReader.resolveRefs(resolver);
    ASSERT_EQ(mixed.ids.count(), 2);
    EXPECT_EQ(mixed.ids[0], 300'001);
    EXPECT_EQ(mixed.targets[0], &b);
    EXPECT_EQ(mixed.targets[1], &a);
}

TEST_F(JsonRecordTest, DeepNestingIsRefused) {
    std::string text = "{\"shapes\":[";
    // Each round opens an object and a list inside it. Five rounds more than the limit are sure to
    // cross it, whatever its value.
    for (int i = 0; i < kMaxRecordDepth + 5; ++i) {
        text += "{\"typeId\":7103,\"children\":[";
    }
    // Closes exactly what the first loop opened, so the text is well-formed and only its depth is
    // unusual.
    for (int i = 0; i < kMaxRecordDepth + 5; ++i) {
        text += "]}";
    }
    text += "]}";
    TestRecord record;
    // Unlike an unknown type id, which costs one element, too much depth fails the whole read.
    EXPECT_FALSE(readRecord(text.c_str(), record));
}

TEST_F(JsonRecordTest, UnsupportedRootIsReportedAndReadsNothing) {
    const int errors = getErrorCount();
    const std::unique_ptr<JsonNode> root = parse("5");
    TestRecord record;
    // A bare number is valid JSON but has no members to read, so the result is false and not a
    // record full of defaults.
    EXPECT_FALSE(readRecordFromJson(record, root.get()));
    EXPECT_GT(getErrorCount(), errors);
}

TEST_F(JsonRecordTest, StringMapMembersAreWrittenInKeyOrder) {
    StringMap forward;
    StringMap backward;
    // Other room and the reverse order of insertion below can make a hash map iterate differently.
    // Both maps still have to give the same member order, so that equal maps give equal text.
    backward.reserve(100);
    const char* const keys[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const char* key : keys) {
        forward[String(key)] = String(key);
    }
    for (int i = 7; i >= 0; --i) {
        backward[String(keys[i])] = String(keys[i]);
    }
    JsonObject first;
    JsonObject second;
    // The writer is a temporary; what it wrote stays in the object it was given.
    JsonRecordWriter(&first).visitStringMap(forward, "m");
    JsonRecordWriter(&second).visitStringMap(backward, "m");
    const JsonObject* a = first.getObject(JsonKey("m"), false);
    const JsonObject* b = second.getObject(JsonKey("m"), false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->count(), 8);
    ASSERT_EQ(b->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a->keyAt(i), keys[i]);
        EXPECT_EQ(b->keyAt(i), keys[i]);
    }
}

TEST_F(JsonRecordTest, UnbalancedResetIsReported) {
    JsonObject object;
    JsonRecordWriter writer(&object);
    // Opened and deliberately never ended, so that the reset finds one container still open.
    writer.beginObject("open", nullptr);
    const int errors = getErrorCount();
    writer.reset();
    EXPECT_EQ(getErrorCount(), errors + 1);
}

TEST_F(JsonRecordTest, AReaderDestroyedWithContainersOpenReportsIt) {
    // begins: members opened with beginObject; ends: endObject calls. A member that is no object opens
    // nothing, so the end that follows it has nothing to close.
    struct Case {
        const char* text;
        int begins;
        int ends;
        int errors;
    };
    // In the third row two objects are opened and one is closed, which leaves one to report. In
    // the fourth the member is an array, so beginObject opens nothing and nothing is left over; in
    // the fifth the endObject after such a begin is itself the error.
    const Case cases[] = {
        {R"({"a": {"b": {}}})", 2, 2, 0},
        {R"({"a": {"b": {}}})", 1, 0, 1},
        {R"({"a": {"b": {}}})", 2, 1, 1},
        {R"({"a": [1, 2]})", 1, 0, 0},
        {R"({"a": [1, 2]})", 1, 1, 1},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<JsonNode> root = parse(c.text);
        const int errors = getErrorCount();
        {
            // The inner block ends the reader's life before the errors are counted, because the
            // report comes from its destructor.
            JsonRecordReader reader(root.get());
            const char* names[] = {"a", "b"};
            for (int i = 0; i < c.begins; ++i) {
                reader.beginObject(names[i], nullptr);
            }
            for (int i = 0; i < c.ends; ++i) {
                reader.endObject();
            }
        }
        EXPECT_EQ(getErrorCount() - errors, c.errors) << c.text << " " << c.begins << "/" << c.ends;
    }
}

// A record in two versions: version 1 stored "hp"; version 2 calls it "health".
class VersionedRecord : public SerializableRecord {
public:
    int32_t health = 0;
    // Goes into the stored form, and comes back to describeVersion when a record is read.
    int32_t getRecordVersion() const override { return 2; }
    void describe(FieldVisitor& v) override { health = v.visitInt(health, "health", 0); }
    // Chooses the fields by the version found in the data: an older record has its value under
    // "hp", which goes into the same member, and later versions use the normal description.
    void describeVersion(FieldVisitor& v, int32_t stored) override {
        if (stored < 2) {
            health = v.visitInt(health, "hp", 0);
        } else {
            describe(v);
        }
    }
};

TEST_F(JsonRecordTest, VersionTravelsAndOlderRecordsReadTheirOwnWay) {
    VersionedRecord record;
    record.health = 12;
    // The version comes before the fields, as a reader must know it to choose how to read them.
    EXPECT_EQ(record.toJsonText(), "{\"version\":2,\"health\":12}");
    VersionedRecord back;
    const std::unique_ptr<JsonNode> current = parse("{\"version\":2,\"health\":12}");
    ASSERT_TRUE(back.readJson(*current));
    EXPECT_EQ(back.health, 12);
    const std::unique_ptr<JsonNode> old = parse("{\"version\":1,\"hp\":7}");
    ASSERT_TRUE(back.readJson(*old));
    // The object still held 12 from the read above, so the 7 shows that "hp" was really read.
    EXPECT_EQ(back.health, 7);
    // The compact form carries the version too.
    ByteStream stream(8);
    record.encode(stream);
    // Writing leaves the position at the end; without the rewind the decode would find nothing to
    // read.
    stream.rewindForReading();
    VersionedRecord decoded;
    ASSERT_TRUE(decoded.decode(stream));
    EXPECT_EQ(decoded.health, 12);
}

// Two classes sharing the field "count".
class CountA : public SerializableRecord {
public:
    int32_t count = 0;
    int32_t onlyA = 0;
    void describe(FieldVisitor& v) override {
        count = v.visitInt(count, "count", 0);
        onlyA = v.visitInt(onlyA, "onlyA", 0);
    }
};
class CountB : public SerializableRecord {
public:
    int32_t count = 0;
    int32_t onlyB = 0;
    // Keeps the address of the source, to show that the hook was called and with which record.
    const SerializableRecord* convertedFrom = nullptr;
    void describe(FieldVisitor& v) override {
        count = v.visitInt(count, "count", 0);
        onlyB = v.visitInt(onlyB, "onlyB", 0);
    }
    void onConvertedFrom(const SerializableRecord& from) override { convertedFrom = &from; }
};

TEST_F(JsonRecordTest, ConvertThroughJsonCopiesSharedFieldsDefaultsIncluded) {
    CountA from;
    from.count = 0; // the default: it must still overwrite the target's value
    from.onlyA = 3;
    CountB to;
    to.count = 8;
    to.onlyB = 9;
    // Only fields with the same name travel: count is copied, onlyA has no counterpart, and onlyB
    // is missing from the JSON and keeps its 9.
    ASSERT_TRUE(convertThroughJson(from, to));
    EXPECT_EQ(to.count, 0);
    EXPECT_EQ(to.onlyB, 9);
    EXPECT_EQ(to.convertedFrom, &from);
}

TEST_F(JsonRecordTest, CopyDescribedObjectOverwritesEveryField) {
    Stats source;
    // Equal to the default, as are experience and position. A copy that left defaults out would
    // keep the target's 50, 99 and position.
    source.health = 0;
    source.elite = true;
    Stats target;
    target.health = 50;
    target.experience = 99;
    target.position = Vec3{1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(copyDescribedObject(source, target));
    EXPECT_EQ(target, source);
}

TEST_F(JsonRecordTest, ObjectCodecTextsAndCompactForm) {
    const ObjectCodec codec(Stats::getTypeDescriptor());
    Stats stats;
    stats.health = 4;
    stats.position.y = 1.5f;
    // Defaults are left out in nested objects too, so only y remains of the position.
    EXPECT_EQ(codec.toJsonString(&stats), "{\"health\":4,\"position\":{\"y\":1.5}}");
    const String pretty = codec.toPrettyJsonString(&stats);
    Stats fromPretty;
    const std::unique_ptr<JsonNode> tree(parseJson(pretty));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(codec.readJson(&fromPretty, *tree));
    EXPECT_EQ(fromPretty, stats);

    ByteStream stream(8);
    codec.writePlain(&stats, stream);
    // The same stream is used for both directions, so reading has to start again at the front.
    stream.rewindForReading();
    Stats decoded;
    ASSERT_TRUE(codec.readPlain(&decoded, stream));
    EXPECT_EQ(decoded, stats);
}

TEST_F(JsonRecordTest, VersionedDescribedObjects) {
    // Version 1 of Item had only a count: read with Stats' neighbour type for the test, converted forward.
    struct ItemV1 {
        int32_t count = 0;
        static const TypeDescriptor* getTypeDescriptor() { return describeType<ItemV1>("RecordTest.ItemV1"); }
        static void describeFields(FieldListBuilder<ItemV1>& fields) { fields.add("count", &ItemV1::count); }
    };
    // The entries go by rising version, each with its descriptor, an optional alternative
    // descriptor and a function that converts forward. The last one is the current version and
    // needs no conversion.
    const std::vector<TypeVersion> versions = {
        {1, ItemV1::getTypeDescriptor(), nullptr,
         [](const void* from, void* to) {
             // The factor of 10 and the fixed label make a converted item differ from one read
             // directly: 4 becomes 40, and the "x" in the text is never used.
             static_cast<Item*>(to)->count = static_cast<const ItemV1*>(from)->count * 10;
             static_cast<Item*>(to)->label = "converted";
         }},
        {3, Item::getTypeDescriptor(), nullptr, nullptr},
    };
    const std::unique_ptr<JsonNode> json = parse("{\"count\":4,\"label\":\"x\"}");
    struct Case {
        int32_t stored;
        bool ok;
        int32_t count;
        const char* label;
    };
    const Case cases[] = {
        {3, true, 4, "x"},         // current: read directly
        {1, true, 40, "converted"}, // old: read as version 1 and converted
        {2, false, 0, ""},         // between 1 and 3 without an alternative descriptor
        {4, false, 0, ""},         // newer than every version
    };
    for (const Case& c : cases) {
        Item item;
        JsonRecordReader reader(json.get());
        // The stored version is passed in from outside; this text has no version member. A refused
        // version returns false and leaves the item at its defaults.
        EXPECT_EQ(readVersionedObject(versions, reader, c.stored, &item), c.ok) << c.stored;
        EXPECT_EQ(item.count, c.count) << c.stored;
        EXPECT_EQ(item.label, c.label) << c.stored;
    }
}

TEST_F(JsonRecordTest, VersionedObjectsReadThroughAnAlternativeDescriptor) {
    // Version 2 of Item was stored without its label: a second descriptor of the same type reads it.
    static const TypeDescriptor withoutLabel = [] {
        TypeDescriptor made = *Item::getTypeDescriptor();
        made.name = "RecordTest.ItemWithoutLabel";
        // The second, empty entry ends the list, since a null name marks the end. The array is
        // static because the descriptor keeps a pointer to it.
        static const FieldDescriptor fields[2] = {*made.findField("count"), FieldDescriptor()};
        made.fields = fields;
        return made;
    }();
    // A descriptor of another type in the same place must be refused: its objects are not Items.
    struct Other {
        // Has another layout than Item, with a 64-bit count and a vector. Reading through this
        // descriptor straight into an Item would write past and over its members.
        int64_t count = 0;
        std::vector<int64_t> padding = {1, 2, 3};
        static const TypeDescriptor* getTypeDescriptor() { return describeType<Other>("RecordTest.Other"); }
        static void describeFields(FieldListBuilder<Other>& fields) { fields.add("count", &Other::count); }
    };
    const std::unique_ptr<JsonNode> json = parse("{\"count\":4,\"label\":\"x\"}");
    struct Case {
        const char* what;
        const TypeDescriptor* alternative;
        bool ok;
        int32_t count;
        int errors;
    };
    const Case cases[] = {
        {"same type", &withoutLabel, true, 4, 0},
        {"other type", Other::getTypeDescriptor(), false, 0, 1},
    };
    for (const Case& c : cases) {
        // There is no version 2 in the list, so the stored 2 falls to the next later entry, and
        // its alternative descriptor decides whether the read is possible.
        const std::vector<TypeVersion> versions = {{3, Item::getTypeDescriptor(), c.alternative, nullptr}};
        Item item;
        item.label = "kept";
        JsonRecordReader reader(json.get());
        bool ok = false;
        EXPECT_EQ(test::errorsDuring([&] { ok = readVersionedObject(versions, reader, 2, &item); }), c.errors) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(item.count, c.count) << c.what;
        // A successful read resets the fields the alternative does not know, so the label is
        // emptied and not filled with "x". A refusal must leave the item exactly as it was.
        EXPECT_EQ(item.label, c.ok ? "" : "kept") << c.what;
    }
}

TEST_F(JsonRecordTest, SharedPolymorphicObjectChosenByName) {
    SharedDescribedObject holder;
    holder.type = Item::getTypeDescriptor();
    holder.object = std::make_shared<Item>();
    // The holder keeps the object without its static type; the cast is right only because type was
    // set to Item's descriptor above.
    static_cast<Item*>(holder.object.get())->count = 6;
    JsonObject json;
    {
        JsonRecordWriter writer(&json);
        visitPolymorphicShared(writer, holder);
    }
    EXPECT_EQ(textOf(&json), "{\"typeName\":\"RecordTest.Item\",\"count\":6}");
    SharedDescribedObject back;
    JsonRecordReader reader(&json);
    // The holder starts empty. The reader finds the descriptor by the name in the text, creates an
    // object of that type and then reads its fields.
    visitPolymorphicShared(reader, back);
    ASSERT_EQ(back.type, Item::getTypeDescriptor());
    EXPECT_EQ(static_cast<Item*>(back.object.get())->count, 6);

    const std::unique_ptr<JsonNode> unknown = parse("{\"typeName\":\"No.Such.Type\"}");
    SharedDescribedObject none;
    JsonRecordReader unknownReader(unknown.get());
    visitPolymorphicShared(unknownReader, none);
    // A name that belongs to no type leaves the holder without an object.
    EXPECT_EQ(none.object, nullptr);

    // An empty name where an object is held makes no object: a debug line quotes the name, and the held
    // object stays.
    const std::unique_ptr<JsonNode> empty = parse("{\"typeName\":\"\",\"count\":9}");
    JsonRecordReader emptyReader(empty.get());
    // Has to exist before the visit, as it collects the lines logged from then on.
    test::LoggedLines lines;
    visitPolymorphicShared(emptyReader, back);
    EXPECT_EQ(lines.holding("''"), 1u);
    ASSERT_EQ(back.type, Item::getTypeDescriptor());
    // The 9 in the text is not read into the object that stayed, because no type was chosen for
    // reading.
    EXPECT_EQ(static_cast<Item*>(back.object.get())->count, 6);
}

TEST_F(JsonRecordTest, AssetReferenceText) {
    AssetIdRef ref;
    ASSERT_TRUE(ref.setIdFromText(String("01234567-89AB-cdef-0123-456789abcdef")));
    // Capital and small hex digits are both accepted, and the text form uses small ones.
    EXPECT_EQ(assetRefText(ref), "01234567-89ab-cdef-0123-456789abcdef");
    ref.name = "hero";
    // With a name the text has two parts, the name and the id with a bar between them.
    EXPECT_EQ(assetRefText(ref), "hero|01234567-89ab-cdef-0123-456789abcdef");
    AssetIdRef back;
    setAssetRefFromText(back, assetRefText(ref));
    EXPECT_EQ(back, ref) << "without a registry a name and id pair is kept as written";
    setAssetRefFromText(back, String("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_EQ(back.idText(), ref.idText());
    setAssetRefFromText(back, String("unknown name")); // no resolver installed: nothing found
    // Text that is not an id is taken as a name. When that finds nothing the reference is emptied,
    // so the id from the previous call does not linger.
    EXPECT_TRUE(back.isNull());
    EXPECT_EQ(assetRefText(AssetIdRef()), "");
}

// Two registered assets: "hero" (id 01..., type 1) and "sky" (id 02..., type 2), found by name.
class TwoAssets : public AssetPathResolver {
public:
    static AssetIdRef make(uint8_t first, const char* name) {
        AssetIdRef ref;
        // Only the first byte tells the assets apart, so a test case can compare that single byte.
        ref.id[0] = first;
        ref.name = name;
        return ref;
    }
    String resolvedPath(const AssetIdRef& ref) override {
        // An empty path is the answer for an id the registry does not know, and the cases below
        // depend on that difference.
        return ref.id[0] == 1 ? String("hero") : ref.id[0] == 2 ? String("sky") : String();
    }
    AssetIdRef refFromPath(const String& path) override {
        return path == "hero" ? make(1, "hero") : path == "sky" ? make(2, "sky") : AssetIdRef();
    }
    int32_t assetType(const AssetIdRef& ref) override { return ref.id[0]; }
};

TEST_F(JsonRecordTest, AssetReferenceTextThroughTheRegistry) {
    TwoAssets registry;
    // The resolver is global while the registry is local, so it is taken out again at the end of
    // the test.
    setAssetPathResolver(&registry);
    const std::string heroId = "01000000-0000-0000-0000-000000000000";
    const std::string skyId = "02000000-0000-0000-0000-000000000000";
    const std::string unknownId = "03000000-0000-0000-0000-000000000000";
    struct Case {
        std::string text;
        std::vector<int32_t> allowed;
        uint8_t id;       // first id byte of the result, 0 for none
        const char* name; // name of the result
    };
    // A text with both parts goes by the id when it is known, else by the name if that gives an
    // allowed asset, else it keeps the unknown id. With "sky" and only type 1 allowed, the name
    // finds type 2, so id 3 stays together with the written name.
    const Case cases[] = {
        {heroId, {}, 1, "hero"},                   // the name comes from the registry
        {unknownId, {}, 3, ""},                    // an id the registry does not know keeps no name
        {"00000000-0000-0000-0000-000000000000", {}, 0, ""},
        {"sky", {}, 2, "sky"},
        {"sky", {1}, 0, ""},                       // found, but of a type the reference does not take
        {"sky", {1, 2}, 2, "sky"},
        {"nothing", {}, 0, ""},
        {"old name|" + heroId, {}, 1, "old name"}, // a known id wins
        {"sky | " + unknownId, {}, 2, "sky"},      // an unknown id: the name decides
        {"nothing|" + unknownId, {}, 3, "nothing"}, // the name finds nothing: the unknown id stays
        {"sky|" + unknownId, {1}, 3, "sky"},
        {"hero|not an id", {}, 1, "hero"},
    };
    for (const Case& c : cases) {
        AssetIdRef ref;
        ref.allowedTypes = c.allowed;
        setAssetRefFromText(ref, String(c.text.c_str()));
        EXPECT_EQ(ref.id[0], c.id) << c.text;
        EXPECT_EQ(ref.name, c.name) << c.text;
        EXPECT_EQ(ref.allowedTypes, c.allowed) << c.text; // kept through the clear
    }
    setAssetPathResolver(nullptr);
}

TEST_F(JsonRecordTest, JsonSettingsReplaceMovesToTheEnd) {
    JsonSettings settings;
    settings.setInt(String("a"), 1);
    settings.setFloat(String("b"), 0.5f);
    // Setting an existing name removes the old member and adds a new one, so "a" moves behind "b"
    // and does not keep its place.
    settings.setInt(String("a"), 2);
    EXPECT_EQ(textOf(&settings.values()), "{\"b\":0.5,\"a\":2}");
    settings.remove(String("b"));
    // Removing a name that is not there does nothing.
    settings.remove(String("missing"));
    EXPECT_EQ(textOf(&settings.values()), "{\"a\":2}");
}

TEST_F(JsonRecordTest, SmallJsonRecords) {
    const std::unique_ptr<Array<int64_t>> fromSet(sortedIds(std::set<int64_t>{5, -1, 3}));
    // An unordered set has no order of its own, so sorting is what makes the result predictable.
    // The caller owns the returned array.
    const std::unique_ptr<Array<int64_t>> fromHash(sortedIds(std::unordered_set<int64_t>{9, 2, 7}));
    EXPECT_EQ(fromSet->count(), 3);
    EXPECT_EQ((*fromSet)[0], -1);
    EXPECT_EQ((*fromSet)[2], 5);
    EXPECT_EQ((*fromHash)[0], 2);
    EXPECT_EQ((*fromHash)[2], 9);
    Array<int32_t> ints;
    ints.add(3);
    ints.add(-4);
    const std::unique_ptr<JsonObject> list(buildIntListJson(ints));
    EXPECT_EQ(textOf(list.get()), "{\"ints\":[3,-4]}");
}

TEST_F(JsonRecordTest, EasingCurveForms) {
    struct Case {
        EasingCurveValues curve;
        const char* text;
        int32_t kind;
    };
    EasingCurveValues constantZero;
    EasingCurveValues linear;
    linear.end = 1.0f;
    EasingCurveValues constant;
    constant.start = constant.end = 2.5f;
    EasingCurveValues eased;
    // Moves one control value away from its default, which is enough to need the long form: four
    // control values, then start and end.
    eased.x1 = 0.25f;
    eased.end = 1.0f;
    EasingCurveValues classified;
    // A curve with equal ends would normally become the constant kind 1. The kind set here takes
    // precedence, so both ends are written although they are the same.
    classified.kind = 2;
    classified.start = classified.end = 1.0f; // already linear: stays linear
    // Not const, because the writer stores the kind it worked out back into the curve, and the
    // loop checks it there.
    Case cases[] = {
        {constantZero, "{}", 1},
        {linear, "{\"c\":[0,1]}", 2},
        {constant, "{\"c\":2.5}", 1},
        {eased, "{\"c\":[0.25,0.33333334,0.6666667,0.6666667,0,1]}", 3},
        {classified, "{\"c\":[1,1]}", 2},
    };
    for (Case& c : cases) {
        JsonObject object;
        writeEasingCurveJson(c.curve, object, "c");
        EXPECT_EQ(textOf(&object), c.text);
        EXPECT_EQ(c.curve.kind, c.kind);
    }
    // A constant written where a number member is already present sets it in place.
    JsonObject object;
    object.addFloat("c", 1.0f);
    // A member behind "c" shows whether the value is replaced where it stands or removed and added
    // at the end.
    object.addInt("after", 1);
    writeEasingCurveJson(constant, object, "c");
    EXPECT_EQ(textOf(&object), "{\"c\":2.5,\"after\":1}");
    EasingCurveValues bad;
    bad.kind = 9;
    const int errors = getErrorCount();
    // A kind that is none of the three forms is reported once.
    writeEasingCurveJson(bad, object, "c");
    EXPECT_EQ(getErrorCount(), errors + 1);
}

TEST_F(JsonRecordTest, VectorCurveForms) {
    VectorCurveValues zero;
    VectorCurveValues constant;
    constant.start[0] = constant.end[0] = 1.0f;
    VectorCurveValues linear;
    linear.end[2] = 2.0f;
    VectorCurveValues eased;
    eased.controls[3] = 1.0f;
    const struct {
        // Pointers to the curves above, so the form the writer stores can be read back although
        // the cases are const.
        VectorCurveValues* curve;
        const char* text;
        int32_t form;
    } cases[] = {
        {&zero, "{}", 1},
        {&constant, "{\"v\":[1,0,0]}", 1},
        {&linear, "{\"v\":[[0,0,0],[0,0,2]]}", 2},
        {&eased, "{\"v\":[0.33333334,0.33333334,0.6666667,1,[0,0,0],[0,0,0]]}", 3},
    };
    for (const auto& c : cases) {
        JsonObject object;
        writeVectorCurveJson(*c.curve, object, "v");
        // The nesting tells the forms apart: one flat array is a constant, two inner arrays are
        // start and end, and four numbers before them are the controls. A constant zero is the
        // default and writes nothing.
        EXPECT_EQ(textOf(&object), c.text);
        EXPECT_EQ(c.curve->form, c.form);
    }
}

TEST_F(JsonRecordTest, ShortFixedArrayKeepsTheDefaultAndTheReaderInPlace) {
    const std::unique_ptr<JsonNode> root = parse("{\"pair\":[7],\"after\":3}");
    JsonRecordReader reader(root.get());
    int32_t pair[2] = {1, 2};
    const int32_t defaults[2] = {-1, -2};
    // One element is too few for a pair, so both defaults are used and the 7 is not mixed with the
    // -2. This differs from the fixed arrays above, which keep the elements they find.
    reader.visitIntPair(pair, "pair", defaults);
    EXPECT_EQ(pair[0], -1);
    EXPECT_EQ(pair[1], -2);
    // The array was opened to look at its length and has to be closed on this path too, or the
    // next member would be looked for in the wrong place.
    EXPECT_EQ(reader.openContainers(), 0);
    EXPECT_EQ(reader.visitInt(0, "after", 0), 3);
}

TEST_F(JsonRecordTest, ReferencesInGrowingListsAreResolvedAtOnce) {
    // Enough elements to make the vector move its contents several times while it grows. A queued
    // pointer to a reference in an earlier element would then point to freed memory.
    constexpr int kCount = 2000;
    std::string text = "{\"items\":[";
    for (int i = 0; i < kCount; ++i) {
        // The ids run from 700000 to 701999, so all of them are of the friend kind and none is
        // reported.
        text += (i > 0 ? ",{\"ref\":" : "{\"ref\":") + std::to_string(700'000 + i) + "}";
    }
    text += "]}";
    struct RefItem {
        IdRef ref;
    };
    // Created at full size, so the addresses given to the resolver stay valid.
    std::vector<Circle> objects(kCount);
    MapResolver resolver;
    for (int i = 0; i < kCount; ++i) {
        resolver.objects[700'000 + i] = &objects[static_cast<size_t>(i)];
    }
    const std::unique_ptr<JsonNode> root = parse(text.c_str());
    // The resolver is given at construction, which lets each reference be resolved during its
    // visit, while its element is still in place.
    JsonRecordReader reader(root.get(), &resolver);
    std::vector<RefItem> items;
    static const VectorOps<RefItem> ops;
    visitContainerElements(reader, ops, &items, "items", [&](int32_t i) {
        if (reader.beginElementObject()) {
            // The element is looked up by index each time, because a reference taken in an earlier
            // round may no longer be valid.
            reader.visitIdRef(items[static_cast<size_t>(i)].ref, "ref", kFriendKind);
            reader.endObject();
        }
    });
    // Nothing should be left to do here; the targets were set before the vector moved and
    // travelled with their elements.
    reader.resolveRefs(resolver);
    ASSERT_EQ(items.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(items[static_cast<size_t>(i)].ref.target, &objects[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(reader.pendingRefs().pendingCount(), 0);
}

} // namespace
} // namespace ql
