/*
 * Feeds ValueReader small byte sequences, some written by hand and some by ByteStream, and checks
 * the values, the position and the failure state. Hand-written bytes fix the format itself, while
 * the stream's bytes show that writer and reader agree. Reads depend on order, since each one
 * continues where the last stopped.
 */
#include "net/ValueReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ByteStream.h"
#include "core/Log.h"

namespace ql {
namespace {

TEST(ValueReaderTest, VarInts) {
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t value;
    };
    // In the first byte 0x80 means more follows, 0x40 is the sign and six bits hold the value. So
    // 0x41 is 1 - 64 = -63, and 0x85 0x01 is 5 + (1 << 6) = 69.
    const Case cases[] = {{{0x7F}, -1}, {{0x41}, -63}, {{0x05}, 5}, {{0x85, 0x01}, 69}};
    for (const Case& c : cases) {
        ValueReader reader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(reader.readVarInt(), c.value);
        EXPECT_FALSE(reader.hasFailed());
    }
    // The same values as the byte stream writes them.
    for (int32_t value : {0, 63, 64, -64, 8191, -100000, 2147483647, -2147483647 - 1}) {
        ByteStream stream(16);
        stream.writeVarInt(value);
        ValueReader reader(reinterpret_cast<const uint8_t*>(stream.getData()), stream.getLength());
        EXPECT_EQ(reader.readVarInt(), value);
    }
    // Each byte announces another, so the data ends inside the number.
    const uint8_t endless[] = {0x80, 0x80, 0x80};
    ValueReader cut(endless, 3);
    cut.readVarInt();
    EXPECT_TRUE(cut.hasFailed());
}

TEST(ValueReaderTest, BooleansShareBytesAcrossIntReads) {
    // Booleans 0..7 in the first byte (bits 0, 2, 4, 6 set), the int, then the ninth boolean's byte.
    const uint8_t bytes[] = {0x55, 0, 0, 0, 77, 0x01};
    ValueReader reader(bytes, sizeof bytes);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reader.readBoolean(), i % 2 == 0) << i;
    }
    // The int comes from bytes 1 to 4, yet the sixth boolean still continues in byte 0.
    EXPECT_EQ(reader.readInt(), 77);
    for (int i = 5; i < 9; ++i) {
        EXPECT_EQ(reader.readBoolean(), i % 2 == 0) << i;
    }
    EXPECT_EQ(reader.position(), 6); // nine booleans took two bytes
}

TEST(ValueReaderTest, TextsBlocksAndLimits) {
    ByteStream stream(64);
    stream.writeInt(-1);
    stream.writeInt(-1);
    const String hello("hello");
    stream.writeString(hello);
    stream.writeInt(1000); // a length beyond the data
    ValueReader reader(reinterpret_cast<const uint8_t*>(stream.getData()), stream.getLength());
    // The log count is global, so only differences from this starting value are compared.
    const int logs = getDebugLogCount();
    EXPECT_TRUE(reader.readString(100).isEmpty()); // -1: logged, empty
    EXPECT_EQ(reader.readStringPointer(100), nullptr); // -1: quietly null
    // A length of -1 takes nothing from the data: the greeting is still read correctly afterwards.
    EXPECT_EQ(reader.readBytes(-1, 10), nullptr);
    EXPECT_EQ(getDebugLogCount(), logs + 1);
    const std::unique_ptr<String> greeting = reader.readStringPointerNamed("greeting", 100);
    ASSERT_NE(greeting, nullptr);
    EXPECT_STREQ(greeting->c_str(), "hello");
    EXPECT_EQ(getDebugLogCount(), logs + 1);
    EXPECT_EQ(reader.readBlock()->length, -1); // runs past the end
    EXPECT_TRUE(reader.hasFailed());
    // Once the reader has failed, an int reads as 0.
    EXPECT_EQ(reader.readInt(), 0);

    ByteStream over(16);
    over.writeString(hello);
    ValueReader limited(reinterpret_cast<const uint8_t*>(over.getData()), over.getLength());
    EXPECT_EQ(limited.readStringPointerNamed("greeting", 3), nullptr); // over the maximum: logged
    EXPECT_EQ(getDebugLogCount(), logs + 2);
}

} // namespace
} // namespace ql
