#include "app/BinaryFieldWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Array.h"
#include "LogCapture.h"
#include "core/LongId.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "reflection/IdRef.h"

namespace ql {
namespace {

std::vector<uint8_t> bytesOf(const BinaryFieldBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.length());
}

TEST(BinaryFieldBufferTest, VarIntsUseTheWireForm) {
    const struct {
        int32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {{-64, {0xC0, 0x7F}}, {-63, {0x41}}, {63, {0x3F}}, {64, {0x80, 0x01}}, {0, {0x00}}};
    for (const auto& c : cases) {
        BinaryFieldBuffer buffer;
        buffer.writeVarInt(c.value);
        EXPECT_EQ(bytesOf(buffer), c.bytes) << c.value;
    }
}

TEST(BinaryFieldBufferTest, FixedWidthValuesAreBigEndian) {
    BinaryFieldBuffer buffer;
    buffer.writeInt(0x01020304);
    buffer.writeInt24(0x0A0B0C);
    buffer.writeShort(0x0D0E);
    buffer.writeByte(0x0F);
    buffer.writeLong(0x1112131415161718);
    buffer.writeFloat(1.0f);
    buffer.writeBytes(nullptr, 3);
    buffer.writeString(String("ab"));
    buffer.writeStringPointer(nullptr);
    const std::vector<uint8_t> expected = {1,    2,    3,    4,    0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11,
                                           0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x3F, 0x80, 0,    0,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    2,    'a',  'b',  0xFF,
                                           0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytesOf(buffer), expected);
}

TEST(BinaryFieldBufferTest, SeparateBooleansKeepTheirByteAcrossOtherWrites) {
    BinaryFieldBuffer buffer;
    for (int i = 0; i < 9; ++i) {
        buffer.writeBooleanSeparate(i % 2 == 0);
        if (i == 2) buffer.writeInt(7);
    }
    // Booleans 1-8 (true, false, ...) in the first byte, the int after it, the ninth in a new byte.
    EXPECT_EQ(bytesOf(buffer), (std::vector<uint8_t>{0x55, 0, 0, 0, 7, 0x01}));
    BinaryFieldBuffer adjacent;
    adjacent.writeBoolean(true);
    adjacent.writeBoolean(true);
    adjacent.writeByte(9); // ends the run
    adjacent.writeBoolean(true);
    EXPECT_EQ(bytesOf(adjacent), (std::vector<uint8_t>{0x03, 9, 0x01}));
    // A separate boolean ends the packed run too, also when it only sets a bit of its open byte.
    BinaryFieldBuffer mixed;
    mixed.writeBooleanSeparate(false); // opens the separate byte
    mixed.writeBoolean(true);
    mixed.writeBooleanSeparate(true); // bit 1 of the first byte
    mixed.writeBoolean(true);         // a new packed byte
    EXPECT_EQ(bytesOf(mixed), (std::vector<uint8_t>{0x02, 0x01, 0x01}));
}

TEST(BinaryFieldBufferTest, GrowthAndTheTextLimit) {
    BinaryFieldBuffer buffer;
    EXPECT_EQ(buffer.capacity(), 0);
    buffer.writeInt(1);
    EXPECT_EQ(buffer.capacity(), 104);
    const std::string limit(900000, 'x');
    buffer.writeString(String(limit.c_str()));
    EXPECT_EQ(buffer.length(), 4 + 4 + 900000);
    const std::string over(900001, 'x');
    const int32_t before = buffer.length();
    buffer.writeString(String(over.c_str()));
    EXPECT_EQ(buffer.length(), before + 4); // only the -1
    EXPECT_FALSE(buffer.hasFailed());
}

int g_hookCalls = 0;

// A row's reference is its id from the resolver; a row whose own id names no row is reported (through the
// error hook as well) and its id is written all the same; no row writes 0 without a report.
TEST(BinaryFieldWriterTest, ARowReferenceTestsTheRowAndWritesItsIdAnyway) {
    struct FixedIds final : IdResolver {
        void* lookup(int64_t) override { return nullptr; }
        int64_t idOfRow(const GameData* row) override { return row != nullptr ? 300 : 0; }
    } ids;
    DataTable table(nullptr, 3);
    GameData attached(&table);
    GameData detached(nullptr);
    const struct {
        const char* name;
        GameData* row;
        int errors;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"attached", &attached, 0, {0xAC, 0x04}},
        {"detached", &detached, 1, {0xAC, 0x04}},
        {"none", nullptr, 0, {0x00}},
    };
    const ErrorHook previous = errorHook();
    setErrorHook([](const char*) { ++g_hookCalls; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryFieldBuffer buffer;
        BinaryFieldWriter writer(&buffer, &ids);
        g_hookCalls = 0;
        GameData* returned = nullptr;
        EXPECT_EQ(test::errorsDuring([&] { returned = writer.visitDataRow(c.row, "row", -1); }), c.errors);
        EXPECT_EQ(g_hookCalls, c.errors);
        EXPECT_EQ(returned, c.row);
        EXPECT_EQ(bytesOf(buffer), c.bytes);
    }
    setErrorHook(previous);
}

TEST(BinaryFieldWriterTest, VisitsWriteEveryValueInOrderAndReturnThem) {
    BinaryFieldBuffer buffer;
    BinaryFieldWriter writer(&buffer);
    EXPECT_EQ(writer.visitInt(64, "a", 0), 64);
    EXPECT_TRUE(writer.visitBool(true, "b", false));
    LongId id(1, 2);
    writer.visitLongId(id, "id");
    Array<int32_t> ints;
    ints.add(5);
    ints.add(-1);
    writer.visitIntArray(ints, "ints");
    IdRef ref;
    writer.visitIdRef(ref, "ref", -1);
    ref.setId(300);
    writer.visitIdRef(ref, "ref", -1);
    EXPECT_EQ(writer.beginArray(2, "list"), 2);
    writer.visitInt64Element(-1);
    const std::vector<uint8_t> expected = {
        0x80, 0x01,                   // 64
        0x05,                         // flags: true, (absent ref), present ref
        0x82, 0x80, 0x80, 0x80, 0x20, // LongId (1 << 32 | 2) as a varlong: low 6 bits, then 7 a byte
        0x02, 0x05, 0x7F,             // int array: count 2, 5, -1
        0xAC, 0x04,                   // 300
        0x02,                         // count
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytesOf(buffer), expected);
    writer.detach();
    EXPECT_EQ(writer.visitInt(5, "x", 0), 5); // nothing written any more
    EXPECT_EQ(buffer.length(), static_cast<int32_t>(expected.size()));
}

// An int held by pointer goes as four bytes, high byte first (a plain int is a varint); a null
// pointer writes 0 and the pointed int is left as it was.
TEST(BinaryFieldWriterTest, AnIntHeldByPointerIsWrittenWhole) {
    BinaryFieldBuffer buffer;
    BinaryFieldWriter writer(&buffer);
    int32_t value = 300;
    int32_t negative = -2;
    writer.visitIntPointer(&value, "p");
    writer.visitIntPointer(&negative, "n");
    writer.visitIntPointer(nullptr, "none");
    EXPECT_EQ(bytesOf(buffer), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x2C, 0xFF, 0xFF, 0xFF, 0xFE,
                                                     0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(value, 300);
    EXPECT_EQ(negative, -2);
}

} // namespace
} // namespace ql
