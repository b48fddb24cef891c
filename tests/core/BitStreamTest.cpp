/*
 * Checks a bit-packed stream from both sides: the exact bits a write puts down, and the values
 * that come back once reset() has rewound it. Fields carry no type or width, so a reader must
 * repeat the writer's calls in the same order and with the same widths. Numbers that do not fit
 * are clamped and counted as logged errors, which keeps the later fields in step. Row references
 * are turned back into rows by a resolver that has to be installed before they are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BitStream.h"
#include "core/DataReference.h"
#include "core/Log.h"

namespace ql {
namespace {

// The bits of the first `count` stream bits, as '0'/'1' in stream order.
std::string bitsOf(const BitStream& s, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Bit 0 of a byte comes first, so 0x0D reads as 1, 0, 1, 1.
        out += ((s.getBuffer()[i / 8] >> (i % 8)) & 1) != 0 ? '1' : '0';
    }
    return out;
}

TEST(BitStreamWriter, PacksLeastSignificantBitFirstAndCountsTheOpenByte) {
    BitStream s(16);
    // 5 takes bits 0 to 2 and the 1 goes to bit 3: 5 + 8 = 0x0D.
    s.writeUInt(5, 3).writeUInt(1, 1);
    EXPECT_EQ(s.getBuffer()[0], 0x0D);
    EXPECT_EQ(s.getLength(), 1u);
    BitStream eight(16);
    eight.writeUInt(0xA5, 8);
    // Eight bits fill byte 0 and move the position to byte 1, which counts although it is still
    // empty.
    EXPECT_EQ(eight.getLength(), 2u);
    EXPECT_EQ(eight.getBuffer()[1], 0);
}

TEST(BitStreamWriter, EachFormWritesItsBitsAndClampsWithAReport) {
    struct Case {
        const char* name;
        void (*write)(BitStream&);
        const char* bits;
        int errors;
    };
    // A signed value is a sign bit, 1 for zero and above, then the magnitude: -3 in 4 gives 0 and
    // 1100. A variable one starts with its width minus one: 65535 in 4 gives 1111, then 16 ones.
    // The optional form is a single 1 for zero, otherwise a 0 and the variable form. Global id
    // 6000012 is table 6 in 5 bits (01100), then row 12 as width 4 (1100) and value 0011.
    const Case cases[] = {
        {"uint 40 in 5 is 31", [](BitStream& s) { s.writeUInt(40, 5); }, "11111", 1},
        {"uint -1 in 5 is 0", [](BitStream& s) { s.writeUInt(-1, 5); }, "00000", 1},
        {"int -3 in 4", [](BitStream& s) { s.writeInt(-3, 4); }, "01100", 0},
        {"int 0 in 4", [](BitStream& s) { s.writeInt(0, 4); }, "10000", 0},
        {"int -16 in 4 is -15", [](BitStream& s) { s.writeInt(-16, 4); }, "01111", 1},
        {"var 0 in 4", [](BitStream& s) { s.writeVarUInt(0, 4); }, "00000", 0},
        {"var 65535 in 4", [](BitStream& s) { s.writeVarUInt(65535, 4); }, "11111111111111111111", 0},
        {"var 70000 in 4 is 65535", [](BitStream& s) { s.writeVarUInt(70000, 4); }, "11111111111111111111", 1},
        {"var 300 in 3 is 255", [](BitStream& s) { s.writeVarUInt(300, 3); }, "11111111111", 1},
        {"optvar 0", [](BitStream& s) { s.writeOptionalVarUInt(0, 4); }, "1", 0},
        {"optvar 1", [](BitStream& s) { s.writeOptionalVarUInt(1, 4); }, "000001", 0},
        {"gid 0", [](BitStream& s) { s.writeGlobalId(0); }, "00000", 0},
        {"gid table 6 row 12", [](BitStream& s) { s.writeGlobalId(6000012); }, "0110011000011", 0},
        // An id without a table is written as none: a row field after the table 0 would put the reader
        // out of step.
        {"gid 42 has no table", [](BitStream& s) { s.writeGlobalId(42); }, "00000", 1},
        {"gid -6000012 has no table", [](BitStream& s) { s.writeGlobalId(-6000012); }, "00000", 1},
        {"reference id 42 has no table", [](BitStream& s) { s.writeDataReferenceId(42); }, "00000", 1},
    };
    for (const Case& c : cases) {
        resetLogCounters();
        BitStream s(8);
        c.write(s);
        const std::string expected = c.bits;
        EXPECT_EQ(bitsOf(s, static_cast<int>(expected.size())), expected) << c.name;
        // Comparing the expected bits alone would miss surplus bits written after them.
        EXPECT_EQ(s.bytePosition() * 8 + static_cast<size_t>(s.bitPosition()), expected.size()) << c.name;
        EXPECT_EQ(getErrorCount(), c.errors) << c.name;
    }
}

TEST(BitStreamWriter, GrowsBy105BytesWhenFewerThanSixAreLeft) {
    BitStream s(10);
    for (int i = 0; i < 4; ++i) {
        s.writeUInt(0xFF, 8);
    }
    s.writeUInt(1, 1); // at byte 4: fits
    EXPECT_EQ(s.getCapacity(), 10u);
    s.writeUInt(0x7F, 7); // the byte position reaches 5
    // Position 5 of 10 leaves five bytes, fewer than six, so this write first grows the buffer to
    // 115.
    s.writeUInt(1, 1);
    EXPECT_EQ(s.getCapacity(), 115u);
    BitStream big(4);
    for (int i = 0; i < 2000; ++i) {
        big.writeUInt(i & 0xFF, 8);
    }
    ASSERT_FALSE(big.hasFailed());
    big.reset();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(big.readBits(8), static_cast<uint32_t>(i & 0xFF)) << i;
    }
}

TEST(BitStreamWriter, ReadsBackEveryFormAfterReset) {
    BitStream s(4);
    s.writeUInt(19, 5).writeBit(true).writeInt(-300, 9).writeVarUInt(12345, 4).writeOptionalVarUInt(0, 3);
    s.writeOptionalVarUInt(77, 3).writeGlobalId(16000042).writeRowIndex(6000007).writeInt(7, 3);
    s.reset();
    EXPECT_EQ(s.readBits(5), 19u);
    EXPECT_TRUE(s.readBool());
    EXPECT_EQ(s.readInt(9), -300);
    EXPECT_EQ(s.readVarUInt(4), 12345);
    EXPECT_EQ(s.readOptionalVarUInt(3), 0);
    EXPECT_EQ(s.readOptionalVarUInt(3), 77);
    EXPECT_EQ(s.readGlobalId(), 16000042);
    // The reader names table 6 itself and gets the full id back: 6 * 1000000 + 7.
    EXPECT_EQ(s.readRowIndexOfTable(6), 6000007);
    EXPECT_EQ(s.readInt(3), 7);
    EXPECT_FALSE(s.hasFailed());
    EXPECT_EQ(s.remainingBits(), 0u);
}

TEST(BitStreamWriter, AReadPastTheWrittenBitsGivesZerosAndStaysFailed) {
    BitStream s(64);
    s.writeUInt(0x3F, 6);
    s.reset();
    EXPECT_EQ(s.readBits(6), 0x3Fu);
    EXPECT_EQ(s.readBits(3), 0u); // the buffer holds more bytes, but nothing more was written
    EXPECT_TRUE(s.hasFailed());
    EXPECT_EQ(s.readVarUInt(4), 0);
    EXPECT_TRUE(s.hasFailed());
    // Rewinding for a new round of writing clears the failure.
    s.reset();
    s.writeUInt(2, 2);
    s.reset();
    EXPECT_EQ(s.readBits(2), 2u);
    EXPECT_FALSE(s.hasFailed());
}

TEST(BitStreamWriter, EveryRewindReadsBackAllTheWrittenBits) {
    // Each row: bits read before a further rewind (-1: rewind twice in a row).
    for (int before : {-1, 0, 7, 20}) {
        SCOPED_TRACE(before);
        BitStream s(64);
        s.writeUInt(0xABCDE, 20);
        s.reset();
        if (before < 0) {
            s.reset();
        } else {
            s.readBits(before);
            s.reset();
        }
        // The end of the data stays at 20 bits wherever the cursor stood. A rewind that took the
        // cursor as the end would leave 0 or 7 bits in some of these rows.
        EXPECT_EQ(s.remainingBits(), 20u);
        EXPECT_EQ(s.readBits(20), 0xABCDEu);
        EXPECT_FALSE(s.hasFailed());
    }
}

TEST(BitStreamWriter, AStreamOverForeignBytesRefusesWrites) {
    const uint8_t bytes[2] = {0xFF, 0x01};
    BitStream s(bytes, sizeof(bytes));
    // The bytes belong to the caller and are const, so a write marks the stream as failed and
    // leaves them alone.
    s.writeUInt(1, 3);
    EXPECT_TRUE(s.hasFailed());
    EXPECT_EQ(bytes[0], 0xFF);
}

// Two rows: table 3 row 17 and table 4 row 1023; their addresses stand in for the rows.
class TwoRows : public IDataReferenceResolver {
public:
    // The address serves only as an identity; there is no GameData behind it to read.
    const GameData* row(int index) const { return reinterpret_cast<const GameData*>(&slots_[index]); }
    const GameData* getRowByGlobalId(int32_t globalId) const override {
        for (int i = 0; i < 2; ++i) {
            if (kIds[i] == globalId) {
                return row(i);
            }
        }
        return nullptr;
    }
    const GameData* getRowByGlobalIdInTable(int32_t globalId, int32_t table) const override {
        return globalId / kGlobalIdTableFactor == table ? getRowByGlobalId(globalId) : nullptr;
    }
    // Any row other than the first is taken for the second, so only these two may be passed in.
    int32_t getGlobalIdOfRow(const GameData& r) const override { return &r == row(0) ? kIds[0] : kIds[1]; }
    static constexpr int32_t kIds[2] = {3'000'017, 4'001'023};

private:
    int slots_[2] = {};
};

TEST(BitStreamDataReference, RowsTravelAsTableAndRowIndexAndResolveOnReading) {
    TwoRows rows;
    setDataReferenceResolver(&rows);
    resetLogCounters();
    BitStream s(8);
    s.writeDataReference(rows.row(0)).writeDataReference(nullptr).writeDataReference(rows.row(1));
    s.writeDataReferenceId(5'000'003); // a row that does not exist
    s.writeDataReferenceId(76'000'002); // table 76 does not fit 5 bits
    s.writeUInt(6, 3);
    EXPECT_EQ(getErrorCount(), 1);
    // Table 3 in 5 bits, row 17 in 10; then 5 zero bits for the missing row.
    EXPECT_EQ(bitsOf(s, 20), "11000" "1000100000" "00000");
    s.reset();
    EXPECT_EQ(s.readDataReference(), rows.row(0));
    EXPECT_EQ(s.readDataReference(), nullptr);
    EXPECT_EQ(s.readDataReferenceOfTable(3), nullptr); // the row is of table 4
    EXPECT_EQ(s.readDataReference(), nullptr);         // unknown: null, its bits consumed all the same
    // Table 76 was clamped to 31, the largest value in 5 bits, which is the one error counted
    // above; row 2 was kept.
    EXPECT_EQ(s.readDataReferenceId(), 31'000'002);
    EXPECT_EQ(s.readBits(3), 6u);
    EXPECT_FALSE(s.hasFailed());
    // The resolver is a local object, so the pointer to it must be dropped before the test
    // returns.
    setDataReferenceResolver(nullptr);
}

} // namespace
} // namespace ql
