/*
 * Runs visitFieldByType and visitObject over sample records with a TraceVisitor, then compares the
 * visitor's trace, the record, or both. With nothing scripted the visitor acts as a writer and
 * hands back each value it is given; with named, counts or elements filled in it acts as a reader
 * whose answers are stored in the record. In the trace, braces enclose objects, square brackets
 * enclose arrays and # stands in for the name of an array element. The last tests also install a
 * process-wide provider of the resource queue, which their fixture removes again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReflectionTestTypes.h"
#include "TraceVisitor.h"
#include "core/Log.h"
#include "reflection/FieldWalker.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql::test {
namespace {

// Searches the descriptor of ReflTestAllKinds only, so the result fits no other record type; tests
// on other records call findField on their own descriptor.
const FieldDescriptor& fieldOf(const char* name) {
    const FieldDescriptor* field = ReflTestAllKinds::getTypeDescriptor()->findField(name);
    EXPECT_NE(field, nullptr) << name;
    return *field;
}

// Returns the visitor's whole trace so far, not just this field's part, so a visitor used for
// several fields gives one joined text. No enclosing object is opened, which is why scripted names
// here have no "r." prefix.
std::string visitOne(ReflTestAllKinds& record, const char* name, TraceVisitor& visitor) {
    visitFieldByType(&record, fieldOf(name), visitor);
    return visitor.joined();
}

// Builds a new record on each call, so a test can compare a visited record with an untouched one.
// The i64 value is too large for 32 bits, so a narrowing on the way would show.
ReflTestAllKinds sampleRecord() {
    ReflTestAllKinds record;
    record.i32 = -3;
    record.i64 = 1234567890123LL;
    record.f = 0.25f;
    record.s = "text";
    record.stds = "std";
    record.b = true;
    record.v2 = {1.0f, 2.0f};
    record.v3 = {1.0f, 2.0f, 3.0f};
    record.iv2 = {4, 5};
    record.iv3 = {6, 7, 8};
    record.pair = ResourceNamePair(String("sc/ui.sc"), String("button"));
    record.resource = "sc/bg.sc";
    record.colour = 0x80FF0000u;
    return record;
}

// Writing: each single-value code goes through the operation that fits it, under the field's name.
TEST(FieldVisitByTypeTest, SingleValuesGoThroughTheFittingOperation) {
    struct Case {
        const char* field;
        const char* trace;
    };
    // The colour line follows from 0x80FF0000: its bytes, from the lowest, are b, g, r and a, so r
    // is 255 / 255 = 1 and a is 128 / 255 = 0.501961.
    const Case cases[] = {
        {"i32", "int i32=-3 def 0"},
        {"i64", "i64 i64=1234567890123 def 0"},
        {"f", "float f=0.25 def 0"},
        {"s", "str s=text def ''"},
        {"stds", "str stds=std def ''"},
        {"b", "bool b=true def false"},
        {"v2", "{v2 | float x=1 def 0 | float y=2 def 0 | }"},
        {"v3", "{v3 | float x=1 def 0 | float y=2 def 0 | float z=3 def 0 | }"},
        {"iv2", "{iv2 | int x=4 def 0 | int y=5 def 0 | }"},
        {"iv3", "{iv3 | int x=6 def 0 | int y=7 def 0 | int z=8 def 0 | }"},
        {"pair", "{pair | str file=sc/ui.sc def '' | str name=button def '' | }"},
        {"resource", "str resource=sc/bg.sc def ''"},
        {"colour", "{colour | float b=0 def 0 | float g=0 def 0 | float r=1 def 0 | float a=0.501961 def 0 | }"},
    };
    for (const Case& c : cases) {
        ReflTestAllKinds record = sampleRecord();
        TraceVisitor writer;
        EXPECT_EQ(visitOne(record, c.field, writer), c.trace) << c.field;
        // A writer returns every value unchanged, so the record is unchanged.
        const ReflTestAllKinds original = sampleRecord();
        EXPECT_EQ(record.i32, original.i32);
        EXPECT_EQ(record.v3, original.v3);
        EXPECT_EQ(record.colour, original.colour) << c.field;
        EXPECT_EQ(record.pair, original.pair);
    }
}

TEST(FieldVisitByTypeTest, ReadingStoresEveryKind) {
    ReflTestAllKinds record;
    TraceVisitor reader;
    reader.named = {
        {"r.i32", "42"},        {"r.i64", "-9000000000"}, {"r.f", "2.5"},        {"r.s", "read"},
        {"r.stds", "std read"}, {"r.b", "true"},          {"r.v2.y", "7.5"},     {"r.v3.z", "-1"},
        {"r.iv2.x", "3"},       {"r.iv3.z", "12"},        {"r.pair.file", "file://a.sc"},
        {"r.pair.name", "n"},   {"r.resource", "res.sc"}, {"r.colour.r", "1"},   {"r.colour.a", "1"},
    };
    // visitObject opens the record as "r", so scripted names are full paths such as r.v2.y. A
    // component without a scripted answer keeps the value it had.
    visitObject(&record, "r", ReflTestAllKinds::getTypeDescriptor(), reader);

    EXPECT_EQ(record.i32, 42);
    EXPECT_EQ(record.i64, -9000000000LL);
    EXPECT_EQ(record.f, 2.5f);
    EXPECT_EQ(record.s, "read");
    EXPECT_EQ(record.stds, "std read");
    EXPECT_TRUE(record.b);
    EXPECT_EQ(record.v2[1], 7.5f);
    EXPECT_EQ(record.v3[2], -1.0f);
    EXPECT_EQ(record.iv2[0], 3);
    EXPECT_EQ(record.iv3[2], 12);
    EXPECT_EQ(record.pair.getFile(), "a.sc"); // the scheme prefix is dropped
    EXPECT_EQ(record.pair.getName(), "n");
    EXPECT_EQ(record.resource, "res.sc");
    // Only r and a are scripted, both as 1, and scale to 255; b and g stay 0.
    EXPECT_EQ(record.colour, 0xFFFF0000u);
}

TEST(FieldVisitByTypeTest, ReservedAndUnknownCodesReadAndWriteNothing) {
    ReflTestAllKinds record = sampleRecord();
    TraceVisitor visitor;
    for (int32_t code : {12, 16, 100}) {
        // A copy of the descriptor, so the shared one keeps its type code. It still refers to i32,
        // so a stray read or write would show in the trace or change the -3.
        FieldDescriptor field = fieldOf("i32");
        field.typeCode = code;
        visitFieldByType(&record, field, visitor);
    }
    EXPECT_TRUE(visitor.trace.empty());
    EXPECT_EQ(record.i32, -3);
}

TEST(FieldVisitByTypeTest, EmptyResourcePathReadKeepsTheOldPath) {
    ReflTestAllKinds record = sampleRecord();
    TraceVisitor reader;
    reader.named = {{"resource", ""}};
    visitOne(record, "resource", reader);
    EXPECT_EQ(record.resource, "sc/bg.sc");
}

TEST(FieldVisitByTypeTest, RefusedComponentObjectLeavesTheValue) {
    ReflTestAllKinds record = sampleRecord();
    TraceVisitor reader;
    reader.refuse = {"v3"};
    reader.named = {{"v3.x", "100"}};
    // A refused object is neither filled nor closed: the trace ends at the opening brace, and the
    // scripted 100 for x is never asked for.
    EXPECT_EQ(visitOne(record, "v3", reader), "{v3");
    EXPECT_EQ(record.v3[0], 1.0f);
}

// Colours: every byte survives byte / 255 * 255; read components are clamped to 0..1 before scaling.
TEST(FieldVisitByTypeTest, ColourBytesRoundTripAndReadComponentsAreClamped) {
    // The multiplication repeats one byte in all four channels, for example 0x7F becomes
    // 0x7F7F7F7F. Trying all 256 values catches a conversion that truncates instead of returning
    // the same byte, such as 128 coming back as 127.
    for (uint32_t byte = 0; byte < 256; ++byte) {
        ReflTestAllKinds record;
        record.colour = byte * 0x01010101u;
        TraceVisitor writer;
        visitOne(record, "colour", writer);
        ASSERT_EQ(record.colour, byte * 0x01010101u) << byte;
    }
    ReflTestAllKinds record;
    record.colour = 0x80FF0000u; // bytes 0, 0, 255, 128 from the lowest
    TraceVisitor reader;
    reader.named = {{"colour.b", "1.5"}, {"colour.g", "-0.2"}, {"colour.r", "nan"}};
    visitOne(record, "colour", reader);
    // b is clamped from 1.5 to 1 and gives 0xFF, g is clamped from -0.2 to 0, and a NaN for r also
    // ends as 0. The alpha has no scripted answer and keeps 0x80.
    EXPECT_EQ(record.colour, 0x800000FFu);
}

TEST(FieldVisitByTypeTest, VectorReadGrowsAndVisitsEveryElementInOrder) {
    ReflTestAllKinds record;
    record.intVector = {1, 2};
    TraceVisitor reader;
    reader.counts = {{"intVector", 4}};
    reader.elements = {"10", "20", "30", "40"};
    // The visitor is offered the old count, 2, and answers 4. Each element is visited with its
    // current value, so the two new ones appear as 0 before 30 and 40 are stored.
    EXPECT_EQ(visitOne(record, "intVector", reader), "[intVector 2 | int# 1 | int# 2 | int# 0 | int# 0 | ]");
    EXPECT_EQ(record.intVector, (std::vector<int32_t>{10, 20, 30, 40}));
}

TEST(FieldVisitByTypeTest, ArrayGrownByAReaderGetsExactlyTheNewCapacity) {
    ReflTestAllKinds record;
    record.intArray.add(1);
    record.intArray.add(2);
    // Adding leaves spare room, which would let the visit grow the count without allocating. The
    // array is therefore replaced by one with capacity 2, so that reading five elements has to
    // enlarge it.
    ASSERT_EQ(record.intArray.capacity(), 5);
    record.intArray.resize(2);
    Array<int32_t> small;
    small.add(1);
    small.add(2);
    // a fresh two-element array with capacity 2 (a copy has exactly its count)
    record.intArray = Array<int32_t>(small);
    ASSERT_EQ(record.intArray.capacity(), 2);
    TraceVisitor reader;
    reader.counts = {{"intArray", 5}};
    reader.elements = {"5", "6", "7", "8", "9"};
    visitOne(record, "intArray", reader);
    EXPECT_EQ(record.intArray.count(), 5);
    EXPECT_EQ(record.intArray.capacity(), 5);
    EXPECT_EQ(record.intArray[4], 9);
}

// A count of 0 or -1 means the array was not left open: the container is emptied and the trace has
// no closing bracket. The numbers in the trace are the sizes before the read.
TEST(FieldVisitByTypeTest, CountBelowOneEmptiesWithoutEndArray) {
    for (int32_t count : {0, -1}) {
        ReflTestAllKinds record;
        record.intVector = {1, 2, 3};
        record.intArray.add(4);
        record.stdStringVector = {"x"};
        TraceVisitor reader;
        reader.counts = {{"intVector", count}, {"intArray", count}, {"stdStringVector", count}};
        visitOne(record, "intVector", reader);
        visitOne(record, "intArray", reader);
        visitOne(record, "stdStringVector", reader);
        EXPECT_EQ(reader.joined(), "[intVector 3 | [intArray 1 | [stdStringVector 1");
        EXPECT_TRUE(record.intVector.empty());
        EXPECT_EQ(record.intArray.count(), 0);
        EXPECT_TRUE(record.stdStringVector.empty());
    }
}

TEST(FieldVisitByTypeTest, ElementRulesOfTheOtherContainerKinds) {
    ReflTestAllKinds record;
    record.boolVector = {true, false, true};
    record.pairVector = {ResourceNamePair(String("a.sc"), String("x"))};
    record.pathVector = {ResourcePath("p1"), ResourcePath("p2")};
    record.colourVector = {0xFF000000u};
    record.v3Array.add({1.0f, 2.0f, 3.0f});
    record.i64Vector = {5000000000LL};
    // One writer visits six fields, so the expected text is a single trace. Pairs, colours and
    // vectors are opened as unnamed objects with named components, while booleans, paths and
    // 64-bit integers are single unnamed values.
    TraceVisitor writer;
    for (const char* name : {"boolVector", "pairVector", "pathVector", "colourVector", "v3Array", "i64Vector"}) {
        visitOne(record, name, writer);
    }
    EXPECT_EQ(writer.joined(),
              "[boolVector 3 | bool# true | bool# false | bool# true | ]"
              " | [pairVector 1 | {# | str file=a.sc def '' | str name=x def '' | } | ]"
              " | [pathVector 2 | str# p1 | str# p2 | ]"
              " | [colourVector 1 | {# | float b=0 def 0 | float g=0 def 0 | float r=0 def 0 | float a=1 def 0 | } | ]"
              " | [v3Array 1 | {# | float x=1 def 0 | float y=2 def 0 | float z=3 def 0 | } | ]"
              " | [i64Vector 1 | i64# 5000000000 | ]");

    TraceVisitor reader;
    reader.counts = {{"boolVector", 2}, {"pathVector", 2}};
    // Both visits draw on this one list in order: the first two entries go to boolVector, which
    // shrinks from three elements to two, and the last two to pathVector.
    reader.elements = {"false", "true", "", "p9"};
    visitOne(record, "boolVector", reader);
    visitOne(record, "pathVector", reader);
    EXPECT_EQ(record.boolVector, (std::vector<bool>{false, true}));
    // an empty element read keeps the old path; a non-empty one replaces it
    EXPECT_EQ(record.pathVector[0], "p1");
    EXPECT_EQ(record.pathVector[1], "p9");
}

TEST(FieldVisitByTypeTest, RecordArrayElementsAreObjectsOfTheirFields) {
    ReflTestDerived record;
    TraceVisitor reader;
    reader.counts = {{"path", 2}};
    reader.named = {{"#.x", "3"}}; // element objects are open as "#"
    visitFieldByType(&record, *ReflTestDerived::getTypeDescriptor()->findField("path"), reader);
    // The trace shows each new element's values before the read, hence x=0. Both elements are open
    // under the same name, so the one scripted answer sets x to 3 in each.
    EXPECT_EQ(reader.joined(), "[path 0 | {# | int x=0 def 0 | int y=0 def 0 | } | {# | int x=0 def 0 | int y=0 def 0 | } | ]");
    ASSERT_EQ(record.path.size(), 2u);
    EXPECT_EQ(record.path[0].x, 3);
    EXPECT_EQ(record.path[1].x, 3);
}

TEST(FieldVisitByTypeTest, AccessorVectorIsSetAlsoWhenEmptied) {
    ReflTestAccessors record;
    record.setNames({String("a"), String("b")});
    // setNames above has already been counted, so the counter is cleared to leave only the call
    // made by the visit. That call is needed even for an empty result, or the record would keep
    // its old names.
    record.setCalls = 0;
    TraceVisitor reader;
    reader.counts = {{"names", 0}};
    visitFieldByType(&record, *ReflTestAccessors::getTypeDescriptor()->findField("names"), reader);
    EXPECT_TRUE(record.getNames().empty());
    EXPECT_EQ(record.setCalls, 1);
}

TEST(FieldVisitByTypeTest, OutOfRangeCountIsReportedAndEmptiesTheContainer) {
    ReflTestAllKinds record;
    record.intVector = {1};
    TraceVisitor reader;
    // One more than the largest accepted count. Unlike a count of 0 or -1, the array counts as
    // opened here, so the trace does end with a closing bracket.
    reader.counts = {{"intVector", kMaxVisitedElements + 1}};
    // The error counter is shared, so it is cleared to count only what this visit reports.
    resetLogCounters();
    visitOne(record, "intVector", reader);
    EXPECT_EQ(getErrorCount(), 1);
    EXPECT_TRUE(record.intVector.empty());
    EXPECT_EQ(reader.joined(), "[intVector 1 | ]");
}

TEST(FieldVisitByTypeTest, LargeCountGrowsAsElementsArriveAndStopsWhenTheReaderFails) {
    ReflTestAllKinds record;
    TraceVisitor reader;
    // The reader announces ten million elements but fails after 3000. Sizing the vector from the
    // count would reserve about 40 MB up front; the capacity check below shows that memory follows
    // the elements that really arrive. The array is still closed after the failure.
    reader.counts = {{"intVector", 10000000}};
    reader.failAfterElements = 3000;
    visitOne(record, "intVector", reader);
    EXPECT_EQ(record.intVector.size(), 3000u);
    EXPECT_LT(record.intVector.capacity(), 10000u);
    EXPECT_EQ(reader.trace.back(), "]");
}

// Records which of the two methods was called and with what path. A " ?" is appended unless all
// four numbers are -1 and the flag is false, so comparing with plain texts checks those arguments
// too.
class RecordingQueue : public ResourceLoadQueue {
public:
    void add(const char* path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) override {
        added.push_back(std::string("add ") + path + (a == -1 && b == -1 && c == -1 && d == -1 && !flag ? "" : " ?"));
    }
    void addPath(const String& path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) override {
        added.push_back(std::string("addPath ") + path.c_str() + (a == -1 && b == -1 && c == -1 && d == -1 && !flag ? "" : " ?"));
    }
    std::vector<std::string> added;
};

// Not owned; null means that no batch is current. It is a global because the provider is a plain
// function pointer and cannot carry a reference to the fixture.
RecordingQueue* gCurrentQueue = nullptr;
ResourceLoadQueue* currentTestQueue() {
    return gCurrentQueue;
}

class ResourceQueueTest : public ::testing::Test {
protected:
    void SetUp() override { setCurrentResourceQueueProvider(&currentTestQueue); }
    // The queue is a member of the fixture and dies with it, so the global pointer and the
    // provider are cleared before the next test can reach them.
    void TearDown() override {
        gCurrentQueue = nullptr;
        setCurrentResourceQueueProvider(nullptr);
    }
    RecordingQueue queue;
};

TEST_F(ResourceQueueTest, ResourceMembersAreQueuedOnlyWhileABatchIsCurrent) {
    ReflTestAllKinds record = sampleRecord();
    record.pairVector = {ResourceNamePair(String("b.sc"), String("y")), ResourceNamePair()};
    record.pathVector = {ResourcePath("c.sc")};
    TraceVisitor writer;
    // The provider is installed but returns null here, so the visit finds no queue to add to.
    visitObject(&record, "r", ReflTestAllKinds::getTypeDescriptor(), writer);
    EXPECT_TRUE(queue.added.empty());

    gCurrentQueue = &queue;
    // The provider reads the global again when asked, so setting the pointer is enough to start
    // queueing. Pairs go through addPath with their file and plain paths through add, in the order
    // the fields are visited.
    visitObject(&record, "r", ReflTestAllKinds::getTypeDescriptor(), writer);
    // empty paths are not queued
    EXPECT_EQ(queue.added, (std::vector<std::string>{"addPath sc/ui.sc", "add sc/bg.sc", "addPath b.sc", "add c.sc"}));
}

TEST_F(ResourceQueueTest, WithoutProviderNothingIsQueued) {
    // Undoes the registration from SetUp. The pointer is then set on purpose, to show that a queue
    // is not reached without a provider.
    setCurrentResourceQueueProvider(nullptr);
    gCurrentQueue = &queue;
    ReflTestAllKinds record = sampleRecord();
    TraceVisitor writer;
    visitObject(&record, "r", ReflTestAllKinds::getTypeDescriptor(), writer);
    EXPECT_TRUE(queue.added.empty());
    EXPECT_EQ(currentResourceQueue(), nullptr);
}

} // namespace
} // namespace ql::test
