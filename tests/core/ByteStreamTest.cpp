/*
 * Checks the byte-level encoding, decoding, checksum and buffer handling of ByteStream, with
 * ChecksumSink as the second witness for what a write folds. Tables pair a write with the bytes or
 * the value it must give, and small helpers turn the bytes to hex or into a reader over exactly
 * those bytes. The kRoundTrips table serves three tests: entries read back singly, joined into one
 * message, and cut short. The tests on reports compare the process-wide error and log counts
 * before and after, so they check differences. Those that install a listener, hook or resolver put
 * the old state back.
 */
#include "core/ByteStream.h"

#include <gtest/gtest.h>

#include "ByteStreamTestSupport.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/DataReference.h"
#include "core/Log.h"

namespace ql {
namespace {

using test::Bytes;
using test::bytesOf;

// Comparing hex text instead of byte vectors makes a failed check print both sequences in the
// notation of the tables.
std::string hex(const Bytes& bytes) {
    std::string out;
    // Two hex digits, the space and the terminator: a uint8_t has at most two digits, so four
    // chars hold the longest result.
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        out += buffer;
    }
    return out;
}

// A stream for reading a copy of exactly these bytes (ASan sees any read past them).
ByteStream readerOf(const Bytes& bytes) {
    return ByteStream(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// --- golden encodings ---

struct GoldenCase {
    const char* name;
    // A std::function, because the string cases capture the test's local strings by reference; the
    // round trip table further down uses plain function pointers and so cannot capture.
    std::function<void(ByteStream&)> write;
    Bytes expected;
};

// Pins the wire layout. A varint's first byte holds six value bits, the sign in bit 6 and "more
// follows" in bit 7; later bytes hold seven bits. So 300 gives 300 & 63 = 44, with bit 7 0xAC,
// then 300 >> 6 = 4. For -300 the low six bits are 20, with sign and bit 7 0xD4, and -300 >> 6 =
// -5 gives 0x7B.
TEST(ByteStreamTest, WritesTheGoldenByteSequences) {
    const String empty("");
    const String abc("abc");
    // The fifth varint byte carries only what is left of 32 bits: INT_MIN >> 27 is -16, whose low
    // four bits are 0, so it ends in 0x00. The varlong of the same value keeps seven bits there
    // and ends in 0x70. Nine varlong bytes hold 6 + 8 * 7 = 62 bits, which is why 2^62 needs a
    // tenth byte of 0x01.
    const GoldenCase cases[] = {
        {"varint 0", [](ByteStream& s) { s.writeVarInt(0); }, {0x00}},
        {"varint 63", [](ByteStream& s) { s.writeVarInt(63); }, {0x3F}},
        {"varint 64", [](ByteStream& s) { s.writeVarInt(64); }, {0x80, 0x01}},
        {"varint 300", [](ByteStream& s) { s.writeVarInt(300); }, {0xAC, 0x04}},
        {"varint 8191", [](ByteStream& s) { s.writeVarInt(8191); }, {0xBF, 0x7F}},
        {"varint 8192", [](ByteStream& s) { s.writeVarInt(8192); }, {0x80, 0x80, 0x01}},
        {"varint INT_MAX", [](ByteStream& s) { s.writeVarInt(INT_MAX); }, {0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"varint -1", [](ByteStream& s) { s.writeVarInt(-1); }, {0x7F}},
        {"varint -63", [](ByteStream& s) { s.writeVarInt(-63); }, {0x41}},
        {"varint -64", [](ByteStream& s) { s.writeVarInt(-64); }, {0xC0, 0x7F}},
        {"varint -300", [](ByteStream& s) { s.writeVarInt(-300); }, {0xD4, 0x7B}},
        {"varint -8192", [](ByteStream& s) { s.writeVarInt(-8192); }, {0xC0, 0x80, 0x7F}},
        {"varint INT_MIN", [](ByteStream& s) { s.writeVarInt(INT_MIN); }, {0xC0, 0x80, 0x80, 0x80, 0x00}},
        {"varlong -2^31", [](ByteStream& s) { s.writeVarLong(INT_MIN); }, {0xC0, 0x80, 0x80, 0x80, 0x70}},
        {"varlong 2^62", [](ByteStream& s) { s.writeVarLong(int64_t{1} << 62); },
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {"varlong INT64_MIN", [](ByteStream& s) { s.writeVarLong(INT64_MIN); },
         {0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7E}},
        {"varlong 2^34-1", [](ByteStream& s) { s.writeVarLong((int64_t{1} << 34) - 1); }, {0xBF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"int", [](ByteStream& s) { s.writeInt(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
        {"int8 -56", [](ByteStream& s) { s.writeInt8(-56); }, {0xC8}},
        {"byte 200", [](ByteStream& s) { s.writeByte(200); }, {0xC8}},
        {"int16", [](ByteStream& s) { s.writeInt16(-2); }, {0xFF, 0xFE}},
        {"int24", [](ByteStream& s) { s.writeInt24(-2); }, {0xFF, 0xFF, 0xFE}},
        {"long", [](ByteStream& s) { s.writeLong(0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"float 1.0", [](ByteStream& s) { s.writeFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"empty string", [&](ByteStream& s) { s.writeString(empty); }, {0, 0, 0, 0}},
        {"string", [&](ByteStream& s) { s.writeString(abc); }, {0, 0, 0, 3, 'a', 'b', 'c'}},
        {"null string", [](ByteStream& s) { s.writeStringReference(nullptr); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"null bytes", [](ByteStream& s) { s.writeBytes(nullptr, 5); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"bytes", [](ByteStream& s) { s.writeBytes("\x01\x00", 2); }, {0, 0, 0, 2, 0x01, 0x00}},
        {"bytes raw", [](ByteStream& s) { s.writeBytesRaw("\x09\x00", 2); }, {0x09, 0x00}},
        {"nine booleans",
         [](ByteStream& s) {
             // Booleans fill a byte from the lowest bit up: true at 0, 2, 4 and 6 gives 0x55, and
             // the ninth opens a new byte with 0x01.
             for (int i = 0; i < 9; ++i) {
                 s.writeBoolean(i % 2 == 0 || i == 8);
             }
         },
         {0x55, 0x01}},
        {"boolean, int, boolean",
         [](ByteStream& s) {
             // The int closes the open boolean byte, so the second boolean starts a byte of its
             // own after the int instead of setting bit 1 of the first.
             s.writeBoolean(true);
             s.writeInt(7);
             s.writeBoolean(true);
         },
         {0x01, 0, 0, 0, 7, 0x01}},
        {"separate booleans around varints",
         [](ByteStream& s) {
             // Separate booleans keep their own byte open across other fields: the three flags 1,
             // 0, 1 land in the first byte as 0x05, and the varints 5 and 6 follow it.
             s.writeBooleanSeparate(true);
             s.writeVarInt(5);
             s.writeBooleanSeparate(false);
             s.writeVarInt(6);
             s.writeBooleanSeparate(true);
         },
         {0x05, 0x05, 0x06}},
        {"boolean, separate boolean, boolean",
         [](ByteStream& s) {
             // The byte of the separate flag comes between the two ordinary ones, which ends their
             // run: three bytes result, not two.
             s.writeBoolean(true);
             s.writeBooleanSeparate(true);
             s.writeBoolean(true);
         },
         {0x01, 0x01, 0x01}},
        {"global id 0", [](ByteStream& s) { s.writeGlobalId(0); }, {0x00}},
        {"global id 16,000,042", [](ByteStream& s) { s.writeGlobalId(16'000'042); }, {0x10, 0x2A}},
        {"int pair", [](ByteStream& s) { s.writeIntPair(LongId(1, -1)); }, {0x01, 0x7F}},
        {"long id", [](ByteStream& s) { s.writeLongId(LongId(1, -1)); }, {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const GoldenCase& c : cases) {
        ByteStream stream;
        c.write(stream);
        EXPECT_EQ(hex(bytesOf(stream)), hex(c.expected)) << c.name;
    }
}

// The size steps lie at 2^6, 2^13, 2^20 and 2^27, since the first byte holds six bits and later
// ones seven. The negative side steps at the same magnitudes: -63 takes one byte and -64 two,
// although -64 would fit six bits and a sign. varIntSize has to agree with the writer on this.
TEST(ByteStreamTest, VarIntSizeMatchesTheWriterAtEveryBoundary) {
    struct Case {
        int32_t value;
        int size;
    };
    const Case cases[] = {
        {0, 1},           {63, 1},          {64, 2},           {-63, 1},          {-64, 2},
        {8191, 2},        {8192, 3},        {-8191, 2},        {-8192, 3},        {1048575, 3},
        {1048576, 4},     {-1048575, 3},    {-1048576, 4},     {134217727, 4},    {134217728, 5},
        {-134217727, 4},  {-134217728, 5},  {INT_MAX, 5},      {INT_MIN, 5},
    };
    for (const Case& c : cases) {
        ByteStream stream;
        stream.writeVarInt(c.value);
        EXPECT_EQ(stream.getLength(), c.size) << c.value;
        EXPECT_EQ(varIntSize(c.value), c.size) << c.value;
        // Read back once with exactly its bytes and once followed by more data (the unchecked fast path).
        Bytes exact = bytesOf(stream);
        Bytes padded = exact;
        // The extra bytes start with 0x2A, a value of its own, so a reader that takes one byte too
        // many shows in the position check.
        padded.insert(padded.end(), {0x2A, 0, 0, 0, 0});
        for (const Bytes& input : {exact, padded}) {
            ByteStream reader = readerOf(input);
            EXPECT_EQ(reader.readVarInt(), c.value);
            EXPECT_EQ(reader.getPosition(), c.size);
            EXPECT_FALSE(reader.hasFailed());
        }
    }
}

TEST(ByteStreamTest, VarLongRoundTripsAtEveryBoundary) {
    std::vector<int64_t> values{0, INT64_MIN, INT64_MAX, -1, 1};
    // Steps through the exponents 6, 13, 20 up to 62, where an encoding grows by one byte, and
    // takes the values on both sides of each step with both signs.
    for (int k = 6; k <= 62; k += 7) {
        const int64_t p = int64_t{1} << k;
        values.insert(values.end(), {p - 1, p, -(p - 1), -p});
    }
    for (int64_t value : values) {
        ByteStream stream;
        stream.writeVarLong(value);
        stream.rewindForReading();
        EXPECT_EQ(stream.readVarLong(), value);
        EXPECT_TRUE(stream.isAtEnd()) << value;
        EXPECT_FALSE(stream.hasFailed());
    }
}

// The same bytes go through readers of different sign rules: 0xC8 is -56 as a byte and 200
// unsigned, 0xFFFE is 65534 unsigned and -2 as a short. The widths add up to the ten bytes given,
// which the end check confirms.
TEST(ByteStreamTest, FixedWidthReadsSignExtendAsTheirWidthSays) {
    ByteStream stream = readerOf({0xC8, 0xC8, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xC8});
    EXPECT_EQ(stream.readByte(), -56);
    EXPECT_EQ(stream.readInt8(), -56);
    EXPECT_EQ(stream.readUnsignedShort(), 65534);
    EXPECT_EQ(stream.readShort(), -2);
    EXPECT_EQ(stream.readInt24(), -2);
    EXPECT_EQ(stream.readUnsignedByte(), 200);
    EXPECT_TRUE(stream.isAtEnd());
    EXPECT_FALSE(stream.hasFailed());
}

TEST(ByteStreamTest, OutOfRangeFixedWidthWritesAreReportedButWriteTheirLowBits) {
    struct Case {
        // Takes the base class, so that the same lambda can write to a ByteStream and to a
        // ChecksumSink.
        std::function<void(ChecksumSink&)> write;
        Bytes expected;
        bool reported;
    };
    // The sized writes check their signed range, while writeByte and writeShort take 200 and 40000
    // without a report. Reported or not, the low bits go out: -129 becomes 0x7F, 40000 becomes
    // 0x9C40, and -8388609, one below the 24-bit minimum, becomes 0x7FFFFF.
    const Case cases[] = {
        {[](ChecksumSink& s) { s.writeInt8(200); }, {0xC8}, true},
        {[](ChecksumSink& s) { s.writeByte(200); }, {0xC8}, false},
        {[](ChecksumSink& s) { s.writeInt8(-129); }, {0x7F}, true},
        {[](ChecksumSink& s) { s.writeInt16(40000); }, {0x9C, 0x40}, true},
        {[](ChecksumSink& s) { s.writeShort(40000); }, {0x9C, 0x40}, false},
        {[](ChecksumSink& s) { s.writeInt24(-8388609); }, {0x7F, 0xFF, 0xFF}, true},
        {[](ChecksumSink& s) { s.writeInt24(8388607); }, {0x7F, 0xFF, 0xFF}, false},
    };
    // Each report is an error with an empty text, the error hook asked for.
    struct Lines : IDebugLogListener {
        std::vector<std::string> texts;
        void onLogLine(const String& text, uint32_t colour) override {
            if (colour == kErrorLogColour) texts.emplace_back(text.view());
        }
    } lines;
    // Static so that the hook's lambda can reach it without a capture. It outlives the test run,
    // hence the clear that follows.
    static std::vector<std::string> hooked;
    hooked.clear();
    // The listener and the hook are process-wide. Both are kept here and restored at the end;
    // otherwise later log lines would reach the local listener after its lifetime. Only EXPECT
    // checks stand in between, as a failing ASSERT would return before the restore.
    IDebugLogListener* const previousListener = getDebugLogListener();
    const ErrorHook previousHook = errorHook();
    setDebugLogListener(&lines);
    setErrorHook([](const char* text) { hooked.emplace_back(text); });
    for (const Case& c : cases) {
        ByteStream stream;
        ChecksumSink sink;
        const int errorsBefore = getErrorCount();
        lines.texts.clear();
        hooked.clear();
        c.write(stream);
        c.write(sink); // the sink checks the range too
        // Two reports for an out-of-range value: one from the stream and one from the sink.
        EXPECT_EQ(getErrorCount() - errorsBefore, c.reported ? 2 : 0) << hex(c.expected);
        const std::vector<std::string> want(c.reported ? 2 : 0, std::string());
        EXPECT_EQ(lines.texts, want) << hex(c.expected);
        EXPECT_EQ(hooked, want) << hex(c.expected);
        EXPECT_EQ(hex(bytesOf(stream)), hex(c.expected));
        EXPECT_EQ(stream.getChecksum(), sink.getChecksum());
    }
    setDebugLogListener(previousListener);
    setErrorHook(previousHook);
}

// --- round trips through a table of value kinds ---

struct RoundTripCase {
    const char* name;
    // Takes the base class so that the entries can also be written to a plain ChecksumSink for the
    // checksum comparison.
    void (*write)(ChecksumSink&);
    bool (*read)(ByteStream&); // true when every value read back is the one written
};

// A function with a static local, because the table's lambdas have no captures and need a text
// they can reach from anywhere; the reference stays valid for the rest of the program. The text
// has a two-byte and a four-byte character, so its byte length and UTF-16 length differ.
const String& sampleText() {
    static const String text("h\xC3\xA9llo \xF0\x9F\x98\x80 world"); // é and an emoji
    return text;
}

// Rules for a new entry: its read takes exactly the bytes its write made, or the entries after it
// in the joined message shift. It must also cope with input cut at any byte, so pointers are
// checked for null before use, and it has to write at least one byte and fail on any shorter
// prefix.
const RoundTripCase kRoundTrips[] = {
    {"int", [](ChecksumSink& s) { s.writeInt(-123456789); }, [](ByteStream& s) { return s.readInt() == -123456789; }},
    {"int8", [](ChecksumSink& s) { s.writeInt8(-128); }, [](ByteStream& s) { return s.readInt8() == -128; }},
    {"int16", [](ChecksumSink& s) { s.writeInt16(-32768); }, [](ByteStream& s) { return s.readShort() == -32768; }},
    {"int24", [](ChecksumSink& s) { s.writeInt24(-8388608); }, [](ByteStream& s) { return s.readInt24() == -8388608; }},
    {"byte", [](ChecksumSink& s) { s.writeByte(0x7F); }, [](ByteStream& s) { return s.readByte() == 0x7F; }},
    {"short", [](ChecksumSink& s) { s.writeShort(0xBEEF); }, [](ByteStream& s) { return s.readUnsignedShort() == 0xBEEF; }},
    {"varints",
     [](ChecksumSink& s) {
         for (int32_t v : {0, 63, 64, -64, 8192, INT_MIN, INT_MAX}) {
             s.writeVarInt(v);
         }
     },
     [](ByteStream& s) {
         bool ok = true;
         for (int32_t v : {0, 63, 64, -64, 8192, INT_MIN, INT_MAX}) {
             // The read stands before "&& ok" so that it still happens after a mismatch; the other
             // order would stop reading and leave the position wrong for what follows.
             ok = s.readVarInt() == v && ok;
         }
         return ok;
     }},
    {"varlongs",
     [](ChecksumSink& s) {
         s.writeVarLong(INT64_MIN);
         s.writeVarLong(INT64_MAX);
         s.writeVarLong(-1);
     },
     [](ByteStream& s) {
         // Reads into locals fix the order and make the first two happen whatever their result;
         // the last one is skipped only when the answer is already false.
         const bool a = s.readVarLong() == INT64_MIN;
         const bool b = s.readVarLong() == INT64_MAX;
         return a && b && s.readVarLong() == -1;
     }},
    {"float",
     [](ChecksumSink& s) {
         s.writeFloat(-3.5f);
         s.writeFloat(std::nanf("0x123"));
     },
     [](ByteStream& s) {
         const bool a = s.readFloat() == -3.5f;
         // A NaN is unequal to itself, so the bits are compared. This also shows that the payload
         // 0x123 survives the trip.
         return a && std::bit_cast<uint32_t>(s.readFloat()) == std::bit_cast<uint32_t>(std::nanf("0x123"));
     }},
    {"long", [](ChecksumSink& s) { s.writeLong(-0x0123456789ABCDEF); },
     [](ByteStream& s) { return s.readLong() == -0x0123456789ABCDEF; }},
    {"booleans",
     [](ChecksumSink& s) {
         // Eleven flags need a second byte: bits 0, 3 and 6 of the first and bit 1 of the second
         // are set.
         for (int i = 0; i < 11; ++i) {
             s.writeBoolean(i % 3 == 0);
         }
     },
     [](ByteStream& s) {
         bool ok = true;
         for (int i = 0; i < 11; ++i) {
             ok = s.readBoolean() == (i % 3 == 0) && ok;
         }
         return ok;
     }},
    {"separate booleans between fields",
     [](ChecksumSink& s) {
         s.writeBooleanSeparate(true);
         s.writeVarInt(5);
         s.writeBooleanSeparate(false);
         s.writeVarInt(6);
         s.writeBooleanSeparate(true);
         // An ordinary boolean after the separate ones goes to a byte of its own, here the fourth
         // and last.
         s.writeBoolean(true);
     },
     [](ByteStream& s) {
         const bool a = s.readBooleanSeparate();
         const bool b = s.readVarInt() == 5;
         const bool c = !s.readBooleanSeparate();
         const bool d = s.readVarInt() == 6;
         const bool e = s.readBooleanSeparate();
         return a && b && c && d && e && s.readBoolean();
     }},
    {"string", [](ChecksumSink& s) { s.writeString(sampleText()); },
     [](ByteStream& s) { return s.readString(kMaxStringLength) == sampleText(); }},
    {"empty string", [](ChecksumSink& s) { s.writeString(String()); },
     [](ByteStream& s) {
         std::unique_ptr<String> text = s.readStringPointer(10);
         // An empty text must come back as an object, as opposed to the null that the null string
         // reference entry expects.
         return text != nullptr && text->isEmpty();
     }},
    {"string reference", [](ChecksumSink& s) { s.writeStringReference(&sampleText()); },
     [](ByteStream& s) {
         std::unique_ptr<String> text = s.readStringPointerNamed(String("name"), 100);
         return text != nullptr && *text == sampleText();
     }},
    {"null string reference", [](ChecksumSink& s) { s.writeStringReference(nullptr); },
     [](ByteStream& s) { return s.readStringPointer(kMaxStringLength) == nullptr; }},
    {"bytes",
     [](ChecksumSink& s) { s.writeBytes("\x00\x01\xFF\x7F", 4); },
     [](ByteStream& s) {
         // The length is read on its own and handed to readBytes together with the maximum; memcmp
         // is needed since the data starts with a zero byte.
         const int32_t length = s.readBytesLength();
         std::unique_ptr<char[]> bytes = s.readBytes(length, 16);
         return length == 4 && bytes != nullptr && std::memcmp(bytes.get(), "\x00\x01\xFF\x7F", 4) == 0;
     }},
    {"null bytes", [](ChecksumSink& s) { s.writeBytes(nullptr, 0); },
     [](ByteStream& s) { return s.readBytes(s.readBytesLength(), 16) == nullptr; }},
    {"long id", [](ChecksumSink& s) { s.writeLongId(LongId(-1, 7)); },
     [](ByteStream& s) {
         std::unique_ptr<LongId> id = s.readLongIdBoxed();
         return id != nullptr && *id == LongId(-1, 7);
     }},
    {"long id into a new one", [](ChecksumSink& s) { s.writeLongId(LongId(3, -9)); },
     [](ByteStream& s) {
         // Given null, the call returns a new LongId which the unique_ptr takes over; given an
         // object, as in the next entry, it fills and returns that one.
         std::unique_ptr<LongId> id(s.readLongId(static_cast<LongId*>(nullptr)));
         return id != nullptr && *id == LongId(3, -9);
     }},
    {"long id into the caller's", [](ChecksumSink& s) { s.writeLongId(LongId(4, 5)); },
     [](ByteStream& s) {
         LongId held(8, 8);
         return s.readLongId(&held) == &held && held == LongId(4, 5);
     }},
    {"int pair", [](ChecksumSink& s) { s.writeIntPair(LongId(1 << 20, -5)); },
     [](ByteStream& s) {
         LongId id;
         s.readIntPair(id);
         return id == LongId(1 << 20, -5);
     }},
    {"global ids",
     [](ChecksumSink& s) {
         // The first id is row 999,999 of table 76. The 0 in the middle is a single byte without a
         // row: a reader that took a row after it would eat the table of the third id.
         s.writeGlobalId(76'999'999);
         s.writeGlobalId(0);
         s.writeGlobalId(1'000'000);
     },
     [](ByteStream& s) {
         const bool a = s.readGlobalId() == 76'999'999;
         const bool b = s.readGlobalId() == 0;
         return a && b && s.readGlobalId() == 1'000'000;
     }},
};

TEST(ByteStreamTest, EveryValueKindRoundTrips) {
    for (const RoundTripCase& c : kRoundTrips) {
        ByteStream stream;
        c.write(stream);
        stream.rewindForReading();
        EXPECT_TRUE(c.read(stream)) << c.name;
        EXPECT_FALSE(stream.hasFailed()) << c.name;
        EXPECT_TRUE(stream.isAtEnd()) << c.name;
    }
}

TEST(ByteStreamTest, AllValueKindsInOneMessageRoundTripAndChecksumLikeASink) {
    // Starts without room, so the buffer has to grow while the entries are written.
    ByteStream stream(0);
    ChecksumSink sink;
    for (const RoundTripCase& c : kRoundTrips) {
        c.write(stream);
        c.write(sink);
    }
    EXPECT_EQ(stream.getChecksum(), sink.getChecksum());
    // Equal checksums would prove little if both had stayed at the starting value 0.
    EXPECT_NE(sink.getChecksum(), 0u);

    // The entries are read in the order they were written, with no reset between them, so boolean
    // bytes left open by one entry must not leak into the next.
    ByteStream reader = readerOf(bytesOf(stream));
    for (const RoundTripCase& c : kRoundTrips) {
        EXPECT_TRUE(c.read(reader)) << c.name;
    }
    EXPECT_FALSE(reader.hasFailed());
    EXPECT_TRUE(reader.isAtEnd());
}

// Every read kind, at every cut point of its encoding: the reads stay inside the bytes (ASan checks) and
// the stream reports the failure.
TEST(ByteStreamTest, TruncatedInputFailsAtEveryCutPoint) {
    for (const RoundTripCase& c : kRoundTrips) {
        ByteStream writer;
        c.write(writer);
        const Bytes whole = bytesOf(writer);
        // Stops before the full size: the whole encoding is valid and would not fail.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            ByteStream reader = readerOf(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)));
            // The result is ignored, since an early field may still be read correctly; only the
            // failure, the position and the remaining count matter. After a failure no bytes
            // remain on offer.
            c.read(reader);
            EXPECT_TRUE(reader.hasFailed()) << c.name << " cut at " << cut;
            EXPECT_LE(reader.getPosition(), static_cast<int32_t>(cut));
            EXPECT_EQ(reader.getRemainingBytes(), 0);
        }
    }
}

// --- malformed input ---

struct MalformedCase {
    const char* name;
    Bytes input;
    std::function<void(ByteStream&)> read;
};

// Covers the failures that end reading for good: lengths beyond the data, ids that name no row or
// overflow, and skips out of bounds. Compare the test of malformed lengths below, where reading
// goes on.
TEST(ByteStreamTest, MalformedInputFailsAndLaterReadsGiveNothing) {
    // For the id past an int, 0xBF 0xFF 0x01 is 63 + 127 * 64 + 8192 = 16383, and 16383 *
    // 1,000,000 exceeds 2^31 - 1. Table 1 with row -999,999 gives the id 1, which belongs to table
    // 0 and so names no row.
    const MalformedCase cases[] = {
        {"string of 900,001 bytes the caller allows, longer than the data", {0x00, 0x0D, 0xBB, 0xA1, 'a', 0x05},
         [](ByteStream& s) { EXPECT_TRUE(s.readString(INT_MAX).isEmpty()); }},
        {"string longer than the data", {0x7F, 0xFF, 0xFF, 0xFF, 'a', 0x05},
         [](ByteStream& s) { EXPECT_EQ(s.readStringPointer(INT_MAX), nullptr); }},
        {"bytes longer than the data", {0x40, 0, 0, 0, 1, 0x05},
         [](ByteStream& s) { EXPECT_EQ(s.readBytes(s.readBytesLength(), INT_MAX), nullptr); }},
        {"global id past the range of an int", {0xBF, 0xFF, 0x01, 0x01, 0x05}, [](ByteStream& s) { EXPECT_EQ(s.readGlobalId(), 0); }},
        {"global id without a table: table 1, row -999,999", {0x01, 0xC1, 0xF7, 0x05, 0x05},
         [](ByteStream& s) { EXPECT_EQ(s.readGlobalId(), 0); }},
        {"global id of a huge table", {0xBF, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x05}, [](ByteStream& s) { EXPECT_EQ(s.readGlobalId(), 0); }},
        {"skip past the end", {1, 2, 0x05}, [](ByteStream& s) { s.skip(4); }},
        {"skip before the start", {1, 2, 0x05}, [](ByteStream& s) { s.skip(-1); }},
    };
    for (const MalformedCase& c : cases) {
        ByteStream stream = readerOf(c.input);
        c.read(stream);
        EXPECT_TRUE(stream.hasFailed()) << c.name;
        // Sticky: the trailing 0x05 of every input is not handed out after the failure.
        EXPECT_EQ(stream.readVarInt(), 0) << c.name;
        EXPECT_FALSE(stream.readBoolean()) << c.name;
        EXPECT_TRUE(stream.hasFailed()) << c.name;
    }
}

TEST(ByteStreamTest, ARowIndexOfExactlyOneMillionIsTheEncodingUsedBelow) {
    // Guards the global id case below: 0x80 0x89 0x7A must be the varint 1,000,000.
    ByteStream stream;
    stream.writeVarInt(1'000'000);
    // 1,000,000 has six low zero bits, so 0x80; 1,000,000 >> 6 is 15625, whose low seven bits are
    // 9, so 0x89; the rest is 122, or 0x7A.
    EXPECT_EQ(hex(bytesOf(stream)), hex({0x80, 0x89, 0x7A}));
}

// A fifth varint byte and a tenth varlong byte are always the last: their high bits are not read, and
// the value goes on with the byte after them.
TEST(ByteStreamTest, TheFifthVarIntByteAndTheTenthVarLongByteEndTheValue) {
    struct Case {
        const char* name;
        Bytes input;
        int64_t value;
        bool isLong;
    };
    // Without the fixed last byte, five bytes of 0x80 would make a reader go on into the next
    // field, as bit 7 is still set. In the table the trailing 0x01 is that next field and not part
    // of the value.
    const Case cases[] = {
        {"fifth byte with bit 7", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, false},
        {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, -1, false},
        {"most negative, bit 7 of the fifth set", {0xC0, 0x80, 0x80, 0x80, 0x80, 0x01}, INT32_MIN, false},
        {"fifth byte's bits 6 and 5 unread", {0xBF, 0xFF, 0xFF, 0xFF, 0x6F, 0x01}, INT32_MAX, false},
        {"tenth byte with bit 7", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 0x01}, int64_t{1} << 62, true},
        {"most negative, bit 7 of the tenth set", {0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFE, 0x01}, INT64_MIN, true},
    };
    for (const Case& c : cases) {
        for (const bool followed : {false, true}) { // the value ends the data, or the varint 1 follows
            Bytes input = c.input;
            // Dropping the trailing 0x01 makes the value end exactly with the data, where a reader
            // that wanted another byte would fail.
            if (!followed) input.pop_back();
            ByteStream stream = readerOf(input);
            const int64_t value = c.isLong ? stream.readVarLong() : stream.readVarInt();
            EXPECT_EQ(value, c.value) << c.name << followed;
            // Both runs must stop at the same place: the table's input includes the trailing byte,
            // so the value is one byte shorter than it.
            EXPECT_EQ(stream.getPosition(), static_cast<int32_t>(c.input.size()) - 1) << c.name << followed;
            if (followed) {
                EXPECT_EQ(stream.readVarInt(), 1) << c.name;
            }
            EXPECT_TRUE(stream.isAtEnd()) << c.name << followed;
            EXPECT_FALSE(stream.hasFailed()) << c.name << followed;
        }
    }
}

// A malformed string length is logged and gives an empty String or null, with the position just after
// the length: the reads after it go on with the bytes that follow. A length over the maximum also sets the
// failure for the message's decoder (its bytes would be taken for the fields after it); a negative string
// length has no bytes behind it and does not. The maximum is the caller's.
TEST(ByteStreamTest, AMalformedStringOrByteArrayLengthLeavesThePositionAfterIt) {
    struct Case {
        const char* name;
        Bytes input;
        std::function<bool(ByteStream&)> readGivesNothing;
        // Whether the read also sets the failure flag. Reading continues in both cases, unlike
        // after a read past the end of the data.
        bool fails;
    };
    const Case cases[] = {
        {"length -2", {0xFF, 0xFF, 0xFF, 0xFE, 0x05}, [](ByteStream& s) { return s.readStringPointer(100) == nullptr; }, false},
        {"length -2 by value", {0xFF, 0xFF, 0xFF, 0xFE, 0x05}, [](ByteStream& s) { return s.readString(100).isEmpty(); }, false},
        {"length -2, named", {0xFF, 0xFF, 0xFF, 0xFE, 0x05},
         [](ByteStream& s) { return s.readStringPointerNamed(String("nick"), 100) == nullptr; }, false},
        {"most negative length", {0x80, 0x00, 0x00, 0x00, 0x05},
         [](ByteStream& s) { return s.readStringPointer(100) == nullptr; }, false},
        {"over the caller's maximum", {0, 0, 0, 3, 0x05, 'b', 'c'},
         [](ByteStream& s) { return s.readStringPointerNamed(String("nick"), 2) == nullptr; }, true},
        {"over the caller's maximum by value", {0, 0, 0, 3, 0x05, 'b', 'c'}, [](ByteStream& s) { return s.readString(2).isEmpty(); }, true},
        {"over 900,000 bytes", {0x00, 0x0D, 0xBB, 0xA1, 0x05}, [](ByteStream& s) { return s.readStringPointer(kMaxStringLength) == nullptr; }, true},
        {"byte array of length -5", {0xFF, 0xFF, 0xFF, 0xFB, 0x05}, [](ByteStream& s) { return s.readBytes(s.readBytesLength(), 100) == nullptr; }, true},
        {"byte array over the caller's maximum", {0, 0, 0, 3, 0x05, 2, 3},
         [](ByteStream& s) { return s.readBytes(s.readBytesLength(), 2) == nullptr; }, true},
    };
    for (const Case& c : cases) {
        ByteStream stream = readerOf(c.input);
        const int logsBefore = getDebugLogCount();
        EXPECT_TRUE(c.readGivesNothing(stream)) << c.name;
        // Exactly one log line for a bad length, so neither silence nor a double report passes.
        EXPECT_EQ(getDebugLogCount(), logsBefore + 1) << c.name;
        EXPECT_EQ(stream.getPosition(), 4) << c.name;
        EXPECT_EQ(stream.hasFailed(), c.fails) << c.name;
        // The byte after the length is read as the varint 5 even where the failure flag is set:
        // the flag is for the decoder to check and does not block the reads here.
        EXPECT_EQ(stream.readVarInt(), 5) << c.name;
    }
    // A maximum above 900,000 is the caller's to give.
    const std::string text(900'001, 'x');
    ByteStream stream;
    // The length and the bytes are written by hand because writeString turns a text over
    // kMaxStringLength into a null.
    stream.writeIntRaw(900'001);
    stream.writeBytesRaw(text.data(), static_cast<int32_t>(text.size()));
    stream.writeVarInt(5);
    stream.rewindForReading();
    EXPECT_EQ(stream.readString(1'000'000).length(), 900'001);
    EXPECT_EQ(stream.readVarInt(), 5);
    EXPECT_FALSE(stream.hasFailed());
}

// Any id whose table is not 0 travels as table and row varints and reads back as table * 1,000,000 + row.
TEST(ByteStreamTest, GlobalIdsOfAnyTableRoundTrip) {
    struct Case {
        int32_t id;
        Bytes bytes;
    };
    // An id splits into id / 1,000,000 and the remainder, both written as varints. 77,000,001
    // gives table 77 as 0x8D 0x01 (13 + 1 * 64) and row 1; 2,000,000,000 gives table 2000 as 0x90
    // 0x1F (16 + 31 * 64) and row 0.
    const Case cases[] = {
        {0, {0x00}},
        {16'000'042, {0x10, 0x2A}},
        {77'000'001, {0x8D, 0x01, 0x01}},             // past the tables the data set has
        {-16'000'042, {0x70, 0x56}},                  // a negative id: negative table and row
        {2'000'000'000, {0x90, 0x1F, 0x00}},
    };
    for (const Case& c : cases) {
        ByteStream stream;
        ChecksumSink sink;
        const int errorsBefore = getErrorCount();
        stream.writeGlobalId(c.id);
        sink.writeGlobalId(c.id);
        EXPECT_EQ(getErrorCount(), errorsBefore) << c.id;
        EXPECT_EQ(hex(bytesOf(stream)), hex(c.bytes)) << c.id;
        EXPECT_EQ(stream.getChecksum(), sink.getChecksum()) << c.id;
        stream.rewindForReading();
        EXPECT_EQ(stream.readGlobalId(), c.id) << c.id;
        EXPECT_TRUE(stream.isAtEnd()) << c.id;
        EXPECT_FALSE(stream.hasFailed()) << c.id;
    }
    // Read: the row keeps only its place in its own table (row mod 1,000,000).
    struct Pair {
        int32_t table;
        int32_t row;
        int32_t id; // 0 with a failure where the pair names no row
    };
    // The remainder keeps the sign of the row. Row 1,500,000 becomes 500,000 and stays in table 1,
    // while row -1,000,005 becomes -5, and 1,000,000 - 5 = 999,995 falls back into table 0, which
    // is a failure.
    const Pair pairs[] = {
        {6, 12, 6'000'012},
        {1, 1'000'000, 1'000'000},
        {1, 1'500'000, 1'500'000},    // row 500,000 of table 1, not a row of table 2
        {2, 2'999'999, 2'999'999},
        {-1, -5, -1'000'005},         // negative table and row stay negative
        {1, -5, 0},                   // 999,995: no table
        {1, -1'000'005, 0},           // 999,995 again
    };
    for (const Pair& p : pairs) {
        ByteStream written;
        written.writeVarInt(p.table);
        written.writeVarInt(p.row);
        // A known value behind the pair, to show that a good id consumes exactly two varints.
        // After a failed one it is not read, since the stream then gives nothing.
        written.writeVarInt(5);
        ByteStream stream = readerOf(bytesOf(written));
        EXPECT_EQ(stream.readGlobalId(), p.id) << p.table << ", " << p.row;
        EXPECT_EQ(stream.hasFailed(), p.id == 0) << p.table << ", " << p.row;
        if (p.id != 0) {
            EXPECT_EQ(stream.readVarInt(), 5) << p.table << ", " << p.row;
        }
    }
    // Guards the malformed case above: 0xC1 0xF7 0x05 must be the varint -999,999.
    ByteStream row;
    row.writeVarInt(-999'999);
    EXPECT_EQ(hex(bytesOf(row)), hex({0xC1, 0xF7, 0x05}));
}

// The length -1 is the null marker. The pointer read takes it silently, the by-value read has no
// way to return null and logs, and none of them counts as a failure.
TEST(ByteStreamTest, NullStringsReadAsTheCallerAsks) {
    const Bytes minusOne{0xFF, 0xFF, 0xFF, 0xFF};
    {
        ByteStream stream = readerOf(minusOne);
        const int logsBefore = getDebugLogCount();
        EXPECT_EQ(stream.readStringPointer(kMaxStringLength), nullptr);
        EXPECT_EQ(getDebugLogCount(), logsBefore) << "a null reference is silent";
        EXPECT_FALSE(stream.hasFailed());
    }
    {
        ByteStream stream = readerOf(minusOne);
        const int logsBefore = getDebugLogCount();
        EXPECT_TRUE(stream.readString(kMaxStringLength).isEmpty());
        EXPECT_EQ(getDebugLogCount(), logsBefore + 1) << "a null where a text is expected is logged";
        EXPECT_FALSE(stream.hasFailed());
    }
    {
        ByteStream stream = readerOf(minusOne);
        // A length of -1 is a valid null here, in contrast to -5, which sets the failure in the
        // malformed length test.
        EXPECT_EQ(stream.readBytes(stream.readBytesLength(), 10), nullptr);
        EXPECT_FALSE(stream.hasFailed());
    }
}

TEST(ByteStreamTest, StringsAtTheLengthLimit) {
    const std::string longest(static_cast<size_t>(kMaxStringLength), 'a');
    const String atLimit(longest.c_str());
    // One byte over the limit, the smallest text that the writer refuses.
    const String overLimit((longest + "b").c_str());

    ByteStream stream;
    stream.writeString(atLimit);
    EXPECT_EQ(stream.getLength(), 4 + kMaxStringLength);

    ByteStream tooLong;
    const int logsBefore = getDebugLogCount();
    tooLong.writeString(overLimit);
    EXPECT_EQ(getDebugLogCount(), logsBefore + 1);
    // Only the null marker goes out, with none of the text behind it, so a reader stays in step
    // with the fields that follow.
    EXPECT_EQ(hex(bytesOf(tooLong)), hex({0xFF, 0xFF, 0xFF, 0xFF}));

    stream.rewindForReading();
    EXPECT_EQ(stream.readString(kMaxStringLength), atLimit);
    EXPECT_FALSE(stream.hasFailed());
}

// --- checksum ---

TEST(ByteStreamTest, ChecksumFoldsTheUtf16LengthOfTexts) {
    auto checksumOf = [](const char* text) {
        ChecksumSink sink;
        sink.writeString(String(text));
        return sink.getChecksum();
    };
    // U+1F600 is four UTF-8 bytes but two UTF-16 units, like "xy"; "é" is two bytes but one unit, like "x".
    EXPECT_EQ(checksumOf("\xF0\x9F\x98\x80"), checksumOf("xy"));
    EXPECT_EQ(checksumOf("\xC3\xA9"), checksumOf("x"));
    // The counter-check: different lengths must give different checksums, or the two equalities
    // above would hold for a checksum that ignores texts.
    EXPECT_NE(checksumOf("xy"), checksumOf("xyz"));
}

// The byte stream copies and checks short texts in one pass; the sink and long texts take other paths.
// Whatever the path, a text folds as its UTF-16 length: as an ASCII text of that many letters does.
TEST(ByteStreamTest, EveryStringPathFoldsTheUtf16Length) {
    std::vector<std::string> texts;
    // The lengths 0 to 17 pass through 4, 8 and 16 bytes, where a copy in words or blocks changes
    // its steps, and the added characters shift the non-ASCII byte to varying places in them.
    for (size_t n = 0; n <= 17; ++n) {
        texts.push_back(std::string(n, 'a'));
        texts.push_back(std::string(n, 'a') + "\xC3\xA9");         // é at the end
        texts.push_back("\xF0\x9F\x98\x80" + std::string(n, 'b')); // an emoji first
        texts.push_back(std::string(n, 'c') + "\xFF");             // a malformed byte
    }
    texts.push_back(std::string(300, 'd'));
    texts.push_back(std::string(300, 'd') + "\xE2\x82\xAC");       // €, past the one-pass limit
    for (const std::string& bytes : texts) {
        // Built from a pointer and a byte count, so that the malformed 0xFF reaches the String as
        // a raw byte.
        const String text = String::fromBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
        // An ASCII text with as many letters as the text has UTF-16 units. Since a text folds only
        // by that length, its checksum is the expected one for both paths.
        const String letters(std::string(static_cast<size_t>(text.utf16Length()), 'x').c_str());
        ByteStream stream;
        ChecksumSink sink;
        ChecksumSink reference;
        stream.writeString(text);
        stream.writeStringReference(&text);
        sink.writeString(text);
        sink.writeStringReference(&text);
        reference.writeString(letters);
        reference.writeStringReference(&letters);
        EXPECT_EQ(stream.getChecksum(), reference.getChecksum()) << bytes;
        EXPECT_EQ(sink.getChecksum(), reference.getChecksum()) << bytes;
        stream.rewindForReading();
        EXPECT_EQ(stream.readString(kMaxStringLength), text);
        std::unique_ptr<String> again = stream.readStringPointer(kMaxStringLength);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(*again, text);
    }
}

TEST(ByteStreamTest, ChecksumDependsOnKindValueAndOrder) {
    auto checksumOf = [](const std::function<void(ChecksumSink&)>& write) {
        ChecksumSink sink;
        write(sink);
        return sink.getChecksum();
    };
    const uint32_t intThenVarInt = checksumOf([](ChecksumSink& s) {
        s.writeInt(1);
        s.writeVarInt(2);
    });
    // The same two fields in the other order must differ, so the fold is not a plain sum.
    EXPECT_NE(intThenVarInt, checksumOf([](ChecksumSink& s) {
                  s.writeVarInt(2);
                  s.writeInt(1);
              }));
    // The same numbers through another kind of write must differ as well, so a peer that writes an
    // int for a varint is noticed.
    EXPECT_NE(intThenVarInt, checksumOf([](ChecksumSink& s) {
                  s.writeInt(1);
                  s.writeInt(2);
              }));
    EXPECT_NE(checksumOf([](ChecksumSink& s) { s.writeBoolean(true); }), checksumOf([](ChecksumSink& s) { s.writeBoolean(false); }));
    EXPECT_NE(checksumOf([](ChecksumSink& s) { s.writeLong(5); }), checksumOf([](ChecksumSink& s) { s.writeVarLong(5); }));
    // A LongId folds as its two ints.
    EXPECT_EQ(checksumOf([](ChecksumSink& s) { s.writeLongId(LongId(3, 4)); }), checksumOf([](ChecksumSink& s) {
                  s.writeInt(3);
                  s.writeInt(4);
              }));
}

TEST(ByteStreamTest, ChecksumSwitchedOffIgnoresWhatIsWrittenMeanwhile) {
    ByteStream stream;
    stream.writeVarInt(10);
    const uint32_t before = stream.getChecksum();
    // Writes made while it is off still go into the buffer but leave the checksum as it was.
    // Switching it on again continues from the old value, which is why the result equals a sink
    // that saw only 10 and 12.
    stream.setChecksumEnabled(false);
    stream.writeVarInt(11);
    stream.writeString(String("ignored"));
    EXPECT_EQ(stream.getChecksum(), before);
    stream.setChecksumEnabled(true);
    EXPECT_EQ(stream.getChecksum(), before);
    stream.writeVarInt(12);

    ChecksumSink sink;
    sink.writeVarInt(10);
    sink.writeVarInt(12);
    EXPECT_EQ(stream.getChecksum(), sink.getChecksum());

    stream.reset();
    EXPECT_EQ(stream.getChecksum(), 0u);
    EXPECT_TRUE(stream.isChecksumEnabled());
}

TEST(ByteStreamTest, KindsTellThemselvesApart) {
    ByteStream stream;
    ChecksumSink sink;
    // Asked through a reference to the base class, the stream must still answer for its own kind;
    // code that holds only a ChecksumSink relies on this.
    ChecksumSink& asSink = stream;
    EXPECT_TRUE(asSink.isByteStream());
    EXPECT_FALSE(asSink.isChecksumOnly());
    EXPECT_FALSE(sink.isByteStream());
    EXPECT_TRUE(sink.isChecksumOnly());
}

// --- buffer management ---

TEST(ByteStreamTest, GrowthAddsTheRequestAndSlackAndAtLeastDoubles) {
    ByteStream empty(0);
    empty.writeInt(1);
    EXPECT_EQ(empty.getCapacity(), 104);

    ByteStream small(10);
    small.writeLong(1);
    small.writeVarInt(1);
    EXPECT_EQ(small.getCapacity(), 115);

    ByteStream big(1000);
    for (int i = 0; i < 1001; ++i) {
        big.writeByte(i);
    }
    EXPECT_EQ(big.getCapacity(), 2000);

    // After reset the next write allocates the request plus 100 bytes.
    big.reset();
    big.writeShort(1);
    EXPECT_EQ(big.getCapacity(), 102);
    EXPECT_EQ(hex(bytesOf(big)), hex({0x00, 0x01}));
}

TEST(ByteStreamTest, SeekPatchesAValueWrittenEarlier) {
    ByteStream stream;
    stream.writeInt(0); // placeholder for the body length
    const int32_t bodyStart = stream.getPosition();
    stream.writeVarInt(300);
    stream.writeBoolean(true);
    const int32_t end = stream.getPosition();
    // The open boolean byte is the one just before the position, so the bit index has to be saved
    // with the position to go on filling it later.
    const int32_t bit = stream.getBitIndex();
    stream.seek(0, 0, 0, 0);
    stream.writeIntRaw(end - bodyStart);
    // With the saved bit index, the next boolean sets bit 1 of the existing byte: 0x01 becomes
    // 0x03 and the length does not change. The patched length is 3, two varint bytes and the
    // boolean byte.
    stream.seek(end, bit, 0, 0);
    stream.writeBoolean(true); // continues the boolean byte
    EXPECT_EQ(hex(bytesOf(stream)), hex({0, 0, 0, 3, 0xAC, 0x04, 0x03}));
    EXPECT_FALSE(stream.hasFailed());

    const int errorsBefore = getErrorCount();
    // Three refused seeks: past the written data, a bit index beyond 7, and an open bit at
    // position 0, where there is no byte before it to continue. Each reports an error and leaves
    // the position alone.
    stream.seek(100, 0, 0, 0);
    stream.seek(1, 8, 0, 0);
    stream.seek(0, 1, 0, 0);
    EXPECT_EQ(getErrorCount(), errorsBefore + 3);
    EXPECT_EQ(stream.getPosition(), end);
}

TEST(ByteStreamTest, GrowingAfterASeekBackKeepsTheBytesPastThePosition) {
    ByteStream stream(8);
    stream.writeLong(0x0102030405060708);
    stream.seek(2, 0, 0, 0);
    stream.writeVarLong(0); // asks for room for 10 bytes: the buffer grows under the patch
    EXPECT_GT(stream.getCapacity(), 8);
    // Going back to 8 works only if the stream remembers how far it was written, not just where it
    // stands. Growth has to copy all eight bytes; copying up to position 2 would lose the bytes 4
    // to 8.
    stream.seek(8, 0, 0, 0);
    EXPECT_EQ(hex(bytesOf(stream)), hex({1, 2, 0, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(stream.hasFailed());
}

// A long pseudo-random mix of every write kind, from an empty buffer (so that it grows many times), with
// values at and around every size boundary, patches through seek and both kinds of boolean runs. The digest
// of the bytes and the checksum were recorded from an earlier, plainer encoder: any change in what goes on
// the wire, or in the checksum peers compare, shows here.
TEST(ByteStreamTest, AMixedStreamKeepsItsRecordedBytesAndChecksum) {
    // One recorded run. The values hold only for exactly this generator, these tables and this
    // order of cases, so changing any of them changes the digest even when the encoder is the
    // same.
    struct Frozen {
        uint32_t seed;
        int writes;
        uint64_t digest;
        uint32_t checksum;
        int32_t length;
    };
    const Frozen cases[] = {
        {1u, 4000, 0x8191ee99d75d5d69ull, 944978796u, 22663},
        {77u, 20000, 0x82a0dcf537b843fdull, 3025473833u, 116135},
    };
    const int32_t edges[] = {0, 1, 63, 64, -64, -65, 8191, 8192, -8192, -8193, (1 << 20) - 1, 1 << 20, (1 << 27) - 1,
                             1 << 27, INT_MAX, INT_MIN, -1, 300, -300};
    const String texts[] = {String(""), String("a"), String("seven77"), String("exactly eight.."),
                            String("Gr\xC3\xA9goire"), String("\xE6\x9D\x8E\xE5\x9B\x9B text of some length, beyond sixteen bytes")};
    for (const Frozen& c : cases) {
        uint32_t seed = c.seed;
        // A fixed arithmetic generator in unsigned 32-bit wraparound, so the sequence is the same
        // on every platform, which the standard distributions do not promise.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        ByteStream stream;
        for (int i = 0; i < c.writes; ++i) {
            const uint32_t r = next();
            const int32_t edge = edges[r % (sizeof edges / sizeof edges[0])];
            // Bit 6 of the draw chooses between a scattered value and an edge. The second draw
            // happens only in the first case, so it is part of the recorded sequence.
            const int32_t value = (r & 64) != 0 ? static_cast<int32_t>(next() * 2654435761u) : edge;
            switch ((r >> 8) % 16) {
            case 0: stream.writeVarInt(value); break;
            case 1: stream.writeInt(value); break;
            case 2: stream.writeBoolean((r & 1) != 0); break;
            case 3: stream.writeBooleanSeparate((r & 2) != 0); break;
            case 4: stream.writeString(texts[r % 6]); break;
            case 5: stream.writeStringReference((r & 3) == 0 ? nullptr : &texts[r % 6]); break;
            case 6: stream.writeByte(value); break;
            case 7: stream.writeShort(value); break;
            // The mask keeps the value within 0 to 8,388,607, the range of a signed 24-bit int, so
            // no range error is reported; the mask of the 16-bit write has the same purpose.
            case 8: stream.writeInt24(value & 0x7FFFFF); break;
            case 9: stream.writeVarLong((static_cast<int64_t>(value) << (r % 33)) ^ edge); break;
            case 10: stream.writeLong((static_cast<int64_t>(value) << 32) | static_cast<uint32_t>(edge)); break;
            case 11: stream.writeFloat(static_cast<float>(value) / 7.0f); break;
            case 12: stream.writeBytes(texts[r % 6].c_str(), texts[r % 6].length()); break;
            // Either no row or an id from 1,000,000 to 1,999,998, which lies in table 1, so the
            // write is not refused for lack of a table.
            case 13: stream.writeGlobalId((r & 1) != 0 ? 0 : 1'000'000 + static_cast<int32_t>(r % 999'999)); break;
            case 14: { // patch a varint written earlier with one of the same size, then carry on
                const int32_t at = stream.getPosition();
                stream.writeVarInt(5);
                stream.writeVarInt(value);
                const int32_t end = stream.getPosition();
                stream.seek(at, 0, 0, 0);
                // Stays below 60 and so takes one byte, like the 5 it replaces. A value of 64 or
                // more would take two and overwrite the start of the varint behind it.
                stream.writeVarInt(static_cast<int32_t>(r % 60));
                stream.seek(end, 0, 0, 0);
                break;
            }
            default: stream.writeInt16(value & 0x3FFF); break;
            }
        }
        ASSERT_FALSE(stream.hasFailed());
        uint64_t digest = 0xCBF29CE484222325ull;
        for (uint8_t b : bytesOf(stream)) {
            // Multiplying after each xor makes the digest depend on the place of a byte as well as
            // its value, so swapped bytes show too.
            digest = (digest ^ b) * 0x100000001B3ull;
        }
        EXPECT_EQ(digest, c.digest) << "seed " << c.seed << " digest 0x" << std::hex << digest;
        EXPECT_EQ(stream.getChecksum(), c.checksum) << "seed " << c.seed << " checksum " << stream.getChecksum();
        EXPECT_EQ(stream.getLength(), c.length) << "seed " << c.seed;
    }
}

TEST(ByteStreamTest, ResetReadRereadsWhatWasWritten) {
    ByteStream stream(0);
    stream.writeVarInt(7);
    stream.writeString(String("seven"));
    stream.resetRead();
    EXPECT_EQ(stream.readVarInt(), 7);
    EXPECT_EQ(stream.readString(100), String("seven"));
    EXPECT_FALSE(stream.hasFailed());
    // The buffer has more room than was written, yet reading stops at the written length: the next
    // read gives 0 and sets the failure.
    EXPECT_EQ(stream.readVarInt(), 0);
    EXPECT_TRUE(stream.hasFailed());
}

TEST(ByteStreamTest, SetBufferTakesOverAndClearsTheFailure) {
    ByteStream stream;
    // Reading from an empty stream is the quickest way to a set failure, which the new buffer then
    // has to clear.
    stream.readInt();
    EXPECT_TRUE(stream.hasFailed());

    auto bytes = std::make_unique<char[]>(2);
    bytes[0] = 0x01;
    bytes[1] = 0x7F;
    stream.setBuffer(std::move(bytes), 2);
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(stream.readVarInt(), 1);
    EXPECT_EQ(stream.readVarInt(), -1);
    EXPECT_TRUE(stream.isAtEnd());
}

TEST(ByteStreamTest, ReleasedBufferKeepsTheLengthAndLaterWritesStartAfresh) {
    ByteStream stream;
    stream.writeInt(0x0A0B0C0D);
    std::unique_ptr<char[]> released = stream.releaseBuffer();
    ASSERT_NE(released, nullptr);
    // Only the bytes are handed over. The length stays, so a caller can still ask how many bytes
    // the released buffer holds.
    EXPECT_EQ(stream.getLength(), 4);
    EXPECT_EQ(released[3], 0x0D);
    EXPECT_EQ(stream.getData(), nullptr);

    stream.writeBoolean(true); // must not touch the released bytes
    stream.writeByte(9);
    // The position stays at 4 as well, so the new buffer begins with four zero bytes in place of
    // the released ones, and the new fields follow them.
    EXPECT_EQ(hex(bytesOf(stream)), hex({0, 0, 0, 0, 0x01, 0x09}));
    EXPECT_EQ(released[3], 0x0D);
}

TEST(ByteStreamTest, SkipMovesWithinTheDataAndReservesWhileWriting) {
    ByteStream reader = readerOf({1, 2, 3});
    reader.skip(2);
    EXPECT_EQ(reader.readByte(), 3);
    EXPECT_FALSE(reader.hasFailed());

    ByteStream writer;
    writer.writeByte(1);
    // While writing, a skip moves on over zeroed bytes, which become part of the data once
    // something is written behind them.
    writer.skip(2);
    writer.writeByte(4);
    EXPECT_EQ(hex(bytesOf(writer)), hex({1, 0, 0, 4}));
}

TEST(ByteStreamTest, WritingImpossibleSizesIsReportedNotDone) {
    ByteStream stream;
    const int errorsBefore = getErrorCount();
    stream.writeBytes("x", -3);
    stream.writeBytesRaw("x", -3);
    EXPECT_EQ(getErrorCount(), errorsBefore + 2);
    // Only writeBytes leaves a trace, the null marker, which keeps the field readable; the raw
    // write has no length field and adds nothing.
    EXPECT_EQ(hex(bytesOf(stream)), hex({0xFF, 0xFF, 0xFF, 0xFF}));
}

// --- transformer ---

class UpperCaser : public IStringTransformer {
public:
    String transform(const String& text) override {
        String out;
        // The mode 1 gives upper case, as the expected texts of the test below show.
        out.copyConvertedCase(text, 1);
        return out;
    }
};

// The transformer works on both sides. The first three texts are written before it is installed
// and lie in the bytes as "abc", "abc" and null, so the "ABC" results come from the transformed
// reads. The last two are written after it and read plainly, so their "ABC" is already in the
// bytes.
TEST(ByteStreamTest, TransformedStringsGoThroughTheInstalledTransformer) {
    ByteStream stream;
    const String plain("abc");
    stream.writeStringTransformed(plain);
    stream.writeStringTransformedNullable(&plain);
    stream.writeStringTransformedNullable(nullptr);
    // The stream takes ownership of the transformer.
    stream.setStringTransformer(std::make_unique<UpperCaser>());
    stream.writeStringTransformed(plain);
    stream.writeStringTransformedNullable(&plain);

    stream.rewindForReading();
    EXPECT_EQ(stream.readStringTransformedValue(10), String("ABC"));
    std::unique_ptr<String> second = stream.readStringTransformed(String("field"), 10);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, String("ABC"));
    // A null stays null with a transformer installed and does not turn into an empty text.
    EXPECT_EQ(stream.readStringTransformed(String("field"), 10), nullptr);
    EXPECT_EQ(stream.readString(10), String("ABC"));
    EXPECT_EQ(stream.readString(10), String("ABC"));
    EXPECT_FALSE(stream.hasFailed());
}

// --- data references ---

class FakeRows : public IDataReferenceResolver {
public:
    // Rows are stand-in addresses: only their identity matters here.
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
        // The table is the id divided by the factor: 76,000,000 belongs to table 76. An id of
        // another table gives null even if the row exists.
        return globalId / kGlobalIdTableFactor == table ? getRowByGlobalId(globalId) : nullptr;
    }
    int32_t getGlobalIdOfRow(const GameData& row) const override {
        // Compares addresses only and takes whatever is not row 0 for row 1, so it must be asked
        // only about the rows of this object.
        return &row == this->row(0) ? kIds[0] : kIds[1];
    }

private:
    // Row 17 of table 3 and row 0 of table 76. The second needs two varint bytes for its table and
    // has the row 0, which must not be taken for "no row".
    static constexpr int32_t kIds[2] = {3'000'017, 76'000'000};
    // Gives two distinct addresses; the contents are not read.
    int slots_[2] = {};
};

class ByteStreamDataReferenceTest : public ::testing::Test {
protected:
    // The resolver is process-wide and points into the fixture, which ends with the test. Clearing
    // it avoids a dangling pointer and gives the tests below the state without a resolver that
    // they start from.
    void TearDown() override { setDataReferenceResolver(nullptr); }
    FakeRows rows_;
};

TEST_F(ByteStreamDataReferenceTest, RowsTravelAsTheirGlobalIds) {
    setDataReferenceResolver(&rows_);
    ByteStream stream;
    stream.writeDataReference(rows_.row(0));
    stream.writeDataReference(nullptr);
    stream.writeDataReference(rows_.row(1));
    stream.writeDataReference(rows_.row(1));
    // Table 3 and row 17 are 0x03 0x11, the null is one 0x00, and table 76 is 0x8C 0x01 (12 + 1 *
    // 64) followed by row 0, twice.
    EXPECT_EQ(hex(bytesOf(stream)), hex({0x03, 0x11, 0x00, 0x8C, 0x01, 0x00, 0x8C, 0x01, 0x00}));

    stream.rewindForReading();
    EXPECT_EQ(stream.readDataReference(), rows_.row(0));
    EXPECT_EQ(stream.readDataReference(), nullptr);
    EXPECT_EQ(stream.readDataReferenceOfTable(76), rows_.row(1));
    // The id of table 76 is read in full and then refused because table 3 was asked for: the
    // result is null, but the stream does not fail.
    EXPECT_EQ(stream.readDataReferenceOfTable(3), nullptr);
    EXPECT_FALSE(stream.hasFailed());

    ChecksumSink sink;
    sink.writeDataReference(rows_.row(0));
    sink.writeDataReference(nullptr);
    sink.writeDataReference(rows_.row(1));
    sink.writeDataReference(rows_.row(1));
    EXPECT_EQ(sink.getChecksum(), stream.getChecksum());
}

TEST_F(ByteStreamDataReferenceTest, WithoutAResolverReferencesAreNullAndReported) {
    ByteStream stream;
    const int errorsBefore = getErrorCount();
    stream.writeDataReference(rows_.row(0));
    EXPECT_EQ(hex(bytesOf(stream)), hex({0x00}));

    ByteStream reader = readerOf({0x03, 0x11});
    EXPECT_EQ(reader.readDataReference(), nullptr);
    // One error for the write and one for the read. The write falls back to the id 0, so the
    // message stays readable.
    EXPECT_EQ(getErrorCount(), errorsBefore + 2);
    EXPECT_FALSE(reader.hasFailed()) << "the bytes themselves were sound";
}

// An id without a table would leave its row varint behind the table 0, which reads as "no row" alone.
TEST_F(ByteStreamDataReferenceTest, IdsWithoutATableAreWrittenAsNone) {
    const int errorsBefore = getErrorCount();
    ByteStream stream;
    stream.writeGlobalId(5);
    // Division rounds toward zero, so -999,999 has table 0 just like 5 and 7, and all three are
    // written as the single byte of "no row".
    stream.writeGlobalId(-999'999);
    stream.writeGlobalId(7);
    EXPECT_EQ(getErrorCount(), errorsBefore + 3);
    EXPECT_EQ(hex(bytesOf(stream)), hex({0x00, 0x00, 0x00}));
    stream.rewindForReading();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stream.readGlobalId(), 0) << i;
    EXPECT_TRUE(stream.isAtEnd());
}

// --- the plain reader ---

TEST(PlainByteReaderTest, ReadsLikeTheStreamAndStopsAtTheEnd) {
    const uint8_t bytes[] = {0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xC8, 0x01};
    PlainByteReader reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.readUnsignedShort(), 65534);
    EXPECT_EQ(reader.readShort(), -2);
    EXPECT_EQ(reader.readInt24(), -2);
    EXPECT_EQ(reader.readUnsignedByte(), 0xC8);
    EXPECT_FALSE(reader.hasFailed());
    // Eight of the nine bytes are used, so a 24-bit read finds only one. It returns 0 and fails,
    // and the leftover 0x01 is not handed out by the next read.
    EXPECT_EQ(reader.readInt24(), 0);
    EXPECT_TRUE(reader.hasFailed());
    EXPECT_EQ(reader.readUnsignedByte(), 0);
    // The failed read moved the position to the end, which is what keeps later reads from
    // returning data.
    EXPECT_EQ(reader.position, 9);
}

} // namespace
} // namespace ql
