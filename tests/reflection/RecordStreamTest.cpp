// The three byte forms of described records: round trips, golden bytes, and damaged input.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecordTestTypes.h"
#include "LogCapture.h"
#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/CompressedString.h"
#include "core/ByteArray.h"
#include "core/Log.h"
#include "reflection/CompactStreamReader.h"
#include "reflection/CompactStreamWriter.h"
#include "reflection/FieldWalker.h"
#include "reflection/MarkedStreamReader.h"
#include "reflection/MarkedStreamWriter.h"
#include "reflection/RecordCodec.h"
#include "reflection/StreamRecordReader.h"
#include "reflection/StreamRecordWriter.h"

namespace ql {
namespace {

using namespace record_test;

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const ByteStream& stream) {
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return Bytes(data, data + stream.getLength());
}

// Runs the writer of a form over a walk and gives the bytes.
template <typename Writer, typename Walk>
Bytes writeWith(Walk&& walk) {
    ByteStream stream(16);
    Writer writer(&stream);
    walk(static_cast<FieldVisitor&>(writer));
    EXPECT_FALSE(writer.hasFailed());
    return bytesOf(stream);
}

// Reads the bytes with the reader of a form; the result of the walk is whether the read succeeded.
template <typename Reader, typename Walk>
bool readWith(const Bytes& bytes, Walk&& walk, IdResolver* resolver = nullptr) {
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    Reader reader(&stream, resolver);
    walk(static_cast<FieldVisitor&>(reader));
    reader.resolveRefs(resolver != nullptr ? *resolver : getGlobalIdResolver());
    return !reader.hasFailed();
}

// One byte form: its writer and reader behind a common face, for the parameterised tests.
struct Form {
    const char* name;
    std::unique_ptr<FieldVisitor> (*makeWriter)(ChecksumSink* sink);
    std::unique_ptr<FieldVisitor> (*makeReader)(ByteStream* stream, IdResolver* resolver);
    // The visitors' own record path (writeFields / readFields) over a described object.
    Bytes (*writeDirect)(const void* object, const TypeDescriptor* type);
    bool (*readDirect)(const Bytes& bytes, void* object, const TypeDescriptor* type);
    // The same record path into any sink.
    void (*writeDirectTo)(ChecksumSink* sink, const void* object, const TypeDescriptor* type);

    Bytes write(TestRecord& record) const {
        ByteStream stream(16);
        const std::unique_ptr<FieldVisitor> writer = makeWriter(&stream);
        visitVersioned(*writer, record);
        EXPECT_FALSE(writer->hasFailed());
        return bytesOf(stream);
    }
    bool read(const Bytes& bytes, TestRecord& record, IdResolver* resolver) const {
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        const std::unique_ptr<FieldVisitor> reader = makeReader(&stream, resolver);
        visitVersioned(*reader, record);
        reader->resolveRefs(resolver != nullptr ? *resolver : getGlobalIdResolver());
        return !reader->hasFailed();
    }
};

template <typename Writer, typename Reader>
Form makeForm(const char* name) {
    return Form{
        name,
        [](ChecksumSink* sink) -> std::unique_ptr<FieldVisitor> { return std::make_unique<Writer>(sink); },
        [](ByteStream* stream, IdResolver* resolver) -> std::unique_ptr<FieldVisitor> {
            return std::make_unique<Reader>(stream, resolver);
        },
        [](const void* object, const TypeDescriptor* type) {
            ByteStream stream(16);
            Writer writer(&stream);
            writer.writeFields(object, type);
            return bytesOf(stream);
        },
        [](const Bytes& bytes, void* object, const TypeDescriptor* type) {
            ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
            Reader reader(&stream);
            reader.readFields(object, type);
            return !reader.hasFailed();
        },
        [](ChecksumSink* sink, const void* object, const TypeDescriptor* type) {
            Writer writer(sink);
            writer.writeFields(object, type);
        },
    };
}

const Form kForms[] = {
    makeForm<CompactStreamWriter, CompactStreamReader>("compact"),
    makeForm<StreamRecordWriter, StreamRecordReader>("plain"),
    makeForm<MarkedStreamWriter, MarkedStreamReader>("marked"),
};

class RecordStreamTest : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override { registerShapes(); }
};

INSTANTIATE_TEST_SUITE_P(Forms, RecordStreamTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

TEST_P(RecordStreamTest, FullRecordRoundTrips) {
    TestRecord original;
    fillTestRecord(original);
    const Bytes bytes = GetParam().write(original);

    Circle friendObject;
    MapResolver resolver;
    resolver.objects[700'042] = &friendObject;
    TestRecord copy;
    ASSERT_TRUE(GetParam().read(bytes, copy, &resolver));
    EXPECT_TRUE(copy.equals(original));
    EXPECT_EQ(copy.friendRef.target, &friendObject);
    // Both words of the LongId travel.
    EXPECT_EQ(copy.owner.high, 0x12345678);
    EXPECT_EQ(copy.owner.low, -2);
    // The copy writes the same bytes again.
    EXPECT_EQ(GetParam().write(copy), bytes);
}

// A JSON value whose text is longer than the decoder takes is written in full and read back as no value;
// the fields written behind it still read.
TEST_P(RecordStreamTest, JsonOverTheDecodeLimitReadsAsNoValue) {
    TestRecord original;
    fillTestRecord(original);
    std::string longText(static_cast<size_t>(CompressedString::kMaxTextLength) + 16, 'q');
    original.extra.reset(new JsonObject());
    original.extra->asObject()->addString("key", String::fromBytes(longText.data(), static_cast<int>(longText.size()), -1));
    const Bytes bytes = GetParam().write(original);
    ASSERT_GT(bytes.size(), 16u);

    Circle friendObject;
    MapResolver resolver;
    resolver.objects[700'042] = &friendObject;
    TestRecord copy;
    copy.extra.reset(new JsonObject());
    ASSERT_TRUE(GetParam().read(bytes, copy, &resolver));
    EXPECT_EQ(copy.extra, nullptr);
    original.extra.reset();
    EXPECT_TRUE(copy.equals(original));
}

// The described members of a test record, compared.
bool sameDescribedMembers(const TestRecord& a, const TestRecord& b) {
    return a.level == b.level && a.score == b.score && a.speed == b.speed && a.active == b.active && a.name == b.name &&
           a.title == b.title && a.stats == b.stats && a.items == b.items && a.tags == b.tags;
}

TEST_P(RecordStreamTest, DirectRecordPathMatchesTheWalk) {
    const TypeDescriptor* type = TestRecord::getTypeDescriptor();
    for (const bool filled : {true, false}) {
        TestRecord original;
        if (filled) {
            fillTestRecord(original);
        }
        const Bytes direct = GetParam().writeDirect(&original, type);
        ByteStream stream(16);
        const std::unique_ptr<FieldVisitor> writer = GetParam().makeWriter(&stream);
        FieldWalker(type).walk(&original, *writer);
        EXPECT_EQ(direct, bytesOf(stream)) << filled;

        // Read back both ways into records that hold other values.
        TestRecord byDirect;
        TestRecord byWalk;
        fillTestRecord(byDirect);
        fillTestRecord(byWalk);
        byDirect.items.resize(9);
        byWalk.items.resize(9);
        ASSERT_TRUE(GetParam().readDirect(direct, &byDirect, type));
        ByteStream input(direct.data(), static_cast<int32_t>(direct.size()));
        const std::unique_ptr<FieldVisitor> reader = GetParam().makeReader(&input, nullptr);
        FieldWalker(type).walk(&byWalk, *reader);
        ASSERT_FALSE(reader->hasFailed());
        EXPECT_TRUE(sameDescribedMembers(byDirect, original)) << filled;
        EXPECT_TRUE(sameDescribedMembers(byWalk, original)) << filled;
    }
}

TEST_P(RecordStreamTest, DirectRecordPathFailsCleanlyOnEveryTruncation) {
    const TypeDescriptor* type = TestRecord::getTypeDescriptor();
    TestRecord original;
    fillTestRecord(original);
    const Bytes bytes = GetParam().writeDirect(&original, type);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TestRecord target;
        const Bytes head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(GetParam().readDirect(head, &target, type)) << "cut at " << cut;
    }
}

TEST_P(RecordStreamTest, ReadingReplacesWhatTheRecordHeld) {
    TestRecord original;
    fillTestRecord(original);
    const Bytes bytes = GetParam().write(original);
    // A target that holds other values, other list lengths and shapes of other types.
    TestRecord target;
    fillTestRecord(target);
    target.items.resize(7);
    target.shapes.clear();
    target.shapes.push_back(std::make_unique<Circle>());
    target.favourite = std::make_unique<Box>();
    target.nickname.reset();
    target.level = 9;
    ASSERT_TRUE(GetParam().read(bytes, target, nullptr));
    EXPECT_TRUE(target.equals(original));
}

TEST_P(RecordStreamTest, DefaultRecordRoundTrips) {
    TestRecord empty;
    const Bytes bytes = GetParam().write(empty);
    TestRecord target;
    fillTestRecord(target);
    ASSERT_TRUE(GetParam().read(bytes, target, nullptr));
    TestRecord fresh;
    EXPECT_TRUE(target.equals(fresh));
}

TEST_P(RecordStreamTest, EveryTruncationFailsCleanly) {
    TestRecord original;
    fillTestRecord(original);
    const Bytes bytes = GetParam().write(original);
    ASSERT_GT(bytes.size(), 100u);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TestRecord target;
        const Bytes head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(GetParam().read(head, target, nullptr)) << "cut at " << cut;
    }
}

TEST_P(RecordStreamTest, CorruptBytesNeverCrash) {
    // Every byte in turn replaced by a few values: the read either fails or gives some record, never
    // touches memory outside the data (the sanitizer build checks that).
    TestRecord original;
    fillTestRecord(original);
    const Bytes bytes = GetParam().write(original);
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (const uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xBF}, uint8_t{0xFF}}) {
            Bytes damaged = bytes;
            damaged[i] = value;
            TestRecord target;
            GetParam().read(damaged, target, nullptr);
        }
    }
}

// A reference of another kind is reported; the id is kept, queued and resolved, and reading goes on.
TEST_P(RecordStreamTest, ReferenceOfAnotherKindIsReportedAndKept) {
    TestRecord original;
    fillTestRecord(original);
    original.friendRef.setId(300'001); // kind 3, where kind 7 is expected
    const Bytes bytes = GetParam().write(original);
    Circle other;
    MapResolver resolver;
    resolver.objects[300'001] = &other;
    TestRecord target;
    const int before = getErrorCount();
    EXPECT_TRUE(GetParam().read(bytes, target, &resolver));
    EXPECT_EQ(getErrorCount() - before, 1);
    EXPECT_EQ(target.friendRef.id, 300'001);
    EXPECT_EQ(target.friendRef.target, &other);
    EXPECT_TRUE(target.equals(original)); // the fields after it were read too

    setIdKindChecksDisabled(true);
    TestRecord unchecked;
    const int quiet = getErrorCount();
    EXPECT_TRUE(GetParam().read(bytes, unchecked, &resolver));
    EXPECT_EQ(getErrorCount(), quiet);
    setIdKindChecksDisabled(false);
    EXPECT_EQ(unchecked.friendRef.target, &other);
}

// A data row of another kind than the field's is reported and still handed back; reading goes on.
TEST_P(RecordStreamTest, DataRowOfAnotherKindIsReportedAndHandedBack) {
    struct RowResolver final : IdResolver {
        void* lookup(int64_t) override { return nullptr; }
        GameData* lookupRow(int64_t id) override { return id == 300'001 ? row : nullptr; }
        GameData* row = nullptr;
    };
    alignas(16) static unsigned char storage[16]; // stands for a row: only compared, never read
    RowResolver resolver;
    resolver.row = reinterpret_cast<GameData*>(storage);
    ByteStream stream;
    stream.writeVarLong(300'001); // kind 3
    stream.writeVarLong(300'001);
    stream.resetRead();
    const std::unique_ptr<FieldVisitor> reader = GetParam().makeReader(&stream, &resolver);
    const int before = getErrorCount();
    EXPECT_EQ(reader->visitDataRow(nullptr, "row", 7), resolver.row);
    EXPECT_EQ(getErrorCount() - before, 1);
    EXPECT_FALSE(reader->hasFailed());
    EXPECT_EQ(reader->visitDataRow(nullptr, "row", 3), resolver.row); // the next field is read as well
    EXPECT_EQ(getErrorCount() - before, 1);
}

TEST_P(RecordStreamTest, ReferenceUnknownAtFirstIsResolvedLater) {
    TestRecord original;
    original.friendRef.setId(700'005);
    const Bytes bytes = GetParam().write(original);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    MapResolver resolver;
    const std::unique_ptr<FieldVisitor> reader = GetParam().makeReader(&stream, &resolver);
    TestRecord target;
    visitVersioned(*reader, target);
    reader->resolveRefs(resolver);
    EXPECT_EQ(target.friendRef.target, nullptr);
    Circle later;
    resolver.objects[700'005] = &later;
    reader->resolveRefs(resolver);
    EXPECT_EQ(target.friendRef.target, &later);
    EXPECT_FALSE(reader->hasFailed());
}

TEST_P(RecordStreamTest, UnknownPolymorphicTypeFails) {
    struct Unknown final : Shape {
        int32_t getTypeId() const override { return kUnregisteredTypeId; }
        void visit(FieldVisitor& visitor) override { visitor.visitInt(5, "v", 0); }
        bool equals(const Shape&) const override { return false; }
    };
    TestRecord original;
    original.shapes.push_back(std::make_unique<Unknown>());
    const Bytes bytes = GetParam().write(original);
    TestRecord target;
    EXPECT_FALSE(GetParam().read(bytes, target, nullptr));
}

TEST_P(RecordStreamTest, NestingIsCappedInsteadOfRecursingWithoutEnd) {
    // Groups nested deeper than readers accept: written fine, refused on reading.
    TestRecord original;
    auto outer = std::make_unique<Group>();
    Group* level = outer.get();
    for (int i = 0; i < kMaxRecordDepth + 5; ++i) {
        auto next = std::make_unique<Group>();
        Group* inner = next.get();
        level->children.push_back(std::move(next));
        level = inner;
    }
    original.shapes.push_back(std::move(outer));
    const Bytes bytes = GetParam().write(original);
    TestRecord target;
    EXPECT_FALSE(GetParam().read(bytes, target, nullptr));
}

template <typename Reader>
bool readsBackSmallRecord(const Bytes& bytes) {
    SmallRecord back;
    const bool ok = readWith<Reader>(bytes, [&](FieldVisitor& v) { FieldWalker(SmallRecord::getTypeDescriptor()).walk(&back, v); });
    return ok && back.a == 5 && back.flag && back.name == "hi" && back.big == 300 && back.items.size() == 1 &&
           back.items[0].count == 2;
}

TEST(RecordStreamGoldenTest, SmallRecordInEachForm) {
    SmallRecord record;
    record.a = 5;
    record.flag = true;
    record.name = "hi";
    record.big = 300;
    record.items.push_back(Item{2, String(), 0.0f});
    const auto walk = [&](FieldVisitor& v) { FieldWalker(SmallRecord::getTypeDescriptor()).walk(&record, v); };

    // One separate flag byte (a, flag, name, big present; f absent; item count present; label, weight
    // absent), a = 5, "hi", big = 300 as a varint, item count 1, count 2.
    const Bytes compact = {0x2F, 0x05, 0x00, 0x00, 0x00, 0x02, 'h', 'i', 0xAC, 0x04, 0x01, 0x02};
    EXPECT_EQ(writeWith<CompactStreamWriter>(walk), compact);

    // No presence bits: every value, bools packed in the main bit state.
    const Bytes plain = {0x05, 0x01, 0x00, 0x00, 0x00, 0x02, 'h', 'i', 0xAC, 0x04, 0x00, 0x00, 0x00, 0x00,
                         0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(writeWith<StreamRecordWriter>(walk), plain);

    // Presence bits in the main bit state, big as 8 bytes, markers 104 (array), 102/103 (element object), 105.
    const Bytes marked = {0x01, 0x05, 0x03, 0x00, 0x00, 0x00, 0x02, 'h', 'i', 0x01, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x01, 0x2C, 0x00, 104, 0x01, 102, 0x01, 0x02, 0x00, 103, 105};
    EXPECT_EQ(writeWith<MarkedStreamWriter>(walk), marked);

    // And each reads back.
    EXPECT_TRUE(readsBackSmallRecord<CompactStreamReader>(compact));
    EXPECT_TRUE(readsBackSmallRecord<StreamRecordReader>(plain));
    EXPECT_TRUE(readsBackSmallRecord<MarkedStreamReader>(marked));
}

// A present polymorphic element is 113 and an element object holding its type id as an int field; an
// absent one is 112. Reading replaces an object of another type and deletes the object of an absent one.
TEST(RecordStreamGoldenTest, MarkedPolymorphicElementIsAnElementObjectWithItsTypeId) {
    registerShapes();
    Circle circle;
    circle.radius = 2.5f;
    const Bytes bytes = writeWith<MarkedStreamWriter>([&](FieldVisitor& v) {
        v.visitPolymorphicElement(&circle, -1);
        v.visitPolymorphicElement(nullptr, -1);
    });
    // 113, 102, the type id's presence bit and 7101 as a varint, the radius's presence bit and 2.5f, 103, 112.
    EXPECT_EQ(bytes, (Bytes{113, 102, 0x01, 0xBD, 0x6E, 0x01, 0x40, 0x20, 0x00, 0x00, 103, 112}));
    PolymorphicObject* first = new Box();
    PolymorphicObject* second = new Box();
    EXPECT_TRUE(readWith<MarkedStreamReader>(bytes, [&](FieldVisitor& v) {
        first = v.visitPolymorphicElement(first, -1);
        second = v.visitPolymorphicElement(second, -1);
    }));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTypeId(), kCircleTypeId);
    EXPECT_TRUE(static_cast<Shape*>(first)->equals(circle));
    EXPECT_EQ(second, nullptr);
    delete first;
}

TEST(RecordStreamGoldenTest, MarkedEmptyArrayHasNoEndMarker) {
    SmallRecord record; // everything at its default, no items
    const auto walk = [&](FieldVisitor& v) { FieldWalker(SmallRecord::getTypeDescriptor()).walk(&record, v); };
    // The five presence bits and flags share one byte, then 104 and a zero count: nothing more.
    const Bytes bytes = writeWith<MarkedStreamWriter>(walk);
    EXPECT_EQ(bytes, (Bytes{0x00, 104, 0x00}));
    SmallRecord back;
    back.items.resize(3);
    EXPECT_TRUE(readWith<MarkedStreamReader>(bytes, [&](FieldVisitor& v) {
        FieldWalker(SmallRecord::getTypeDescriptor()).walk(&back, v);
    }));
    EXPECT_TRUE(back.items.empty());
}

TEST(RecordStreamGoldenTest, DefaultsCostOnePresenceBitEach) {
    SmallRecord record;
    const auto walk = [&](FieldVisitor& v) { FieldWalker(SmallRecord::getTypeDescriptor()).walk(&record, v); };
    // Compact: five bits in one separate byte, then the item count 0.
    EXPECT_EQ(writeWith<CompactStreamWriter>(walk), (Bytes{0x00, 0x00}));
}

// Damaged counts and markers, written by hand.
struct DamagedCase {
    const char* name;
    Bytes bytes;
};

class IntArrayRecord {
public:
    Array<int32_t> values;
    Array<int64_t> longs;
    void walk(FieldVisitor& v) {
        v.visitIntArray(values, "values");
        v.visitInt64Array(longs, "longs");
    }
};

// A count outside 0..16,777,214 is reported (with an empty text) and no element is read: the array keeps
// what it held and the walk goes on with the bytes after the count.
TEST(RecordStreamDamageTest, CountsOutOfRangeAreReportedAndReadingGoesOn) {
    const DamagedCase cases[] = {
        // varint 0x7FFFFFFF: far above the largest count
        {"huge count", {0xBF, 0xFF, 0xFF, 0xFF, 0x07, 0x01, 0, 0, 0, 0, 0, 0, 0, 9}},
        // varint -5
        {"negative count", {0x45, 0x01, 0, 0, 0, 0, 0, 0, 0, 9}},
        // 16,777,215 = 0xFFFFFF: one above the largest count
        {"count just over the limit", {0xBF, 0xFF, 0xFF, 0x0F, 0x01, 0, 0, 0, 0, 0, 0, 0, 9}},
    };
    for (const DamagedCase& c : cases) {
        IntArrayRecord record;
        record.values.add(1);
        bool read = false;
        EXPECT_EQ(test::errorsDuring([&] {
                      read = readWith<CompactStreamReader>(c.bytes, [&](FieldVisitor& v) { record.walk(v); });
                  }),
                  1)
            << c.name;
        EXPECT_TRUE(read) << c.name;
        ASSERT_EQ(record.values.count(), 1) << c.name;
        EXPECT_EQ(record.values[0], 1) << c.name;
        ASSERT_EQ(record.longs.count(), 1) << c.name;
        EXPECT_EQ(record.longs[0], 9) << c.name;
    }
}

TEST(RecordStreamDamageTest, CountsPastTheEndFailBeforeAllocating) {
    const DamagedCase cases[] = {
        // 1000 ints announced, three bytes follow
        {"count past the end", {0xA8, 0x0F, 0x01, 0x02, 0x03}},
        // two 8-byte longs announced, nine bytes follow
        {"long count past the end", {0x00, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const DamagedCase& c : cases) {
        IntArrayRecord record;
        record.values.add(1);
        EXPECT_FALSE(readWith<CompactStreamReader>(c.bytes, [&](FieldVisitor& v) { record.walk(v); })) << c.name;
        EXPECT_LE(record.values.capacity(), 1024) << c.name;
    }
}

TEST(RecordStreamDamageTest, LongArraysGrowAsElementsArrive) {
    IntArrayRecord record;
    for (int i = 0; i < 5000; ++i) {
        record.values.add(i * 3 - 7000);
    }
    const Bytes bytes = writeWith<CompactStreamWriter>([&](FieldVisitor& v) { record.walk(v); });
    IntArrayRecord back;
    ASSERT_TRUE(readWith<CompactStreamReader>(bytes, [&](FieldVisitor& v) { back.walk(v); }));
    ASSERT_EQ(back.values.count(), 5000);
    EXPECT_TRUE(std::equal(back.values.begin(), back.values.end(), record.values.begin()));
}

TEST(RecordStreamDamageTest, WrongMarkersFail) {
    SmallRecord record;
    record.items.push_back(Item{});
    const auto walk = [&](FieldVisitor& v) { FieldWalker(SmallRecord::getTypeDescriptor()).walk(&record, v); };
    const Bytes good = writeWith<MarkedStreamWriter>(walk);
    // The plain and compact forms carry no markers: read as marked they fail.
    for (const Bytes& bytes : {writeWith<CompactStreamWriter>(walk), writeWith<StreamRecordWriter>(walk)}) {
        SmallRecord back;
        EXPECT_FALSE(readWith<MarkedStreamReader>(bytes, [&](FieldVisitor& v) {
            FieldWalker(SmallRecord::getTypeDescriptor()).walk(&back, v);
        }));
    }
    // Each marker byte of the marked form replaced.
    for (size_t i = 0; i < good.size(); ++i) {
        if (good[i] < 102 || good[i] > 105) {
            continue;
        }
        Bytes damaged = good;
        damaged[i] = 0x55;
        SmallRecord back;
        EXPECT_FALSE(readWith<MarkedStreamReader>(damaged, [&](FieldVisitor& v) {
            FieldWalker(SmallRecord::getTypeDescriptor()).walk(&back, v);
        })) << "marker at " << i;
    }
}

TEST(RecordStreamDamageTest, CorruptCompressedJsonFails) {
    TestRecord original;
    original.extra.reset(new JsonObject());
    original.extra->asObject()->addString("key", String("some longer text to compress"));
    const Bytes bytes = kForms[0].write(original);
    TestRecord target;
    ASSERT_TRUE(kForms[0].read(bytes, target, nullptr));
    ASSERT_NE(target.extra, nullptr);
    EXPECT_TRUE(target.extra->equals(original.extra.get()));
    // Flip each byte of the stream in turn: some of them sit in the compressed block, and those must
    // fail (or decode to another valid text), never crash.
    int failures = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        Bytes damaged = bytes;
        damaged[i] ^= 0x5A;
        TestRecord back;
        failures += kForms[0].read(damaged, back, nullptr) ? 0 : 1;
    }
    EXPECT_GT(failures, 0);
}

TEST(RecordStreamChecksumTest, ChecksumSinkSeesTheSameWritesAsTheStream) {
    TestRecord record;
    fillTestRecord(record);
    ByteStream stream(64);
    ChecksumSink sink;
    encodeRecordCompact(record, stream);
    encodeRecordCompact(record, sink);
    EXPECT_EQ(sink.getChecksum(), stream.getChecksum());
    EXPECT_EQ(record.checksum(), sink.getChecksum());
    TestRecord other;
    fillTestRecord(other);
    other.level += 1;
    EXPECT_NE(other.checksum(), record.checksum());
}

TEST(RecordStreamChecksumTest, CopyFromGoesThroughTheCompactForm) {
    TestRecord source;
    fillTestRecord(source);
    TestRecord target;
    target.level = 77;
    ASSERT_TRUE(target.copyFrom(source));
    EXPECT_TRUE(target.equals(source));
}

TEST(RecordStreamHelpersTest, ReadVarIntArrayReadsWhatVisitIntArrayWrites) {
    IntArrayRecord record;
    for (const int32_t value : {0, 1, -1, 1 << 20, INT32_MIN}) {
        record.values.add(value);
    }
    ByteStream stream(16);
    CompactStreamWriter writer(&stream);
    writer.visitIntArray(record.values, "values");
    stream.rewindForReading();
    Array<int32_t> back;
    ASSERT_TRUE(readVarIntArray(stream, back));
    ASSERT_EQ(back.count(), 5);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), record.values.begin()));

    // A count out of range is reported; nothing is read into the array, and the stream stays after the count.
    const Bytes tooMany = {0xBF, 0xFF, 0xFF, 0x0F, 0x01}; // 16,777,215
    ByteStream damaged(tooMany.data(), static_cast<int32_t>(tooMany.size()));
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(readVarIntArray(damaged, back)); }), 1);
    EXPECT_EQ(back.count(), 5);
    EXPECT_EQ(damaged.getPosition(), 4);
    // A count the data cannot hold fails the read.
    const Bytes pastEnd = {0x05, 0x01};
    ByteStream cut(pastEnd.data(), static_cast<int32_t>(pastEnd.size()));
    EXPECT_FALSE(readVarIntArray(cut, back));
}

TEST(RecordStreamHelpersTest, ByteBuffers) {
    ByteArray none;
    ByteArray empty;
    empty.copyFrom(nullptr, 0);
    const char bytes[] = {1, 2};
    ByteArray two(bytes, 2);
    const char high[] = {static_cast<char>(0xFF)};
    ByteArray negative(high, 1);
    EXPECT_EQ(byteBufferHash(none), 0u);
    EXPECT_EQ(byteBufferHash(empty), 1u);
    EXPECT_EQ(byteBufferHash(two), 994u);
    EXPECT_EQ(byteBufferHash(negative), 30u); // 31 - 1: bytes count as signed

    // Written and read back: none stays none, empty stays empty.
    for (ByteArray* buffer : {&none, &empty, &two}) {
        ByteStream stream(8);
        StreamRecordWriter writer(&stream);
        writer.visitBytes(*buffer, "b");
        stream.rewindForReading();
        ByteArray back(bytes, 1);
        ASSERT_TRUE(readByteBuffer(stream, back));
        EXPECT_EQ(back.length(), buffer->length());
        EXPECT_EQ(byteBufferHash(back), byteBufferHash(*buffer));
    }
}

// Records holding references, in a list longer than the walk reserves up front: the list grows (and moves
// its elements) while it is read, so the references in it must not stay queued by address.
struct RefItem {
    IdRef ref;
    Array<int64_t> memberIds;
    Array<void*> members;
};

void walkRefItems(FieldVisitor& visitor, std::vector<RefItem>& items) {
    static const VectorOps<RefItem> ops;
    visitContainerElements(visitor, ops, &items, "items", [&](int32_t i) {
        RefItem& item = items[static_cast<size_t>(i)];
        if (visitor.beginElementObject()) {
            visitor.visitIdRef(item.ref, "ref", kFriendKind);
            visitor.visitIdRefArray(item.memberIds, item.members, "members", -1);
            visitor.endObject();
        }
    });
}

TEST_P(RecordStreamTest, ReferencesInGrowingListsAreResolvedAtOnce) {
    constexpr int kCount = 3000;
    std::vector<RefItem> items(kCount);
    std::vector<Circle> objects(kCount);
    MapResolver resolver;
    for (int i = 0; i < kCount; ++i) {
        items[static_cast<size_t>(i)].ref.setId(700'000 + i);
        items[static_cast<size_t>(i)].memberIds.add(700'000 + i);
        resolver.objects[700'000 + i] = &objects[static_cast<size_t>(i)];
    }
    ByteStream stream(64);
    const std::unique_ptr<FieldVisitor> writer = GetParam().makeWriter(&stream);
    walkRefItems(*writer, items);
    const Bytes bytes = bytesOf(stream);

    ByteStream input(bytes.data(), static_cast<int32_t>(bytes.size()));
    const std::unique_ptr<FieldVisitor> reader = GetParam().makeReader(&input, &resolver);
    std::vector<RefItem> back; // empty: the walk grows it past 1024 elements
    walkRefItems(*reader, back);
    reader->resolveRefs(resolver); // nothing queued points into the moved elements
    ASSERT_FALSE(reader->hasFailed());
    ASSERT_EQ(back.size(), items.size());
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(back[static_cast<size_t>(i)].ref.target, &objects[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(back[static_cast<size_t>(i)].members.count(), 1);
        ASSERT_EQ(back[static_cast<size_t>(i)].members[0], &objects[static_cast<size_t>(i)]) << i;
    }
}

// A list element whose members are all plain values: the direct path writes such lists as runs.
struct FlatItem {
    int32_t id = 0;
    int64_t big = 0;
    float weight = 0.0f;
    String name;
    bool on = false;
    bool off = false;
    bool operator==(const FlatItem& other) const = default;

    static const TypeDescriptor* getTypeDescriptor() { return describeType<FlatItem>("RecordTest.FlatItem"); }
    static void describeFields(FieldListBuilder<FlatItem>& fields) {
        fields.add("id", &FlatItem::id)
            .add("big", &FlatItem::big)
            .add("weight", &FlatItem::weight)
            .add("name", &FlatItem::name)
            .add("on", &FlatItem::on)
            .add("off", &FlatItem::off);
    }
};

struct FlatList {
    int32_t level = 0;
    bool flag = false;
    String title;
    std::vector<FlatItem> items;
    int32_t after = 0;

    static const TypeDescriptor* getTypeDescriptor() { return describeType<FlatList>("RecordTest.FlatList"); }
    static void describeFields(FieldListBuilder<FlatList>& fields) {
        fields.add("level", &FlatList::level)
            .add("flag", &FlatList::flag)
            .add("title", &FlatList::title)
            .add("items", &FlatList::items)
            .add("after", &FlatList::after);
    }
};

TEST_P(RecordStreamTest, ListsOfPlainElementsMatchTheWalkInBytesAndChecksum) {
    struct Case {
        const char* name;
        int count;
        int textLength; // of every second element's name
        int32_t capacity;
    };
    const Case cases[] = {
        {"one element", 1, 4, 16},
        {"more elements than one run of record writes", 700, 6, 64},
        {"texts past the inline copy grow the stream mid-run", 300, 300, 16},
    };
    const TypeDescriptor* type = FlatList::getTypeDescriptor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatList list;
        list.level = 9;
        list.flag = true;
        list.title = "flat";
        list.after = -4;
        for (int i = 0; i < c.count; ++i) {
            FlatItem item;
            item.id = i * 37 - 1000;
            item.big = i % 5 == 0 ? 0 : (int64_t{i} << 33) * (i % 2 == 0 ? 1 : -1);
            item.weight = i % 4 == 0 ? 0.0f : 0.5f * static_cast<float>(i);
            item.name = i % 2 == 0 ? String() : String(std::string(static_cast<size_t>(c.textLength), 'a' + i % 26).c_str());
            item.on = i % 2 == 1;
            item.off = i % 3 == 0;
            list.items.push_back(item);
        }
        ByteStream direct(c.capacity);
        GetParam().writeDirectTo(&direct, &list, type);
        ByteStream walked(c.capacity);
        const std::unique_ptr<FieldVisitor> writer = GetParam().makeWriter(&walked);
        FieldWalker(type).walk(&list, *writer);
        ChecksumSink sink;
        GetParam().writeDirectTo(&sink, &list, type);

        EXPECT_EQ(bytesOf(direct), bytesOf(walked));
        EXPECT_EQ(direct.getChecksum(), walked.getChecksum());
        EXPECT_EQ(sink.getChecksum(), walked.getChecksum());
        EXPECT_EQ(direct.getBitIndex(), walked.getBitIndex());
        EXPECT_EQ(direct.getSeparateBitIndex(), walked.getSeparateBitIndex());
        EXPECT_FALSE(direct.hasFailed());

        FlatList back;
        ASSERT_TRUE(GetParam().readDirect(bytesOf(direct), &back, type));
        EXPECT_EQ(back.items, list.items);
        EXPECT_EQ(back.after, list.after);
    }
}

} // namespace
} // namespace ql
