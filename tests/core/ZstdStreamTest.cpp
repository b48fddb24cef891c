#include "core/ZstdStream.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include <memory>
#include <string>

#include "CompressionTestSupport.h"

namespace ql {
namespace {

using test::Bytes;

Bytes readAll(ZstdStream& stream, size_t size) {
    Bytes out(size);
    stream.readBytes(static_cast<int>(size), reinterpret_cast<char*>(out.data()));
    return out;
}

TEST(ZstdStreamTest, UncompressedSizeIsTheFrameHeadersClaim) {
    const Bytes data = test::makeContent(10000, 2);
    test::ZstdOptions undeclared;
    undeclared.declareSize = false;
    struct Case {
        const char* name;
        Bytes file;
        int64_t size;
    };
    const Case cases[] = {
        {"declared", test::zstdFrame(data), 10000},
        {"not declared", test::zstdFrame(data, undeclared), -1},
        {"not a frame", Bytes(32, 0x41), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZstdStream stream(test::bufferOf(c.file), ZstdStream::kDefaultMaxWindowLog, false);
        EXPECT_EQ(stream.getUncompressedSize(), c.size);
    }
}

TEST(ZstdStreamTest, ContentWithoutADeclaredSizeIsReadToItsEnd) {
    const Bytes data = test::makeContent(300000, 3);
    test::ZstdOptions undeclared;
    undeclared.declareSize = false;
    ZstdStream stream(test::bufferOf(test::zstdFrame(data, undeclared)), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_EQ(stream.bytesLeft(), ZstdStream::kMaxContentSize); // unknown: the cap bounds the counts
    EXPECT_TRUE(readAll(stream, data.size()) == data);
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(stream.readU8(), 0);
    EXPECT_TRUE(stream.hasFailed());

    // A reader that does not know the size finds the end with readAvailable.
    ZstdStream again(test::bufferOf(test::zstdFrame(data, undeclared)), ZstdStream::kDefaultMaxWindowLog, false);
    Bytes out(data.size() + 10);
    EXPECT_EQ(again.readAvailable(out.data(), out.size()), data.size());
    EXPECT_TRUE(again.reachedEnd());
    EXPECT_FALSE(again.hasFailed());
    EXPECT_EQ(again.bytesLeft(), 0u);
}

TEST(ZstdStreamTest, FramesBackToBackReadAsOneContent) {
    const Bytes first = test::makeContent(70000, 4);
    const Bytes second = test::makeContent(300000, 5);
    Bytes file = test::zstdFrame(first);
    const Bytes more = test::zstdFrame(second);
    file.insert(file.end(), more.begin(), more.end());
    ZstdStream stream(test::bufferOf(file), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_EQ(stream.getUncompressedSize(), 70000); // the first frame's claim
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_TRUE(readAll(stream, expected.size()) == expected);
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(stream.decodedBytes(), expected.size());
}

TEST(ZstdStreamTest, BytesAfterTheFrameFailOnlyWhenRead) {
    const Bytes data = test::makeContent(1000, 6);
    Bytes file = test::zstdFrame(data);
    file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11});
    ZstdStream stream(test::bufferOf(file), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_TRUE(readAll(stream, data.size()) == data);
    EXPECT_FALSE(stream.hasFailed());
    stream.readU8();
    EXPECT_TRUE(stream.hasFailed());
}

TEST(ZstdStreamTest, AFrameNeedingALargerWindowThanAllowedIsRefused) {
    const Bytes data = test::makeContent(3u << 20, 7); // needs a window of 3 or 4 MiB
    const Bytes file = test::zstdFrame(data, {1, false, true, 22});
    struct Case {
        int maxWindowLog;
        bool fails;
    };
    // Streams one after another reuse pooled contexts: each must get its own limit.
    for (const Case c : {Case{20, true}, Case{22, false}, Case{20, true}}) {
        SCOPED_TRACE("window limit 2^" + std::to_string(c.maxWindowLog));
        ZstdStream stream(test::bufferOf(file), c.maxWindowLog, false);
        stream.readInt32();
        EXPECT_EQ(stream.hasFailed(), c.fails);
    }
    ZstdStream refused(test::bufferOf(file), 99, false); // outside what the library accepts
    EXPECT_TRUE(refused.hasFailed());
}

TEST(ZstdStreamTest, NoSourceBytesMeansFailed) {
    ZstdStream stream(MappedBuffer(), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_TRUE(stream.hasFailed());
    EXPECT_EQ(stream.getUncompressedSize(), -1);
    EXPECT_EQ(stream.readInt32(), 0);
    EXPECT_EQ(stream.readByteArray(1), nullptr);
}

} // namespace
} // namespace ql
