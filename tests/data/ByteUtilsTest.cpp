/*
 * Compares the whole byte sequence that reaches a writer or a sink with a hand-worked list, so
 * order, width and length prefixes are checked together. Scrambled output is undone with a second
 * run of the same generator and compared with a plain writer's bytes. A recording sink takes the
 * place of a checksum for the length-prefixed form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ChecksumSink.h"
#include "core/String.h"
#include "data/ByteUtils.h"

namespace ql {
namespace {

std::vector<int> bytesOf(const ByteWriter& writer) {
    return std::vector<int>(writer.bytes.begin(), writer.bytes.end());
}

TEST(ByteUtilsTest, BigEndianValuesAndTexts) {
    ByteWriter writer;
    // Only the low byte is kept: 0x1FF comes out as 0xFF.
    writer.writeUInt8(0x1FF);
    writer.writeUInt16(0x1234);
    writer.writeUInt32(0x01020304u);
    writer.writeFloat(1.0f);
    EXPECT_EQ(bytesOf(writer), (std::vector<int>{0xFF, 0x12, 0x34, 1, 2, 3, 4, 0x3F, 0x80, 0, 0}));

    ByteWriter texts;
    const String abc("abc");
    texts.writeString(&abc);
    texts.writeString(nullptr);
    // The three characters come out with no length in front, unlike writeString.
    texts.writeCString("hello", 3);
    texts.writeCString(nullptr, 5);
    EXPECT_EQ(bytesOf(texts), (std::vector<int>{0, 3, 'a', 'b', 'c', 0, 0, 'h', 'e', 'l', 0, 0}));
}

TEST(ByteUtilsTest, TooLongTextIsRefusedAsEmpty) {
    // The length prefix has 16 bits, so 65535 is the longest text it can describe.
    const String longText(std::string(70000, 'x').c_str());
    ByteWriter writer;
    writer.writeString(&longText);
    EXPECT_EQ(bytesOf(writer), (std::vector<int>{0, 0}));
}

TEST(ByteUtilsTest, ScramblingIsReversibleWithTheSameState) {
    ByteWriter plain;
    ByteWriter scrambled;
    scrambled.scramble = true;
    scrambled.state = 12345;
    const String text("scramble me");
    plain.writeString(&text);
    scrambled.writeString(&text);
    ASSERT_EQ(plain.bytes.count(), scrambled.bytes.count());
    EXPECT_NE(bytesOf(plain), bytesOf(scrambled));
    uint32_t state = 12345;
    for (int i = 0; i < plain.bytes.count(); ++i) {
        // The state steps before it is used, once per byte and also for the two length bytes; a
        // reader that skips one loses all that follow.
        state = state * ByteWriter::kScrambleMultiplier + ByteWriter::kScrambleIncrement;
        EXPECT_EQ((scrambled.bytes[i] ^ (state >> 16) ^ ByteWriter::kScrambleMask) & 0xFFu, plain.bytes[i]) << i;
    }
    EXPECT_EQ(scrambled.state, state);
}

// Records the shorts and bytes a writer sends.
class RecordingSink : public ChecksumSink {
public:
    // The offset keeps shorts apart from bytes: a short 2 is recorded as 1000002, a byte 2 as 2.
    void writeShort(int32_t value) override { values.push_back(1000000 + (value & 0xFFFF)); }
    void writeByte(int32_t value) override { values.push_back(value & 0xFF); }
    std::vector<int> values;
};

TEST(ByteUtilsTest, LengthPrefixedChars) {
    RecordingSink sink;
    const String hi("hi");
    EXPECT_TRUE(writeLengthPrefixedChars(sink, &hi));
    EXPECT_TRUE(writeLengthPrefixedChars(sink, nullptr));
    // One character more than a 16-bit length can hold: the call returns false yet still sends a
    // zero length, the last 1000000 below.
    const String longText(std::string(65536, 'y').c_str());
    EXPECT_FALSE(writeLengthPrefixedChars(sink, &longText));
    EXPECT_EQ(sink.values, (std::vector<int>{1000002, 'h', 'i', 1000000, 1000000}));
}

} // namespace
} // namespace ql
