/*
 * Checks how CompressedString packs a text into a block, a four-byte little-endian length followed
 * by a zlib stream, and how it unpacks one. makeText gives repeatable input, bytesOf reads a
 * finished block as bytes, and blockOf turns bytes, often damaged ones, back into a block to
 * decode. Decoding is limited to kMaxTextLength while encoding is not, and a block that fails to
 * decode empties the output and raises one error. compressText, decompressText and
 * inflateStoredText are called directly where a text is very long or the raw buffer matters.
 */
#include "core/CompressedString.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>

#include "LogCapture.h"

namespace ql {
namespace {

String makeText(int n) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The step of 7 visits all 26 letters, and i / 13 shifts the pattern by one every 13
        // characters. Index 1 gives 7, an h; index 13 gives 91 + 1 = 92, and 92 % 26 = 14, an o.
        bytes.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
    }
    return String::fromBytes(bytes.data(), n, -1);
}

// A block built from raw parts, for the malformed cases.
CompressedString blockOf(const std::string& bytes) {
    CompressedString block;
    // The spare byte is not counted in the length passed on; it keeps the allocation above zero
    // bytes for an empty input. The block takes over the buffer.
    std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    block.adoptBlock(std::move(copy), static_cast<int32_t>(bytes.size()));
    return block;
}

std::string bytesOf(const CompressedString& block) {
    // Needs a block to be there: without one getLength() is -1, which would turn into an enormous
    // size.
    return std::string(block.getData(), static_cast<size_t>(block.getLength()));
}

TEST(CompressedStringTest, RoundTripsTextsOfManySizes) {
    // The sizes run from the empty text up to the longest one that still decodes.
    for (const int n : {0, 1, 300, 16'384, 70'000, CompressedString::kMaxTextLength}) {
        const String text = makeText(n);
        const CompressedString block(text);
        ASSERT_TRUE(block.hasBlock()) << n;
        String back;
        ASSERT_TRUE(block.toString(back)) << n;
        EXPECT_EQ(back, text) << n;
        EXPECT_EQ(CompressedString::statedLength(block.getData(), block.getLength()), n);
    }
}

TEST(CompressedStringTest, PrefixIsLittleEndianLengthAndEncodingIsStable) {
    const CompressedString block(makeText(300));
    const std::string bytes = bytesOf(block);
    ASSERT_GE(bytes.size(), 6u);
    // 300 is 0x12C, stored as 2C 01 00 00. The count of 4 is passed because the literal holds zero
    // bytes, and without it the string would end at the first one.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x2C\x01\x00\x00", 4));
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0x78u); // zlib header, default level
    EXPECT_EQ(bytesOf(CompressedString(makeText(300))), bytes);
}

TEST(CompressedStringTest, EmptyTextIsZeroPrefixAndEmptyZlibStream) {
    // Braces are needed, since round brackets around String() would declare a function instead of
    // a block.
    const CompressedString block{String()};
    const std::string bytes = bytesOf(block);
    // 4 zero bytes, then the zlib stream of no bytes: header 78 9C, empty fixed block 03 00, adler-32 of nothing.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\x78\x9C\x03\x00\x00\x00\x00\x01", 12));
}

TEST(CompressedStringTest, NullPointerLeavesTheBlockAsItWas) {
    CompressedString block(makeText(10));
    const std::string before = bytesOf(block);
    block.setFromString(nullptr);
    EXPECT_EQ(bytesOf(block), before);
}

TEST(CompressedStringTest, TextOverTheDecodeLimitIsEncodedButNotDecoded) {
    const int n = CompressedString::kMaxTextLength + 1;
    const String text = makeText(n);
    const CompressedString block(text);
    ASSERT_TRUE(block.hasBlock());
    EXPECT_EQ(CompressedString::statedLength(block.getData(), block.getLength()), n);
    // The zlib stream behind the prefix holds the whole text.
    std::string inflated(static_cast<size_t>(n), '\0');
    // uncompress takes this as the room in the buffer and writes back the number of bytes
    // produced.
    uLongf inflatedLength = static_cast<uLongf>(n);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                         reinterpret_cast<const Bytef*>(block.getData() + CompressedString::kPrefixLength),
                         static_cast<uLong>(block.getLength() - CompressedString::kPrefixLength)),
              Z_OK);
    EXPECT_EQ(inflatedLength, static_cast<uLongf>(n));
    EXPECT_EQ(inflated, std::string(text.c_str(), static_cast<size_t>(n)));
    // Decoding keeps its limit.
    String out("x");
    // out held a text before, so finding it empty shows that the failed decode cleared it.
    EXPECT_FALSE(block.toString(out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(CompressedStringTest, MalformedBlocksDecodeToNothing) {
    const std::string good = bytesOf(CompressedString(makeText(300)));
    std::string lengthTooSmall = good;
    // The low bytes of 300 are 2C 01 and those of 299 are 2B 01, so changing byte 0 alone makes
    // the stated length one too small.
    lengthTooSmall[0] = static_cast<char>(299 & 0xFF);
    std::string overLimit = good;
    overLimit.replace(0, 4, std::string("\xA1\xBB\x0D\x00", 4)); // 900,001
    std::string corrupt = good;
    // Exclusive or with a value other than 0 is sure to change the byte, whatever the compressor
    // put there.
    corrupt[good.size() / 2] = static_cast<char>(corrupt[good.size() / 2] ^ 0x55);
    // A small stream stating a huge length must not allocate that length: 2^30 - 1.
    std::string hugeStated = good;
    hugeStated.replace(0, 4, std::string("\xFF\xFF\xFF\x3F", 4));

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", std::string()},
        {"prefix only", good.substr(0, 4)},
        {"short prefix", good.substr(0, 3)},
        {"truncated stream", good.substr(0, good.size() - 1)},
        {"length too small", lengthTooSmall},
        {"over the limit", overLimit},
        {"huge stated length", hugeStated},
        {"corrupt stream", corrupt},
    };
    for (const auto& c : cases) {
        String out("left over");
        // Each malformed block raises exactly one error while the lambda runs, the block of 0
        // bytes included.
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(blockOf(c.bytes).toString(out)) << c.name; }), 1) << c.name;
        EXPECT_TRUE(out.isEmpty()) << c.name;
    }
    String out;
    EXPECT_TRUE(blockOf(good).toString(out));
}

// Bytes after the end of the zlib stream are not part of the text: the block decodes as zlib's one-shot
// uncompress gives it.
TEST(CompressedStringTest, BytesAfterTheStreamAreIgnored) {
    const String text = makeText(300);
    const std::string good = bytesOf(CompressedString(text));
    // The last tail is a whole second block, which must not be read as more text.
    for (const std::string& tail : {std::string("x"), std::string(40, '\0'), good}) {
        const std::string bytes = good + tail;
        std::string inflated(300, '\0');
        uLongf inflatedLength = 300;
        // Asks zlib first, so that the expected text comes from its own reading of the same bytes.
        // The 4 skips the length prefix.
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                             reinterpret_cast<const Bytef*>(bytes.data() + 4), static_cast<uLong>(bytes.size() - 4)),
                  Z_OK);
        String out;
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(blockOf(bytes).toString(out)) << tail.size(); }), 0);
        EXPECT_EQ(out, text) << tail.size();
        EXPECT_EQ(std::string(out.c_str(), 300), inflated.substr(0, inflatedLength)) << tail.size();
    }
}

// The prefix carries the whole length, also of a text of 2^30 bytes or more (bits 30 and 31 are the
// length's own); such a block is made but never decoded.
TEST(CompressedStringTest, LongTextsStateTheirWholeLength) {
    // This is 0x40000005, so the prefix becomes 05 00 00 40 with bit 30 set.
    const int32_t n = (1 << 30) + 5;
    // Zero pages: the text costs no memory until it is read, and zeros compress to little.
    std::unique_ptr<char, decltype(&std::free)> zeros(static_cast<char*>(std::calloc(static_cast<size_t>(n), 1)),
                                                      &std::free);
    ASSERT_NE(zeros, nullptr);
    std::unique_ptr<char[]> block;
    // Works on the raw buffer, so the test itself makes no String of this length.
    const int32_t length = compressText(zeros.get(), n, block);
    ASSERT_GT(length, CompressedString::kPrefixLength);
    EXPECT_EQ(std::string(block.get(), 4), std::string("\x05\x00\x00\x40", 4));
    EXPECT_EQ(CompressedString::statedLength(block.get(), length), n);
    String out("x");
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(decompressText(block.get(), length, out)); }), 1);
    EXPECT_TRUE(out.isEmpty());
}

TEST(CompressedStringTest, EveryTruncationFails) {
    const std::string good = bytesOf(CompressedString(makeText(2000)));
    const int errors = test::errorsDuring([&] {
        // The cuts run from 0 bytes to one short of the whole block, good.size() of them, which is
        // why the error total must equal that size. Losing just the last byte fails too, because a
        // zlib stream ends with its checksum.
        for (size_t cut = 0; cut < good.size(); ++cut) {
            String out;
            EXPECT_FALSE(blockOf(good.substr(0, cut)).toString(out)) << cut;
        }
    });
    EXPECT_EQ(errors, static_cast<int>(good.size())) << "each failure is reported once";
}

// A failure is reported once, with the text of its kind; no block at all is no text and no failure.
TEST(CompressedStringTest, DecodeFailuresAreReportedOnceByKind) {
    const std::string good = bytesOf(CompressedString(makeText(300)));
    std::string statesLess = good;
    statesLess[0] = static_cast<char>(299 & 0xFF);
    std::string corrupt = good;
    corrupt[good.size() / 2] = static_cast<char>(corrupt[good.size() / 2] ^ 0x55);
    std::string overLimit = good;
    overLimit.replace(0, 4, std::string("\xA1\xBB\x0D\x00", 4)); // 900,001
    // A five-byte text whose prefix also sets bit 30: it states 2^30 + 5 bytes, not 5.
    std::string highBit = bytesOf(CompressedString(makeText(5)));
    // Byte 3 holds bits 24 to 31 of the length, so 0x40 there is bit 30.
    highBit[3] = static_cast<char>(highBit[3] | 0x40);

    // A default CompressedString has no block, and decoding it gives false without an error; a
    // block of 0 bytes, in contrast, is reported. A stream cut short counts as corrupt, whereas a
    // whole stream whose text is shorter than stated is no failure.
    const struct {
        const char* name;
        CompressedString block;
        const char* report; // null: none
    } cases[] = {
        {"no block", CompressedString(), nullptr},
        {"corrupt stream", blockOf(corrupt), "the compressed text is corrupt"},
        {"stream cut short", blockOf(good.substr(0, good.size() - 3)), "the compressed text is corrupt"},
        {"stream longer than stated", blockOf(statesLess), "the text does not fit its stated length"},
        {"no length prefix", blockOf(good.substr(0, 2)), "the compressed text is corrupt"},
        {"stated over the limit", blockOf(overLimit), "no memory for the text"},
        {"stated length with bit 30", blockOf(highBit), "no memory for the text"},
    };
    for (const auto& c : cases) {
        test::LoggedLines log;
        String out("left over");
        const int errors = test::errorsDuring([&] { EXPECT_FALSE(c.block.toString(out)) << c.name; });
        EXPECT_TRUE(out.isEmpty()) << c.name;
        EXPECT_EQ(errors, c.report != nullptr ? 1 : 0) << c.name;
        if (c.report != nullptr) {
            EXPECT_EQ(log.holding(c.report), 1u) << c.name;
        }
    }
}

TEST(CompressedStringTest, CopiesAndMovesKeepTheBlock) {
    CompressedString block(makeText(100));
    CompressedString copy(block);
    EXPECT_EQ(bytesOf(copy), bytesOf(block));
    CompressedString moved(std::move(copy));
    EXPECT_EQ(bytesOf(moved), bytesOf(block));
    // Moving takes the block itself, so the source falls back to the length that stands for no
    // block.
    EXPECT_EQ(copy.getLength(), -1); // NOLINT(bugprone-use-after-move): moved-from state is specified
    String out;
    EXPECT_TRUE(moved.toString(out));
    EXPECT_EQ(out, makeText(100));
}


TEST(CompressedStringTest, InflateStoredTextGivesTheInflatedLengthAndIsSilentWhenQuiet) {
    const std::string good = bytesOf(CompressedString(makeText(300)));
    std::unique_ptr<char[]> out;
    EXPECT_EQ(inflateStoredText(good.data(), static_cast<int32_t>(good.size()), out, false), 300);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(String::fromBytes(out.get(), 300, -1), makeText(300));

    // A stream that ends before its stated length is the shorter text, in a zero-filled buffer of the
    // stated length, and no failure.
    std::string statesMore = good;
    // 310 is 0x136 and 300 is 0x12C: both have 01 in byte 1, so byte 0 alone raises the stated
    // length by 10. The result is still 300, the real length, while the buffer has 310 bytes.
    statesMore[0] = static_cast<char>(310 & 0xFF);
    const int shortErrors = test::errorsDuring([&] {
        EXPECT_EQ(inflateStoredText(statesMore.data(), static_cast<int32_t>(statesMore.size()), out, false), 300);
    });
    EXPECT_EQ(shortErrors, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(String::fromBytes(out.get(), 300, -1), makeText(300));
    EXPECT_EQ(std::string(out.get() + 300, 10), std::string(10, '\0'));
    String shorter;
    EXPECT_TRUE(blockOf(statesMore).toString(shorter));
    EXPECT_EQ(shorter, makeText(300));

    std::string corrupt = good;
    corrupt[good.size() / 2] = static_cast<char>(corrupt[good.size() / 2] ^ 0x55);
    std::string overLimit = good;
    overLimit.replace(0, 4, std::string("\xA1\xBB\x0D\x00", 4)); // 900,001: never allocated
    for (const std::string& block : {corrupt, overLimit}) {
        for (const bool quiet : {true, false}) {
            test::LoggedLines log;
            const int errors = test::errorsDuring([&] {
                // quiet suppresses the report, not the failure: the result is -1 and out is null
                // either way, although out still holds the earlier text when the loop starts.
                EXPECT_EQ(inflateStoredText(block.data(), static_cast<int32_t>(block.size()), out, quiet), -1);
            });
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(errors, quiet ? 0 : 1);
        }
    }
}

} // namespace
} // namespace ql
