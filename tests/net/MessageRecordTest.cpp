#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "net/MessageRecord.h"

namespace ql {
namespace {

MessageRecord makeRecord(int32_t a, bool b, int32_t c, const char* text, int32_t d) {
    MessageRecord record;
    record.a = a;
    record.b = b;
    record.c = c;
    if (text != nullptr) {
        record.text = std::make_unique<String>(text);
    }
    record.d = d;
    return record;
}

TEST(MessageRecord, WireForm) {
    ByteStream stream;
    makeRecord(1, true, -2, "hi", 65).encode(stream);
    const std::vector<uint8_t> expected = {
        0, 0, 0, 1,          // a
        1,                   // b, bit 0 of a new byte
        0xFF, 0xFF, 0xFF, 0xFE, // c
        0, 0, 0, 2, 'h', 'i',   // text
        0x81, 0x01,             // d = 65: low 6 bits 1 with the continuation bit, then 1
    };
    ASSERT_EQ(stream.getLength(), static_cast<int32_t>(expected.size()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + expected.size()), expected);
}

TEST(MessageRecord, RoundTripsAndFoldsTheSameChecksum) {
    const struct {
        int32_t a;
        bool b;
        int32_t c;
        const char* text;
        int32_t d;
    } cases[] = {
        {0, false, 0, nullptr, 0},
        {-1, true, INT32_MAX, "", INT32_MIN},
        {INT32_MIN, false, 7, "caf\xC3\xA9 \xE2\x82\xAC", INT32_MAX},
        {123456, true, -99, "text", -64},
    };
    for (const auto& c : cases) {
        const MessageRecord record = makeRecord(c.a, c.b, c.c, c.text, c.d);
        ByteStream stream;
        record.encode(stream);
        ChecksumSink sink;
        record.encode(sink);
        EXPECT_EQ(sink.getChecksum(), stream.getChecksum()) << c.a;

        ByteStream in(stream.getData(), stream.getLength());
        MessageRecord read;
        ASSERT_TRUE(read.decode(in)) << c.a;
        EXPECT_EQ(read.a, c.a);
        EXPECT_EQ(read.b, c.b);
        EXPECT_EQ(read.c, c.c);
        EXPECT_EQ(read.d, c.d);
        if (c.text == nullptr) {
            EXPECT_EQ(read.text, nullptr);
        } else {
            ASSERT_NE(read.text, nullptr);
            EXPECT_EQ(*read.text, String(c.text));
        }
        EXPECT_EQ(in.getPosition(), in.getLength());
    }
}

TEST(MessageRecord, EveryTruncationFailsAndLeavesAnEmptyRecord) {
    ByteStream full;
    makeRecord(5, true, 6, "some text", 100000).encode(full);
    for (int32_t length = 0; length < full.getLength(); ++length) {
        ByteStream cut(full.getData(), length);
        MessageRecord read = makeRecord(9, true, 9, "old", 9);
        EXPECT_FALSE(read.decode(cut)) << length;
        EXPECT_TRUE(cut.hasFailed());
        EXPECT_EQ(read.a, 0);
        EXPECT_FALSE(read.b);
        EXPECT_EQ(read.text, nullptr);
        EXPECT_EQ(read.d, 0);
    }
}

TEST(MessageRecord, ATextLengthAboveTheLimitIsRefused) {
    ByteStream stream;
    stream.writeInt(1);
    stream.writeBoolean(false);
    stream.writeInt(2);
    stream.writeIntRaw(kMaxStringLength + 1); // a length prefix with no body behind it
    stream.writeVarInt(3);
    ByteStream in(stream.getData(), stream.getLength());
    MessageRecord read;
    EXPECT_FALSE(read.decode(in));
    EXPECT_EQ(read.text, nullptr);
}

} // namespace
} // namespace ql
