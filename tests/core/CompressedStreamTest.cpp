/*
 * Exercises CompressedStream from opening to the last byte: compressed files are built in memory,
 * opened, read back and compared with the content they were made from. Opening judges the header,
 * so a payload that does not fit it comes to light at a later read, where hasFailed() tells. Bad
 * headers are made by overwriting single bytes or the size field of a valid file. LogCapture
 * collects log lines where a test checks what is reported; the other tests go by return values and
 * the failure flag.
 */
#include "core/CompressedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CompressionTestSupport.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {
namespace {

using test::Bytes;

void setSizeField(Bytes& file, uint32_t size) {
    // The size follows the first five header bytes, lowest byte first: 0x1FFFFFFF is written as FF
    // FF FF 1F. The file must already hold at least nine bytes.
    for (int i = 0; i < 4; ++i) {
        file[5 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
}

// Keeps the debug and error lines written while it lives.
class LogCapture : public IDebugLogListener {
public:
    // The destructor sets the listener to null, not to the previous one, so two captures must not
    // overlap. The object also has to stay where it is, because its own address is registered.
    LogCapture() { setDebugLogListener(this); }
    ~LogCapture() override { setDebugLogListener(nullptr); }
    void onLogLine(const String& text, uint32_t argbColour) override {
        lines.emplace_back(text.c_str());
        colours.push_back(argbColour);
    }
    std::vector<std::string> lines;
    std::vector<uint32_t> colours;
};

Bytes readAll(CompressedStream& stream, size_t size) {
    // The buffer comes back at its full size even if the stream fails, so a comparison or
    // hasFailed() has to show the failure.
    Bytes out(size);
    stream.readBytes(static_cast<int>(size), reinterpret_cast<char*>(out.data()));
    return out;
}

TEST(CompressedStreamTest, OpensTheLzmaFormAndCountsDownTheDeclaredSize) {
    const Bytes data = test::makeContent(200000, 3);
    CompressedStream stream;
    ASSERT_TRUE(stream.open(test::bufferOf(test::lzmaFile(data)), true, false));
    EXPECT_EQ(stream.kind(), CompressedContentKind::Lzma);
    EXPECT_EQ(stream.getUncompressedSize(), 200000);
    EXPECT_EQ(stream.readU8(), data[0]); // the first window is decoded
    // Two counts run side by side: getUncompressedSize() falls by a whole window once that window
    // is decoded, bytesLeft() by the bytes handed out. After one byte they stand at 200000 -
    // kWindowSize and 199999.
    EXPECT_EQ(stream.getUncompressedSize(), 200000 - CompressedStream::kWindowSize);
    EXPECT_EQ(stream.bytesLeft(), 200000u - 1);
    Bytes rest(data.size() - 1);
    stream.readBytes(static_cast<int>(rest.size()), reinterpret_cast<char*>(rest.data()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), data.begin() + 1));
    EXPECT_EQ(stream.getUncompressedSize(), 0);
    EXPECT_EQ(stream.compressedBytesLeft(), 0u);
    EXPECT_FALSE(stream.hasFailed());
}

TEST(CompressedStreamTest, EncoderSettingsThatTheHeaderAllows) {
    // A 64 KiB dictionary makes the decoder's ring wrap many times; the end mark is optional.
    const Bytes data = test::makeContent(200000, 4);
    struct Case {
        const char* name;
        test::LzmaOptions options;
    };
    // The options are dictionary size, level and end mark. 1u << 26 asks for 64 MiB, which 200000
    // bytes of content never fill.
    const Case cases[] = {
        {"64 KiB dictionary", {65536, 5, false}},
        {"end mark", {1u << 20, 5, true}},
        {"64 KiB dictionary and end mark", {65536, 7, true}},
        {"dictionary larger than the content", {1u << 26, 3, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompressedStream stream;
        ASSERT_TRUE(stream.open(test::bufferOf(test::lzmaFile(data, c.options)), true, false));
        EXPECT_TRUE(readAll(stream, data.size()) == data);
        EXPECT_FALSE(stream.hasFailed());
    }
}

TEST(CompressedStreamTest, OpeningFailures) {
    const Bytes valid = test::lzmaFile(test::makeContent(1000));
    struct Case {
        const char* name;
        Bytes file;
        bool allowAlternative;
        bool opens;
        CompressedContentKind kind;
    };
    Bytes alternative = valid;
    alternative[0] = 0x5E;
    Bytes dictionaryLowBytes = valid;
    // Byte 1 is the lowest byte of the dictionary size, and the header is not recognised unless it
    // is 0.
    dictionaryLowBytes[1] = 0x10;
    Bytes lzmaSizeAtLimit = valid;
    setSizeField(lzmaSizeAtLimit, 0x20000000);
    Bytes lzmaSizeBelowLimit = valid;
    // The payload still decodes to 1000 bytes, yet the file opens: the mismatch does not matter
    // until content is read.
    setSizeField(lzmaSizeBelowLimit, 0x1FFFFFFF);
    const Bytes lzhamAtLimit = {'Q', 'L', 'L', 'Z', 20, 0x00, 0x00, 0x00, 0x10, 1, 2, 3};
    const Bytes headerOnly(valid.begin(), valid.begin() + 9);
    const Case cases[] = {
        {"8 bytes", Bytes(valid.begin(), valid.begin() + 8), false, false, CompressedContentKind::Unknown},
        {"header only, 0 bytes left", headerOnly, false, true, CompressedContentKind::Lzma},
        {"0x5E refused", alternative, false, false, CompressedContentKind::Unknown},
        {"0x5E allowed", alternative, true, true, CompressedContentKind::Lzma},
        {"dictionary size with low bytes", dictionaryLowBytes, false, false, CompressedContentKind::Unknown},
        {"LZMA size at the limit", lzmaSizeAtLimit, false, false, CompressedContentKind::Unknown},
        {"LZMA size below the limit", lzmaSizeBelowLimit, false, true, CompressedContentKind::Lzma},
        {"LZHAM size at the limit", lzhamAtLimit, false, false, CompressedContentKind::Unknown},
        {"random bytes", Bytes(40, 0x33), false, false, CompressedContentKind::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompressedStream stream;
        EXPECT_EQ(stream.open(test::bufferOf(c.file), false, c.allowAlternative), c.opens);
        EXPECT_EQ(stream.hasFailed(), !c.opens);
        EXPECT_EQ(stream.kind(), c.kind);
    }
    CompressedStream headerOnlyStream;
    ASSERT_TRUE(headerOnlyStream.open(test::bufferOf(headerOnly), false, false));
    EXPECT_EQ(headerOnlyStream.compressedBytesLeft(), 0u);

    CompressedStream empty;
    EXPECT_FALSE(empty.open(MappedBuffer(), false, false));
    EXPECT_TRUE(empty.hasFailed());
}

TEST(CompressedStreamTest, FailuresWriteADebugLineOnlyWhenAsked) {
    // One byte short of a header, so the open fails in both rounds and the flag alone changes the
    // number of lines.
    const Bytes tooShort(8, 0x5D);
    for (bool asked : {false, true}) {
        LogCapture log;
        CompressedStream stream;
        EXPECT_FALSE(stream.open(test::bufferOf(tooShort), asked, false));
        EXPECT_EQ(log.lines.size(), asked ? 1u : 0u);
    }
}

TEST(CompressedStreamTest, LzhamContentThatDoesNotDecodeFailsWithAClearLine) {
    // A stored block of "A" declared as 16 bytes, then the same with a dictionary size nothing decodes.
    const Bytes lzham = {'Q', 'L', 'L', 'Z', 20, 0x10, 0x00, 0x00, 0x00,
                         0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42, 0x00, 0x42};
    Bytes unsupported = lzham;
    // Byte 4 of an LZHAM header is the base-two logarithm of the dictionary size. 20 is accepted;
    // 31 is refused by open() itself, although kind() still says Lzham.
    unsupported[4] = 31;
    const int errorsBefore = getErrorCount();
    LogCapture log;
    CompressedStream stream;
    ASSERT_TRUE(stream.open(test::bufferOf(lzham), true, false));
    EXPECT_EQ(stream.kind(), CompressedContentKind::Lzham);
    EXPECT_EQ(stream.getUncompressedSize(), 16);
    // The first read starts the decoding, which yields fewer than the 16 declared bytes. The read
    // gives 0 and the failure is logged once.
    EXPECT_EQ(stream.readInt32(), 0);
    EXPECT_TRUE(stream.hasFailed());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("LZHAM"), std::string::npos);
    EXPECT_NE(log.lines[0].find("ends before its declared size"), std::string::npos) << log.lines[0];

    CompressedStream refused;
    EXPECT_FALSE(refused.open(test::bufferOf(unsupported), true, false));
    EXPECT_TRUE(refused.hasFailed());
    EXPECT_EQ(refused.kind(), CompressedContentKind::Lzham);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("dictionary size of 2^31"), std::string::npos) << log.lines[1];
    EXPECT_EQ(refused.readInt32(), 0);
    EXPECT_EQ(getErrorCount(), errorsBefore); // failures of content are debug lines, not errors
}

TEST(CompressedStreamTest, ADeclaredSizeThatDisagreesWithThePayloadFails) {
    const Bytes data = test::makeContent(100000, 5);
    struct Case {
        const char* name;
        bool endMark;
        uint32_t declared;
    };
    const Case cases[] = {
        {"declared larger, end mark", true, 150000},
        {"declared larger, no end mark", false, 150000},
        {"declared smaller", false, 99000},
        {"declared smaller, end mark", true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LzmaOptions options;
        options.endMark = c.endMark;
        Bytes file = test::lzmaFile(data, options);
        setSizeField(file, c.declared);
        CompressedStream stream;
        ASSERT_TRUE(stream.open(test::bufferOf(file), false, false));
        // Reads exactly the declared number of bytes. With 150000 the payload runs out after
        // 100000; with 99000 all the requested bytes exist, but content is left over in the
        // stream, and that has to count as a failure too.
        Bytes out(c.declared);
        stream.readBytes(static_cast<int>(out.size()), reinterpret_cast<char*>(out.data()));
        EXPECT_TRUE(stream.hasFailed());
    }
}

TEST(CompressedStreamTest, AHugeDeclaredSizeOverATinyPayloadFailsCleanly) {
    // The largest declared size and dictionary the header allows, over a payload of a few bytes.
    Bytes file = {0x5D, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x00, 0x12, 0x34, 0x56};
    CompressedStream stream;
    ASSERT_TRUE(stream.open(test::bufferOf(file), false, false));
    EXPECT_EQ(stream.getUncompressedSize(), 0x1FFFFFFF);
    // 0x20000000 is one more than the declared 0x1FFFFFFF, the smallest request that must be
    // refused for its size alone.
    EXPECT_EQ(stream.readByteArray(0x20000000), nullptr); // beyond the declared size
    // A second stream, so that the failure below comes from decoding the four payload bytes and
    // not from the refused request.
    CompressedStream again;
    ASSERT_TRUE(again.open(test::bufferOf(file), false, false));
    again.readInt32();
    EXPECT_TRUE(again.hasFailed());
}

TEST(CompressedStreamTest, ReopeningStartsAfresh) {
    const Bytes data = test::makeContent(5000, 6);
    CompressedStream stream;
    // Twenty zero bytes match neither form. The failure they cause must not carry over to the next
    // open() of the same object.
    EXPECT_FALSE(stream.open(test::bufferOf(Bytes(20, 0)), false, false));
    ASSERT_TRUE(stream.open(test::bufferOf(test::lzmaFile(data)), false, false));
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_TRUE(readAll(stream, data.size()) == data);
}

} // namespace
} // namespace ql
