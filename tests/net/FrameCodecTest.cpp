/*
 * Checks the seven-byte frame header in both directions and the FrameReader that cuts a byte
 * stream back into frames. The tests write headers with writeFrameHeader, feed them to a reader in
 * pieces of chosen sizes, and call next until it returns false. They also pin the two limits, the
 * 24-bit length when writing and the reader's own limit when receiving, and what a reader reports
 * in the middle of a frame or after a refusal.
 */
#include "net/FrameCodec.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Log.h"

namespace ql {
namespace {

// The whole buffer is filled first and the header then overwrites its start, so each body byte
// holds the fill value and a body cut at the wrong offset shows up.
std::vector<uint8_t> frame(int32_t type, int32_t length, int32_t version, uint8_t fill = 0xAB) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kFrameHeaderBytes + length), fill);
    writeFrameHeader(bytes.data(), type, length, version);
    return bytes;
}

TEST(FrameCodecTest, HeaderLayout) {
    uint8_t header[kFrameHeaderBytes];
    ASSERT_TRUE(writeFrameHeader(header, 14102, 0x0A0B0C, 0x12345));
    // Big-endian fields of two, three and two bytes: 14102 is 0x3716, the length keeps its three
    // bytes, and version 0x12345 loses its upper part and reads back as 0x2345.
    const uint8_t expected[] = {0x37, 0x16, 0x0A, 0x0B, 0x0C, 0x23, 0x45};
    EXPECT_EQ(std::vector<uint8_t>(header, header + 7), std::vector<uint8_t>(expected, expected + 7));
    const FrameHeader back = readFrameHeader(header);
    EXPECT_EQ(back.type, 14102);
    EXPECT_EQ(back.length, 0x0A0B0C);
    EXPECT_EQ(back.version, 0x2345);
}

TEST(FrameCodecTest, BodiesOfTwoToThe24BytesAreRefused) {
    uint8_t header[kFrameHeaderBytes];
    // The error counter runs on across tests, so the checks compare against its value at the
    // start.
    const int errors = getErrorCount();
    // 0xFFFFFF is the largest length three bytes can hold. One more is refused, and that refusal
    // logs exactly one error.
    EXPECT_TRUE(writeFrameHeader(header, 10108, 0xFFFFFF, 0));
    EXPECT_EQ(getErrorCount(), errors);
    EXPECT_FALSE(writeFrameHeader(header, 10108, 0x1000000, 0));
    EXPECT_EQ(getErrorCount(), errors + 1);
}

TEST(FrameCodecTest, ReaderReassemblesFramesFedInAnyPieces) {
    std::vector<uint8_t> stream;
    const struct {
        int32_t type;
        int32_t length;
    } frames[] = {{10100, 0}, {20108, 16}, {24101, 3000}, {20100, 5}};
    for (const auto& f : frames) {
        const auto bytes = frame(f.type, f.length, 1);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // The stream is 3049 bytes long. One byte at a time splits everything, 6 stops just short of a
    // header, 7 is exactly a header, 1000 puts two whole frames and the start of a third into one
    // piece, and the last size delivers all at once.
    for (size_t piece : {size_t{1}, size_t{6}, size_t{7}, size_t{1000}, stream.size()}) {
        FrameReader reader;
        std::vector<FrameHeader> seen;
        for (size_t at = 0; at < stream.size(); at += piece) {
            // The last piece may be shorter: with 7 it holds the 4 bytes that remain after 435
            // full ones.
            reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
            FrameHeader header;
            uint8_t* body = nullptr;
            // One piece can complete several frames, so the reader is drained before it is fed
            // again.
            while (reader.next(header, body)) {
                seen.push_back(header);
                // An empty body has no first byte, and length - 1 would index before it.
                if (header.length > 0) {
                    EXPECT_EQ(body[0], 0xAB);
                    EXPECT_EQ(body[header.length - 1], 0xAB);
                }
            }
        }
        ASSERT_EQ(seen.size(), 4u) << piece;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].type, frames[i].type);
            EXPECT_EQ(seen[i].length, frames[i].length);
        }
        EXPECT_FALSE(reader.hasPartialFrame());
        EXPECT_FALSE(reader.hasFailed());
    }
}

TEST(FrameCodecTest, ReaderRefusesOversizedAndShortSealedFramesBeforeTheirBody) {
    struct Case {
        int32_t type;
        int32_t length;
        int32_t limit;
        bool refused;
    };
    // Sealed types need at least the 16 bytes of their seal. The limit is inclusive: with 1000, a
    // body of 1000 passes and one of 1001 is refused.
    const Case cases[] = {
        {20104, 15, 1000, true},    // sealed, shorter than its seal
        {20104, 16, 1000, false},   // an empty sealed body
        {20100, 0, 1000, false},    // clear types may be empty
        {24101, 1001, 1000, true},  // over the limit
        {24101, 1000, 1000, false},
    };
    for (const Case& c : cases) {
        FrameReader reader(c.limit);
        uint8_t header[kFrameHeaderBytes];
        writeFrameHeader(header, c.type, c.length, 0);
        reader.feed(header, sizeof header); // the header alone decides
        EXPECT_EQ(reader.hasFailed(), c.refused) << c.type << " " << c.length;
        if (c.refused) {
            EXPECT_FALSE(reader.failureReason().isEmpty());
            // A refused reader gives a reason and keeps none of the bytes it was fed.
            EXPECT_EQ(reader.bufferedBytes(), 0u);
        }
    }
}

TEST(FrameCodecTest, PartialFrameIsVisible) {
    FrameReader reader;
    const auto bytes = frame(20108, 40, 0);
    // The frame is 47 bytes long, so these 20 are the header and 13 bytes of body. The length is
    // known by then, but next gives out nothing until the other 27 arrive.
    reader.feed(bytes.data(), 20);
    FrameHeader header;
    uint8_t* body = nullptr;
    EXPECT_FALSE(reader.next(header, body));
    EXPECT_TRUE(reader.hasPartialFrame());
    reader.feed(bytes.data() + 20, bytes.size() - 20);
    EXPECT_TRUE(reader.next(header, body));
    EXPECT_FALSE(reader.hasPartialFrame());
}

} // namespace
} // namespace ql
