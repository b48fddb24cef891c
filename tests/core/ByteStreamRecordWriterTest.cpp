#include "core/ByteStream.h"

#include <gtest/gtest.h>

#include "ByteStreamTestSupport.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ql {
namespace {

using test::Bytes;
using test::bytesOf;

// One record's values. Its fields go out as: varints, flags, an int, the texts (each followed by one
// more flag), separate flags, a long, varlongs, a float, a short, a byte, then the trailing flags.
struct RecordCase {
    const char* name;
    int32_t capacity;                        // of the stream the record goes into
    std::vector<int32_t> varints;
    std::vector<bool> flags;
    std::vector<std::optional<std::string>> texts; // nullopt: a null string reference
    int64_t longValue;
    float floatValue;
    int32_t shortValue;
    int32_t byteValue;
    std::vector<bool> trailingFlags;
};

template <class Writer>
void writeFields(Writer& out, const RecordCase& c, const std::vector<String>& texts) {
    for (int32_t v : c.varints) {
        out.writeVarInt(v);
    }
    for (bool flag : c.flags) {
        out.writeBoolean(flag);
    }
    out.writeInt(static_cast<int32_t>(c.varints.size()) - 7);
    for (size_t i = 0; i < c.texts.size(); ++i) {
        if (!c.texts[i].has_value()) {
            out.writeStringReference(nullptr);
        } else if (i % 2 == 0) {
            out.writeString(texts[i]);
        } else {
            out.writeStringReference(&texts[i]);
        }
        out.writeBoolean(i % 3 == 1);
    }
    for (size_t i = 0; i < c.flags.size(); ++i) {
        out.writeBooleanSeparate(c.flags[i] != (i % 2 == 0)); // the separate bit state
    }
    out.writeLong(c.longValue);
    out.writeVarLong(c.longValue);
    for (int32_t v : c.varints) {
        out.writeVarLong(static_cast<int64_t>(v) * 1'000'003); // widths past the 32-bit ones
    }
    out.writeFloat(c.floatValue);
    out.writeShort(c.shortValue);
    out.writeByte(c.byteValue);
    for (bool flag : c.trailingFlags) {
        out.writeBoolean(flag);
    }
}

int32_t fixedBytes(const RecordCase& c) {
    return static_cast<int32_t>(5 * c.varints.size() + c.flags.size() + 4 + c.texts.size() + c.flags.size() + 8 +
                                10 * (1 + c.varints.size()) + 4 + 2 + 1 + c.trailingFlags.size());
}

// Something already in the stream before the record: a value, a separate flag and a boolean whose bytes
// the record's flags continue.
void writeLeadIn(ByteStream& stream) {
    stream.writeVarInt(-77);
    stream.writeBooleanSeparate(false); // a separate flag byte the record's separate flags continue
    stream.writeBoolean(true);
}

TEST(ByteStreamRecordWriterTest, WritesTheSameBytesChecksumAndFailureAsTheStreamsOwnWrites) {
    const std::string longText(300, 'q');                  // past the inline copy: the checked path
    const std::string wideText = "na\xC3\xAFve \xE2\x82\xAC 12 \xF0\x9F\x98\x80"; // UTF-16 length differs
    const std::string overLong(static_cast<size_t>(kMaxStringLength) + 1, 'z'); // written as null
    const std::vector<RecordCase> cases = {
        {"small values, empty text", 64, {0, 1, -1, 63, -63}, {true}, {""}, 0, 0.0f, 0, 0, {}},
        {"every varint width and the extremes",
         256,
         {64, -64, 8191, -8192, 1 << 20, -(1 << 20), (1 << 27) - 1, 1 << 27, INT32_MAX, INT32_MIN},
         {false, true, false, true, true, false, false, true, true}, // across a byte boundary
         {"Player_123", std::nullopt},
         INT64_MIN,
         -1.5f,
         -32768,
         255,
         {true, true}},
        {"room taken at the start from an empty buffer", 0, {5, 6, 7}, {true, false}, {"abc"}, 1, 2.0f, 3, 4, {false}},
        {"a text past the room grows the buffer mid-record",
         48,
         {100000, -3},
         {true},
         {"A chat line of moderate length #1 with some words", "x", longText},
         0x0102030405060708,
         3.25f,
         77,
         -5,
         {true, false, true}},
        {"non-ASCII and null texts", 128, {42}, {}, {wideText, std::nullopt, wideText}, -2, 1e30f, 0, 1, {true}},
        {"an over-long text is written as null", 64, {9}, {false}, {overLong, "after"}, 7, 0.5f, 1, 2, {}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<String> texts;
        for (const auto& t : c.texts) {
            texts.emplace_back(t.has_value() ? t->c_str() : "");
        }
        ByteStream perCall(c.capacity);
        ByteStream record(c.capacity);
        writeLeadIn(perCall);
        writeLeadIn(record);
        writeFields(perCall, c, texts);
        perCall.writeBoolean(true); // after the record: continues its last boolean byte, or starts one
        record.writeRecord(fixedBytes(c), [&](auto& out) { writeFields(out, c, texts); });
        record.writeBoolean(true);

        EXPECT_EQ(bytesOf(record), bytesOf(perCall));
        EXPECT_EQ(record.getChecksum(), perCall.getChecksum());
        EXPECT_EQ(record.getBitIndex(), perCall.getBitIndex());
        EXPECT_EQ(record.getSeparateBitIndex(), perCall.getSeparateBitIndex());
        EXPECT_EQ(record.getSeparateByteOffset(), perCall.getSeparateByteOffset());
        EXPECT_EQ(record.hasFailed(), perCall.hasFailed());
        EXPECT_FALSE(record.hasFailed());
    }
}

TEST(ByteStreamRecordWriterTest, ARecordAfterASeekBackKeepsTheBytesPastIt) {
    const RecordCase c{"patch", 32, {300, -2}, {true}, {"id"}, 5, 0.0f, 1, 1, {}};
    const std::vector<String> texts = {String("id")};
    ByteStream perCall(32);
    ByteStream record(32);
    for (ByteStream* stream : {&perCall, &record}) {
        for (int i = 0; i < 20; ++i) {
            stream->writeLong(-1); // 160 bytes that the record lands in the middle of
        }
        stream->seek(8, 0, 0, 0);
    }
    writeFields(perCall, c, texts);
    record.writeRecord(fixedBytes(c), [&](auto& out) { writeFields(out, c, texts); });
    EXPECT_EQ(record.getPosition(), perCall.getPosition());
    record.seek(160, 0, 0, 0);
    perCall.seek(160, 0, 0, 0);
    EXPECT_EQ(bytesOf(record), bytesOf(perCall));
    EXPECT_EQ(record.getChecksum(), perCall.getChecksum());
}

TEST(ByteStreamRecordWriterTest, AFailedStreamStaysFailedAndStillWrites) {
    const RecordCase c{"failed", 16, {1, 2}, {true}, {"t"}, 3, 4.0f, 5, 6, {}};
    const std::vector<String> texts = {String("t")};
    ByteStream perCall(16);
    ByteStream record(16);
    perCall.seek(99, 0, 0, 0); // refused: the failure is set
    record.seek(99, 0, 0, 0);
    ASSERT_TRUE(record.hasFailed());
    writeFields(perCall, c, texts);
    record.writeRecord(fixedBytes(c), [&](auto& out) { writeFields(out, c, texts); });
    EXPECT_EQ(bytesOf(record), bytesOf(perCall));
    EXPECT_EQ(record.getChecksum(), perCall.getChecksum());
    EXPECT_TRUE(record.hasFailed());
}

// Texts of lengths on both sides of each width the inline copy works in (single bytes, 4- and 8-byte words,
// 16-byte blocks with a last overlapping one) and past the inline limit, ASCII and with a two-byte
// character first, in the middle or last.
std::vector<std::string> textsOfEveryCopySize() {
    std::vector<std::string> out;
    for (int length : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 100, 255, 256, 257, 300}) {
        std::string ascii;
        for (int i = 0; i < length; ++i) {
            ascii += static_cast<char>('a' + i % 26);
        }
        out.push_back(ascii);
        if (length >= 2) {
            for (size_t at : {size_t{0}, static_cast<size_t>(length) / 2 - 1, static_cast<size_t>(length) - 2}) {
                std::string wide = ascii;
                wide.replace(at, 2, "\xC3\xA9"); // e acute: two bytes, one UTF-16 unit
                out.push_back(wide);
            }
        }
    }
    return out;
}

TEST(ByteStreamRecordWriterTest, EveryVarIntWidthAndTextSizeGivesThePlainWritesBytes) {
    const std::vector<int32_t> values = {0,         1,         63,        64,          -1,          -63,        -64,
                                         -65,       127,       128,       8191,        8192,        -8191,      -8192,
                                         16383,     16384,     (1 << 20) - 1, 1 << 20, -(1 << 20), (1 << 21) - 1,
                                         (1 << 27) - 1, 1 << 27, -(1 << 27), (1 << 28) - 1, -500,  INT32_MAX,  INT32_MIN};
    const std::vector<std::string> texts = textsOfEveryCopySize();
    for (const std::string& text : texts) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        const String string(text.c_str());
        const auto fields = [&](auto& out) {
            for (int32_t v : values) {
                out.writeVarInt(v);
                out.writeInt(v);
            }
            out.writeString(string);
            out.writeBoolean(true);
            out.writeStringReference(&string);
        };
        const int32_t maxBytes = static_cast<int32_t>(values.size()) * 9 + 1;
        ByteStream plain(0);
        ByteStream record(0);
        fields(plain);
        record.writeRecord(maxBytes, fields);
        ASSERT_EQ(bytesOf(record), bytesOf(plain));
        EXPECT_EQ(record.getChecksum(), plain.getChecksum());

        // The plain text write against the layout and the checksum-only sink's own fold of the text.
        ByteStream alone(0);
        ChecksumSink sink;
        alone.writeString(string);
        sink.writeString(string);
        Bytes expected = {0, 0, 0, static_cast<uint8_t>(text.size())};
        expected[2] = static_cast<uint8_t>(text.size() >> 8);
        expected.insert(expected.end(), text.begin(), text.end());
        EXPECT_EQ(bytesOf(alone), expected);
        EXPECT_EQ(alone.getChecksum(), sink.getChecksum());

        ByteStream in(plain.getData(), plain.getLength());
        for (int32_t v : values) {
            EXPECT_EQ(in.readVarInt(), v);
            EXPECT_EQ(in.readInt(), v);
        }
        EXPECT_EQ(std::string(in.readString(kMaxStringLength).c_str()), text);
        EXPECT_FALSE(in.hasFailed());
    }
}

// A record whose room ends exactly at the capacity, and texts that fit the room left to the last byte,
// or miss it by one (the buffer then grows mid-record, by more than the plain writes grow it: room for the
// text and the fixed-width fields again): the bytes and checksum of the plain writes.
TEST(ByteStreamRecordWriterTest, ARecordAtTheEndOfItsBufferGivesThePlainWritesBytes) {
    struct Case {
        const char* name;
        int32_t capacity;
        int32_t textLength;
    };
    // Lead-in 3 bytes (see writeLeadIn), then a varint (5 of room), a text, an int (4): room 9 bytes.
    const std::vector<Case> cases = {
        {"room only for the fixed fields, an empty text grows", 12, 0},
        {"the text fits to the last byte", 12 + 4 + 20, 20},
        {"the text misses by one byte", 12 + 4 + 20 - 1, 20},
        {"a 64-byte text fits to the last byte", 12 + 4 + 64, 64},
        {"a 64-byte text misses by one byte", 12 + 4 + 64 - 1, 64},
        {"room for a text past the inline limit", 12 + 4 + 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String text(std::string(static_cast<size_t>(c.textLength), 'w').c_str());
        const auto fields = [&](auto& out) {
            out.writeVarInt(-(1 << 27)); // five bytes
            out.writeString(text);
            out.writeInt(0x01020304);
        };
        ByteStream plain(c.capacity);
        ByteStream record(c.capacity);
        writeLeadIn(plain);
        writeLeadIn(record);
        fields(plain);
        record.writeRecord(9, fields);
        EXPECT_EQ(bytesOf(record), bytesOf(plain));
        EXPECT_EQ(record.getChecksum(), plain.getChecksum());
        EXPECT_FALSE(record.hasFailed());
    }
}

} // namespace
} // namespace ql
