/*
 * Drives the LZMA decoder directly, without a pipe or threads. start() takes the five property
 * bytes and the content size, and decode() is then called repeatedly while the caller moves its
 * input forward by the consumed count. The tests watch how dictionary memory follows the output
 * rather than the header's claim, and which status comes back before, during and after decoding.
 */
#include "core/LzmaDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CompressionTestSupport.h"
#include "core/CompressedContentHeader.h"

namespace ql {
namespace {

using test::Bytes;

TEST(LzmaDecoderTest, TheDictionaryGrowsWithTheOutputNotWithTheHeader) {
    const Bytes data = test::makeContent(300000, 8);
    test::LzmaOptions options;
    options.dictionarySize = 1u << 24; // 16 MiB declared
    options.level = 1;
    const Bytes file = test::lzmaFile(data, options);
    LzmaDecoder decoder;
    // The properties are the first bytes of the file, so its start can be passed as it is; the
    // size is given separately.
    ASSERT_TRUE(decoder.start(file.data(), static_cast<uint32_t>(data.size())));
    EXPECT_EQ(decoder.dictionaryCapacity(), LzmaDecoder::kInitialDictionary);
    const uint8_t* input = file.data() + CompressedContentHeader::kSize;
    size_t inputLeft = file.size() - CompressedContentHeader::kSize;
    Bytes out;
    for (;;) {
        const LzmaDecoder::Piece piece = decoder.decode(input, inputLeft, 50000);
        // The loop leaves on End without copying, so the last content bytes must arrive in an Ok
        // piece and End must come on a later call. At 50000 bytes a call, the content takes at
        // least six pieces.
        if (piece.status == LzmaDecoder::Status::End) {
            break;
        }
        ASSERT_EQ(piece.status, LzmaDecoder::Status::Ok);
        out.insert(out.end(), piece.bytes, piece.bytes + piece.produced);
        input += piece.consumed;
        inputLeft -= piece.consumed;
        // The bound follows the bytes already delivered: after 100000 bytes the capacity may be at
        // most 200000, or the initial size if that is larger.
        EXPECT_LE(decoder.dictionaryCapacity(), std::max<size_t>(LzmaDecoder::kInitialDictionary, 2 * out.size()));
    }
    EXPECT_TRUE(out == data);
    EXPECT_EQ(decoder.dictionaryCapacity(), data.size()); // never more than the content
    EXPECT_EQ(decoder.remaining(), 0u);
}

TEST(LzmaDecoderTest, AHugeClaimOverATinyPayloadAllocatesLittle) {
    const uint8_t properties[5] = {0x5D, 0x00, 0x00, 0xFF, 0xFF}; // a 4 GiB dictionary
    // LZMA's range coder takes five bytes to start, the first of them 0, which leaves only 0x9A as
    // further data.
    const uint8_t payload[] = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
    LzmaDecoder decoder;
    ASSERT_TRUE(decoder.start(properties, CompressedContentHeader::kMaxLzmaSize - 1));
    EXPECT_EQ(decoder.dictionaryCapacity(), LzmaDecoder::kInitialDictionary);
    LzmaDecoder::Piece piece;
    // The same six bytes are offered on each call, and the limit of 100 calls keeps the test
    // finite if no failure is reported.
    for (int i = 0; i < 100 && piece.status != LzmaDecoder::Status::Truncated &&
                    piece.status != LzmaDecoder::Status::Corrupt; ++i) {
        piece = decoder.decode(payload, sizeof payload, 65536);
    }
    EXPECT_TRUE(piece.status == LzmaDecoder::Status::Truncated || piece.status == LzmaDecoder::Status::Corrupt);
    EXPECT_LE(decoder.dictionaryCapacity(), 2 * LzmaDecoder::kInitialDictionary);
    // A failure is final.
    EXPECT_EQ(decoder.decode(payload, sizeof payload, 10).status, piece.status);
}

TEST(LzmaDecoderTest, StatusesOutsideDecoding) {
    LzmaDecoder idle;
    EXPECT_EQ(idle.decode(nullptr, 0, 10).status, LzmaDecoder::Status::NotReady);
    // The largest valid value is 4 * 45 + 4 * 9 + 8 = 224, so 0xFF must be refused.
    const uint8_t badProperties[5] = {0xFF, 0, 0, 1, 0}; // lc/lp/pb out of range
    EXPECT_FALSE(idle.start(badProperties, 10));
    EXPECT_FALSE(idle.isReady());

    const Bytes file = test::lzmaFile(Bytes{1, 2, 3});
    LzmaDecoder decoder;
    ASSERT_TRUE(decoder.start(file.data(), 3));
    const uint8_t* input = file.data() + CompressedContentHeader::kSize;
    const size_t size = file.size() - CompressedContentHeader::kSize;
    // A request for no output is Ok, not End. It must not use up input either, since the next call
    // starts from the same pointer.
    LzmaDecoder::Piece none = decoder.decode(input, size, 0);
    EXPECT_EQ(none.status, LzmaDecoder::Status::Ok);
    EXPECT_EQ(none.produced, 0u);
    // 100 bytes are asked for, but the size given to start() stops the output at 3.
    const LzmaDecoder::Piece all = decoder.decode(input, size, 100);
    ASSERT_EQ(all.status, LzmaDecoder::Status::Ok);
    ASSERT_EQ(all.produced, 3u);
    EXPECT_EQ(all.bytes[2], 3);
    EXPECT_EQ(decoder.decode(input + all.consumed, size - all.consumed, 100).status, LzmaDecoder::Status::End);
    decoder.release();
    EXPECT_EQ(decoder.decode(input, size, 100).status, LzmaDecoder::Status::NotReady);
}

} // namespace
} // namespace ql
