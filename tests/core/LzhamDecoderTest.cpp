/*
 * Decodes the same streams in two ways and expects matching results: decodeBuffer on a whole
 * buffer, and a CompressedStream that opens the stream wrapped by contentFile. The streams come
 * from a fixture table, from bytes typed out by hand, and from items written one at a time with a
 * StreamBuilder. Some are then damaged, cut short or given a wrong size. Reads on the reader
 * return no status, so the tests read first and ask hasFailed afterwards. One test drives the
 * decoder piece by piece to watch its window, and the last checks the code lengths without any
 * stream.
 */
#include "core/LzhamDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CompressionTestSupport.h"
#include "LzhamTestSupport.h"
#include "core/CompressedStream.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {
namespace {

using test::Bytes;
namespace lz = test::lzham;
using Status = LzhamDecoder::Status;

// Keeps the debug and error lines written while it lives.
class LogCapture : public IDebugLogListener {
public:
    // The destructor clears the listener instead of restoring an earlier one, so captures must not
    // overlap: the inner one would leave the outer one deaf.
    LogCapture() { setDebugLogListener(this); }
    ~LogCapture() override { setDebugLogListener(nullptr); }
    void onLogLine(const String& text, uint32_t) override { lines.emplace_back(text.c_str()); }
    std::vector<std::string> lines;
};

// Reads the whole content through the reader in reads of `chunk` bytes.
Bytes readInChunks(CompressedStream& stream, size_t size, size_t chunk) {
    // A chunk of 0 would never advance the loop, so callers must pass at least 1. A size of 0
    // makes no read at all. Failures are not looked at here; after one, the result still has the
    // full size.
    Bytes out(size);
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        // A remainder of one byte also takes this path: 10 bytes in chunks of 3 are read as 3, 3,
        // 3 and then one readU8.
        if (n == 1) {
            out[at] = static_cast<uint8_t>(stream.readU8());
        } else {
            stream.readBytes(static_cast<int>(n), reinterpret_cast<char*>(out.data() + at));
        }
    }
    return out;
}

// The size of `out` is the declared content size, so the caller sizes it beforehand; too small or
// too large a buffer changes the status.
Status decodeWhole(const Bytes& stream, int dictionaryLog2, Bytes& out) {
    return LzhamDecoder::decodeBuffer(stream.data(), stream.size(), dictionaryLog2, out.data(), out.size());
}

TEST(LzhamDecoderTest, EveryFixtureDecodesExactlyThroughEveryPath) {
    for (size_t i = 0; i < lz::kFixtureCount; ++i) {
        const lz::Fixture& fixture = lz::kFixtures[i];
        SCOPED_TRACE(fixture.file);
        const Bytes stream = lz::stream(fixture);
        ASSERT_FALSE(stream.empty());
        const Bytes& original = lz::original(fixture);
        ASSERT_EQ(original.size(), fixture.size);

        Bytes whole(original.size());
        EXPECT_EQ(decodeWhole(stream, fixture.dictionaryLog2, whole), Status::Ok);
        EXPECT_TRUE(whole == original);

        const Bytes file = lz::contentFile(stream, fixture.dictionaryLog2, static_cast<uint32_t>(original.size()));
        // An empty fixture makes the last chunk 0, which is skipped below because readInChunks
        // would not end. The other chunks still open such a file and check its sizes.
        for (size_t chunk : {size_t{1}, size_t{4096}, size_t{65536}, original.size()}) {
            if (chunk == 0 || (chunk == 1 && original.size() > 300000)) {
                continue; // byte by byte through the 3 MiB streams adds time, not coverage
            }
            SCOPED_TRACE(chunk);
            CompressedStream reader;
            ASSERT_TRUE(reader.open(test::bufferOf(file), true, false));
            EXPECT_EQ(reader.kind(), CompressedContentKind::Lzham);
            EXPECT_EQ(reader.getUncompressedSize(), static_cast<int64_t>(original.size()));
            EXPECT_TRUE(readInChunks(reader, original.size(), chunk) == original);
            EXPECT_FALSE(reader.hasFailed());
            // The size was the full content size after opening and is 0 once every byte has been
            // handed out, so it tells what is left.
            EXPECT_EQ(reader.getUncompressedSize(), 0);
            // Reading exactly to the end is no failure, as checked above; it is this one extra
            // read that must turn the reader to failed.
            reader.readU8(); // past the end
            EXPECT_EQ(reader.compressedBytesLeft(), 0u);
            EXPECT_TRUE(reader.hasFailed());
        }
    }
}

TEST(LzhamDecoderTest, TheRepetitiveStreamByteByByte) {
    const lz::Fixture& fixture = lz::kFixtures[8]; // repeat3m, 1 MiB dictionary: the window grows and wraps
    // The fixture is picked by its index, so this stops the test if the table is reordered. The
    // std::string makes it a comparison of text and not of pointers.
    ASSERT_EQ(std::string(fixture.input), "repeat3m");
    const Bytes& original = lz::original(fixture);
    CompressedStream reader;
    ASSERT_TRUE(reader.open(test::bufferOf(lz::contentFile(lz::stream(fixture), fixture.dictionaryLog2,
                                                           static_cast<uint32_t>(original.size()))),
                            true, false));
    for (size_t i = 0; i < original.size(); ++i) {
        // FAIL leaves the test at the first wrong byte; an EXPECT here could report millions of
        // them.
        if (reader.readU8() != original[i]) {
            FAIL() << "byte " << i;
        }
    }
    EXPECT_FALSE(reader.hasFailed());
}

TEST(LzhamDecoderTest, TheWindowGrowsWithTheOutputUpToTheDictionaryOrTheContent) {
    struct Case {
        size_t fixture;
        size_t capacity; // after decoding everything
    };
    // Each capacity is the smaller of the dictionary and the content. For repeat3m the content is
    // 3 << 20 = 3145728 bytes: a 2^15 dictionary caps the window at 32768, while 2^26 = 67108864
    // leaves the content as the limit.
    const Case cases[] = {
        {3, 100},       // text100, 2^26 dictionary: no more than the content
        {6, 65536},     // text64k, 2^26
        {7, 32768},     // repeat3m, 2^15: the dictionary
        {8, 1u << 20},  // repeat3m, 2^20
        {9, 3u << 20},  // repeat3m, 2^26: the content
    };
    for (const Case& c : cases) {
        const lz::Fixture& fixture = lz::kFixtures[c.fixture];
        SCOPED_TRACE(fixture.file);
        const Bytes stream = lz::stream(fixture);
        LzhamDecoder decoder;
        ASSERT_TRUE(decoder.start(stream.data(), stream.size(), fixture.dictionaryLog2,
                                  static_cast<uint32_t>(fixture.size)));
        // Before anything is decoded the window is still small, whatever the dictionary size; the
        // final capacity is only reached through output.
        EXPECT_LE(decoder.windowCapacity(), LzhamDecoder::kInitialWindow);
        LzhamDecoder::Piece piece;
        size_t total = 0;
        // The loop also stops on a piece that is Ok but empty, so a decoder that makes no progress
        // fails the End check below instead of hanging the test.
        do {
            piece = decoder.decode(65536);
            total += piece.produced;
        } while (piece.status == Status::Ok && piece.produced > 0);
        EXPECT_EQ(piece.status, Status::End);
        EXPECT_EQ(total, fixture.size);
        EXPECT_EQ(decoder.windowCapacity(), c.capacity);
    }
}

TEST(LzhamDecoderTest, HandMadeStreams) {
    // Stored block of "A"; the empty stream; a sync block between two stored blocks.
    struct Case {
        const char* name;
        Bytes stream;
        // In the rows that fail, only the length of this text counts, as the declared size; its
        // characters are not compared. One stream of one byte is thus TooLong with "" and
        // EndedEarly with "AB".
        std::string output;
        Status status;
    };
    // The four bytes after the end block's 0xC0 are the Adler-32 of the output, high byte first.
    // For "A" (65) the sums are 1 + 65 = 66 and 0 + 66 = 66, so 00 42 00 42. For "AB" they are 66
    // + 66 = 132 and 66 + 132 = 198, so 00 C6 00 84. No output leaves the starting value 1.
    const Case cases[] = {
        {"stored block", {0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42, 0x00, 0x42}, "A", Status::Ok},
        {"empty", {0xC0, 0, 0, 0, 1}, "", Status::Ok},
        {"sync block between stored blocks",
         {0x80, 0, 0, 0, 0, 'A', 0x30, 0, 0, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 'B', 0xC0, 0x00, 0xC6, 0x00, 0x84},
         "AB", Status::Ok},
        {"empty compressed block", {0x60, 0, 0, 0, 0x02, 0xC0, 0xC0, 0, 0, 0, 1}, "", Status::Ok},
        {"bad check byte", {0x80, 0, 0, 0, 0x40, 'A', 0xC0, 0x00, 0x42, 0x00, 0x42}, "A", Status::Corrupt},
        {"bad sync marker", {0x30, 0, 0, 0xFF, 0xFE, 0xC0, 0, 0, 0, 1}, "", Status::Corrupt},
        {"checksum mismatch", {0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42, 0x00, 0x43}, "A", Status::ChecksumMismatch},
        {"stored block longer than the input", {0x80, 0x10, 0, 0x10, 0, 'A', 'B'}, "AB", Status::Truncated},
        {"no end block", {0x80, 0, 0, 0, 0, 'A'}, "A", Status::Truncated},
        {"end block cut short", {0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42}, "A", Status::Truncated},
        {"nothing at all", {}, "", Status::Truncated},
        {"more than declared", {0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42, 0x00, 0x42}, "", Status::TooLong},
        {"less than declared", {0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42, 0x00, 0x42}, "AB", Status::EndedEarly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.output.size());
        const Status status = LzhamDecoder::decodeBuffer(c.stream.data(), c.stream.size(), 15, out.data(), out.size());
        EXPECT_EQ(status, c.status) << LzhamDecoder::describe(status);
        if (c.status == Status::Ok) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.output);
        }
        // The same through the reader: decodes, or fails with a line that says why.
        LogCapture log;
        CompressedStream reader;
        ASSERT_TRUE(reader.open(test::bufferOf(lz::contentFile(c.stream, 15, static_cast<uint32_t>(c.output.size()))),
                                true, false));
        const Bytes read = readInChunks(reader, c.output.size(), 4096);
        if (c.status == Status::Ok) {
            EXPECT_FALSE(reader.hasFailed());
            EXPECT_EQ(std::string(read.begin(), read.end()), c.output);
        } else if (!c.output.empty()) {
            // A failing row with an empty output makes no read, so the reader gets no chance to
            // notice and nothing is asked of it. Otherwise the last line logged must carry the
            // text for the same status that decodeBuffer gave.
            EXPECT_TRUE(reader.hasFailed());
            ASSERT_FALSE(log.lines.empty());
            EXPECT_NE(log.lines.back().find(LzhamDecoder::describe(c.status)), std::string::npos) << log.lines.back();
        }
    }
}

TEST(LzhamDecoderTest, BytesAfterTheEndBlockAreReportedAndIgnored) {
    const Bytes stream = {0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42, 0x00, 0x42, 0x12, 0x34, 0x56};
    Bytes out(1);
    EXPECT_EQ(LzhamDecoder::decodeBuffer(stream.data(), stream.size(), 20, out.data(), 1), Status::Ok);
    LogCapture log;
    CompressedStream reader;
    ASSERT_TRUE(reader.open(test::bufferOf(lz::contentFile(stream, 20, 1)), true, false));
    EXPECT_EQ(reader.readU8(), 'A');
    EXPECT_FALSE(reader.hasFailed());
    // The one declared byte is also the end of the content, so by the time it is handed out the
    // end block has been passed and the three extra bytes have been reported, once and without
    // failing the reader.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("3 bytes after the end"), std::string::npos) << log.lines[0];
}

TEST(LzhamDecoderTest, DictionarySizesOutsideTheSupportedRangeAreRefused) {
    const Bytes stream = {0x80, 0, 0, 0, 0, 'A', 0xC0, 0x00, 0x42, 0x00, 0x42};
    // 15 and 29 are the ends of the accepted range, 14 and 30 their neighbours outside it.
    for (int log2 : {0, 14, 15, 29, 30, 255}) {
        SCOPED_TRACE(log2);
        const bool supported = log2 >= 15 && log2 <= 29;
        Bytes out(1);
        EXPECT_EQ(LzhamDecoder::decodeBuffer(stream.data(), stream.size(), log2, out.data(), 1),
                  supported ? Status::Ok : Status::NotReady);
        // The capture has to exist before open, because an unsupported size is refused and logged
        // there and not at the first read.
        LogCapture log;
        CompressedStream reader;
        EXPECT_EQ(reader.open(test::bufferOf(lz::contentFile(stream, log2, 1)), true, false), supported);
        EXPECT_EQ(reader.hasFailed(), !supported);
        if (!supported) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find("dictionary size of 2^" + std::to_string(log2)), std::string::npos);
            // A reader that was refused stays callable and gives zeros.
            EXPECT_EQ(reader.readInt32(), 0);
        }
    }
}

TEST(LzhamDecoderTest, AWrongDictionarySizeOrDeclaredSizeFailsCleanly) {
    const lz::Fixture& fixture = lz::kFixtures[5]; // text64k, 2^23
    const Bytes stream = lz::stream(fixture);
    struct Case {
        int log2;
        uint32_t declared;
    };
    // The fixture's true pair is 23 and 65536; each row changes just one of the two.
    const Case cases[] = {{15, 65536}, {20, 65536}, {29, 65536}, {23, 65535}, {23, 65537}, {23, 0x0FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.log2 << " " << c.declared);
        CompressedStream reader;
        // Opening succeeds in each row, since a wrong size only shows once the stream is decoded.
        ASSERT_TRUE(reader.open(test::bufferOf(lz::contentFile(stream, c.log2, c.declared)), false, false));
        // The cap keeps the 0x0FFFFFFF row from allocating 268435455 bytes. 70000 is still more
        // than the 65536 the stream holds, so that row runs past the real end. The bytes read do
        // not matter here.
        readInChunks(reader, std::min<uint32_t>(c.declared, 70000), 65536);
        EXPECT_TRUE(reader.hasFailed());
    }
}

// A stream whose checksum does not match, read in reads of every kind: small ones from the reader's
// window, bulk ones decoded straight into the caller's buffer, one readAvailable (0 below). The last
// piece is only handed out after the checksum, so none of its bytes reaches the caller: what comes before
// it is the original, the rest zeros (readAvailable: the bytes past its count are untouched or zeros).
TEST(LzhamDecoderTest, ABadChecksumKeepsTheLastPieceFromTheCaller) {
    const lz::Fixture& fixture = lz::kFixtures[11]; // mixed100k: the window grows once on the way
    Bytes stream = lz::stream(fixture);
    stream.back() ^= 0x01; // the Adler-32 ends the stream
    const Bytes& original = lz::original(fixture);
    // Withheld bytes read as zeros. If the content itself ended in 0, a withheld last byte would
    // look like a correct one.
    ASSERT_NE(original.back(), 0);
    const Bytes file = lz::contentFile(stream, fixture.dictionaryLog2, static_cast<uint32_t>(original.size()));
    for (size_t chunk : {size_t{100}, size_t{4096}, size_t{65536}, original.size(), size_t{0}}) {
        SCOPED_TRACE(chunk);
        CompressedStream reader;
        ASSERT_TRUE(reader.open(test::bufferOf(file), false, false));
        // 0xEE marks the bytes readAvailable has not touched. In the other branch the buffer is
        // replaced, so only zeros are accepted there.
        Bytes out(original.size(), 0xEE);
        size_t good = 0;
        if (chunk == 0) {
            // Here the count comes from the reader, so the prefix comparison below is a real check
            // of it. In the other branch the count is found by comparing with the original.
            good = static_cast<size_t>(reader.readAvailable(out.data(), out.size()));
            ASSERT_LT(good, original.size());
        } else {
            out = readInChunks(reader, original.size(), chunk);
            while (good < out.size() && out[good] == original[good]) {
                ++good;
            }
        }
        EXPECT_TRUE(reader.hasFailed());
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(good), original.begin()));
        for (size_t i = good; i < out.size(); ++i) {
            if (out[i] != 0 && (chunk != 0 || out[i] != 0xEE)) {
                FAIL() << "byte " << i << " of " << good << " good ones";
            }
        }
    }
}

// Every byte of a small stream flipped in turn, and every prefix: each decode fails cleanly or, where
// the flip changed nothing the checksum sees, gives the original.
TEST(LzhamDecoderTest, CorruptedAndTruncatedStreamsFailCleanly) {
    const lz::Fixture& fixture = lz::kFixtures[2]; // text100
    const Bytes stream = lz::stream(fixture);
    const Bytes& original = lz::original(fixture);
    // Counts results by status, Ok included, so that the checks after the loop can tell that the
    // flips reached different kinds of error.
    int failures[16] = {};
    for (size_t i = 0; i < stream.size(); ++i) {
        // The three masks change the lowest bit, a bit in the upper half, and all eight bits of
        // the byte.
        for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x10}, uint8_t{0xFF}}) {
            Bytes bad = stream;
            bad[i] ^= flip;
            Bytes out(original.size());
            const Status status = decodeWhole(bad, fixture.dictionaryLog2, out);
            ++failures[static_cast<int>(status)];
            if (status == Status::Ok) {
                EXPECT_TRUE(out == original) << "byte " << i;
            }
            CompressedStream reader;
            ASSERT_TRUE(reader.open(test::bufferOf(lz::contentFile(bad, fixture.dictionaryLog2, 100)), false, false));
            // 100 bytes in chunks of 7 make fourteen full reads and one of 2, so reads do not line
            // up with the end of the content.
            const Bytes read = readInChunks(reader, original.size(), 7);
            // The reader must come to the same verdict as the whole-buffer decode of the same
            // damaged bytes.
            EXPECT_EQ(reader.hasFailed(), status != Status::Ok) << "byte " << i;
        }
    }
    EXPECT_GT(failures[static_cast<int>(Status::ChecksumMismatch)], 0);
    EXPECT_GT(failures[static_cast<int>(Status::Corrupt)], 0);
    // The full length is left out. Even the longest prefix, one byte short, must fail: all the
    // content may be there, but the checksum is incomplete.
    for (size_t n = 0; n < stream.size(); ++n) {
        const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
        Bytes out(original.size());
        EXPECT_NE(decodeWhole(cut, fixture.dictionaryLog2, out), Status::Ok) << n;
    }
}

// A larger stream with every table kind in use: a flip every few bytes, never a crash or a silent change.
TEST(LzhamDecoderTest, CorruptionSweepOverALargerStream) {
    const lz::Fixture& fixture = lz::kFixtures[10]; // mixed24k, reset-update-rate commands and a stored block
    const Bytes stream = lz::stream(fixture);
    const Bytes& original = lz::original(fixture);
    // The step of 13 also moves the flipped bit: i % 8 runs 0, 5, 2, 7, 4, 1, 6, 3 and starts
    // again, so each bit position gets its turn.
    for (size_t i = 0; i < stream.size(); i += 13) {
        Bytes bad = stream;
        bad[i] ^= static_cast<uint8_t>(1u << (i % 8));
        Bytes out(original.size());
        // Any failing status is accepted. What must not happen is Ok with different bytes.
        if (decodeWhole(bad, fixture.dictionaryLog2, out) == Status::Ok) {
            EXPECT_TRUE(out == original) << "byte " << i;
        }
    }
}

// Streams written item by item (dictionary 2^15: 234 main symbols), for what the encoder's streams do not
// hold: huge lengths, and the distances that no correct encoder writes.
constexpr uint32_t kMainSymbols = 234;
using Builder = lz::StreamBuilder;

// In these helpers `state` is the decoder's state before the item, and the caller keeps track of
// it by hand. In the streams below a literal in state 0 stays in 0, while from 0 an explicit match
// leads to 7, a longer rep0 to 8 and a single-byte rep0 to 9. A wrong state would put the bits out
// of step with the decoder.
void literal(Builder& b, uint32_t state, uint8_t byte) {
    b.bit(Builder::IsMatch, state, 0);
    b.symbol(256, byte);
}
// Main symbols 0 and 1 are not matches, so slot 1 starts at 2 and each slot takes 8 symbols: slot
// 2 with length code 0 is 2 + 8 * 1 + 0 = 10. The 234 symbols hold 29 slots, the last symbol being
// 2 + 8 * 28 + 7 = 233. Codes 0 to 6 mean lengths 2 to 8; code 7 needs a further length symbol.
// Extra distance bits are also left to the caller.
void explicitMatch(Builder& b, uint32_t state, uint32_t slot, uint32_t lengthCode) {
    b.bit(Builder::IsMatch, state, 1);
    b.bit(Builder::IsRep, state, 0);
    b.symbol(kMainSymbols, 2 + 8 * (slot - 1) + lengthCode);
}
// For the two symbols that are not matches: 0 closes each compressed block below, 1 is the partial
// reset. They are still announced as a match that is not a rep.
void mainSymbol(Builder& b, uint32_t state, uint32_t symbol) {
    b.bit(Builder::IsMatch, state, 1);
    b.bit(Builder::IsRep, state, 0);
    b.symbol(kMainSymbols, symbol);
}
// Repeats the most recent distance. With `single` set the item is complete and copies one byte;
// otherwise the caller must follow with a length symbol out of 257, where 0 to 255 mean lengths 2
// to 257 and 256 is the escape to longer ones.
void rep0(Builder& b, uint32_t state, bool single) {
    b.bit(Builder::IsMatch, state, 1);
    b.bit(Builder::IsRep, state, 1);
    b.bit(Builder::IsRep0, state, 1);
    b.bit(Builder::IsRep0Single, state, single ? 1 : 0);
}

TEST(LzhamDecoderTest, HugeLengthsAcrossWindows) {
    struct Case {
        uint32_t prefix; // number of 1 bits before the 0 (3: no 0)
        uint32_t value;
        uint32_t bits;
        // The value plus a base that continues where the shorter form ends: 258, then 258 + 2^8 =
        // 514, 514 + 2^10 = 1538, and 1538 + 2^12 = 5634. The last row is 5634 + 65535 = 71169,
        // more than twice the 32768-byte dictionary, so one copy runs through the window several
        // times.
        uint32_t length;
    };
    const Case cases[] = {{0, 0, 8, 258}, {1, 5, 10, 519}, {2, 4095, 12, 5633}, {3, 65535, 16, 71169}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Builder b;
        b.beginCompressed();
        literal(b, 0, 'A');
        // Only one byte has been written, so the starting distance of 1 is used and the copy keeps
        // reading the 'A' it has just put out.
        rep0(b, 0, false);
        b.symbol(257, 256); // the length escape
        // Writes the prefix of ones: 2 gives the value 3 in two bits, followed by a 0. Three ones
        // are the longest prefix and need no 0 to end them.
        b.bits((1u << c.prefix) - 1, c.prefix);
        if (c.prefix < 3) {
            b.bits(0, 1);
        }
        b.bits(c.value, c.bits);
        mainSymbol(b, 8, 0);
        b.endCompressed();
        const std::string expected(1 + c.length, 'A');
        const Bytes stream = b.finish(expected);
        Bytes out(expected.size());
        ASSERT_EQ(decodeWhole(stream, 15, out), Status::Ok);
        EXPECT_EQ(std::string(out.begin(), out.end()), expected);
        CompressedStream reader;
        ASSERT_TRUE(reader.open(test::bufferOf(lz::contentFile(stream, 15, static_cast<uint32_t>(expected.size()))),
                                true, false));
        const Bytes read = readInChunks(reader, expected.size(), 1000);
        EXPECT_FALSE(reader.hasFailed());
        EXPECT_EQ(std::string(read.begin(), read.end()), expected);
    }
}

// 600 bytes without a repeat shorter than 251, then copies 600 back of 16, 17, 512 and 513 bytes (the
// lengths on both sides of the ones copied without the library's copy).
std::string patternPrefix() {
    std::string text;
    for (int i = 0; i < 600; ++i) {
        // 7 and 251 have no common factor, so i * 7 % 251 takes all 251 remainders before it
        // starts over. The % 90 keeps the characters between '!' and 'z'.
        text += static_cast<char>('!' + i * 7 % 251 % 90);
    }
    return text;
}

std::string withCopiesFrom600Back() {
    std::string text = patternPrefix();
    for (size_t length : {16, 17, 512, 513}) {
        for (size_t i = 0; i < length; ++i) {
            // The size is taken anew for each byte, so the source stays 600 back while the text
            // grows, as a match does. The result has 600 + 16 + 17 + 512 + 513 = 1658 bytes.
            text += text[text.size() - 600];
        }
    }
    return text;
}

TEST(LzhamDecoderTest, ItemsWrittenByHand) {
    struct Case {
        const char* name;
        std::string prefix; // a stored block before the compressed one
        uint32_t flush;     // of the compressed block
        // A plain function pointer, so the lambdas below cannot capture anything and work only
        // with constants and the helpers above.
        void (*items)(Builder&);
        std::string output; // of the whole stream
        Status status;
    };
    const Case cases[] = {
        {"explicit match, partial reset, single-byte rep0", "", 0,
         [](Builder& b) {
             literal(b, 0, 'A');
             literal(b, 0, 'B');
             explicitMatch(b, 0, 2, 0); // distance 2, length 2
             mainSymbol(b, 7, 1);       // partial reset: rep0 = 1, state 0
             // With rep0 back at 1 this copies the last 'B'. Had the distance stayed 2, the output
             // would be ABABA.
             rep0(b, 0, true);
             mainSymbol(b, 9, 0);
         },
         "ABABB", Status::Ok},
        {"delta literal after a match", "", 0,
         [](Builder& b) {
             literal(b, 0, 'A');
             literal(b, 0, 'B');
             explicitMatch(b, 0, 2, 0);
             // After a match a literal is written as a difference. The output so far is ABAB and
             // the byte 2 back is 'A', so 0x43 ^ 0x41 = 0x02 goes into the stream and the decoder
             // turns it back into 'C'.
             b.bit(Builder::IsMatch, 7, 0);
             b.symbol(256, 'C' ^ 'A'); // XOR the byte rep0 = 2 back
             mainSymbol(b, 4, 0);
         },
         "ABABC", Status::Ok},
        {"rep1 swaps the recent distances", "", 0,
         [](Builder& b) {
             literal(b, 0, 'x');
             literal(b, 0, 'y');
             literal(b, 0, 'z');
             explicitMatch(b, 0, 3, 0);  // distance 3, length 2: "xy"
             explicitMatch(b, 7, 2, 0);  // distance 2, length 2: "xy"
             b.bit(Builder::IsMatch, 10, 1);
             b.bit(Builder::IsRep, 10, 1);
             b.bit(Builder::IsRep0, 10, 0);
             // For the older distances the length goes before the bit that chooses among them;
             // swapping these two lines would break the stream.
             b.symbol(257, 1);           // length 3
             b.bit(Builder::IsRep1, 10, 1); // distance 3 again: "yxy" (distance 2 would give "xyx")
             mainSymbol(b, 11, 0);
         },
         "xyzxyxyyxy", Status::Ok},
        {"full reset in the block header", "12345", 2,
         [](Builder& b) {
             literal(b, 0, '6');
             mainSymbol(b, 0, 0);
         },
         "123456", Status::Ok},
        {"low distance bits within the slot", std::string(40, '.') + "ab", 0,
         [](Builder& b) {
             // Slot 8 covers distances 16 to 23. After 42 bytes, distance 16 starts at index 26,
             // among the dots, hence the two dots at the end of the output.
             explicitMatch(b, 0, 8, 0); // base 16, 3 extra bits from the low-bits table
             b.symbol(16, 0);           // distance 16
             mainSymbol(b, 7, 0);
         },
         std::string(40, '.') + "ab" + "..", Status::Ok},
        {"matches around the lengths copied inline", patternPrefix(), 0,
         [](Builder& b) {
             explicitMatch(b, 0, 18, 7); // base 512, 8 extra bits; a length from the large-length table
             // Length code 7 stands for 9 and up, and this symbol adds the rest: 9 + 7 = 16.
             b.symbol(250, 16 - 9);
             b.bits(5, 4);               // distance 512 + (5 << 4) + 8 = 600
             b.symbol(16, 8);
             rep0(b, 7, false);
             b.symbol(257, 17 - 2);
             // These become 254 and 255, the last two values that fit the 8-bit form of the
             // escape.
             for (uint32_t huge : {512u - 258, 513u - 258}) {
                 rep0(b, 11, false);
                 b.symbol(257, 256);     // the length escape, then 258 + 8 bits
                 b.bits(0, 1);
                 b.bits(huge, 8);
             }
             mainSymbol(b, 11, 0);
         },
         withCopiesFrom600Back(), Status::Ok},
        {"low distance bits beyond the slot", std::string(40, '.'), 0,
         [](Builder& b) {
             explicitMatch(b, 0, 8, 0);
             // Slot 8 has 3 extra bits, so 7 is the largest valid value. 9 would mean distance 25,
             // which lies within the 40 bytes already written, so the error can only come from the
             // slot's limit.
             b.symbol(16, 9);
             mainSymbol(b, 7, 0);
         },
         std::string(42, '.'), Status::Corrupt},
        {"distance beyond the output", "", 0,
         [](Builder& b) {
             // The declared size is 3, the literal plus the match of length 2, so the stream is
             // not too long and the distance is its only fault.
             literal(b, 0, 'A');
             explicitMatch(b, 0, 4, 0); // distance 4 after one byte
             b.bits(0, 1);
             mainSymbol(b, 7, 0);
         },
         "AAA", Status::Corrupt},
        {"rep match before any output", "", 0,
         [](Builder& b) {
             // The starting distance of 1 has no byte to point at yet.
             rep0(b, 0, true);
             mainSymbol(b, 9, 0);
         },
         "A", Status::Corrupt},
        {"stream longer than declared", "", 0,
         [](Builder& b) {
             literal(b, 0, 'A');
             literal(b, 0, 'B');
             mainSymbol(b, 0, 0);
         },
         "A", Status::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        if (!c.prefix.empty()) {
            // The stored bytes give the matches in the compressed block something to copy from, so
            // distances can reach back over a block boundary.
            b.stored(c.prefix);
            b.sync(3);
        }
        b.beginCompressed(c.flush);
        c.items(b);
        b.endCompressed();
        const Bytes stream = b.finish(c.output);
        Bytes out(c.output.size());
        const Status status = decodeWhole(stream, 15, out);
        EXPECT_EQ(status, c.status) << LzhamDecoder::describe(status);
        if (c.status == Status::Ok) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.output);
        }
        CompressedStream reader;
        ASSERT_TRUE(reader.open(test::bufferOf(lz::contentFile(stream, 15, static_cast<uint32_t>(c.output.size()))),
                                false, false));
        const Bytes read = readInChunks(reader, c.output.size(), 3);
        EXPECT_EQ(reader.hasFailed(), c.status != Status::Ok);
    }
}

TEST(LzhamDecoderTest, CodeLengths) {
    // Ties go to the leaf, lengths by rank (between equal frequencies the lower index is never shorter);
    // the limit folds long codes into 16 bits keeping the code complete.
    std::vector<uint16_t> fibonacci(30);
    // Each frequency is the sum of the two before it, which makes a Huffman tree add one level per
    // symbol and pass 16 levels. The cap of 30000 keeps the sums within uint16_t.
    fibonacci[0] = fibonacci[1] = 1;
    for (size_t i = 2; i < fibonacci.size(); ++i) {
        fibonacci[i] = static_cast<uint16_t>(std::min(fibonacci[i - 1] + fibonacci[i - 2], 30000));
    }
    std::vector<uint16_t> skewed(300, 1);
    skewed[7] = 20000;
    skewed[8] = 8000;
    skewed[9] = 2000;
    // Past the few frequencies above 1 that are sorted one by one: many, with ties, below 256 and beyond.
    std::vector<uint16_t> many(300, 1);
    std::vector<uint16_t> manyWide(522, 1);
    for (size_t i = 0; i < many.size(); i += 3) {
        // Gives 2 to 24 for every third symbol, so values repeat, and leaves the others at 1.
        many[i] = static_cast<uint16_t>(2 + i * 7 % 23);
    }
    for (size_t i = 0; i < manyWide.size(); i += 2) {
        // Multiples of 26 get 256 to 776 and the other even symbols 2 to 98, which puts
        // frequencies on both sides of 256 in one table.
        manyWide[i] = static_cast<uint16_t>(i % 26 == 0 ? 256 + i : 2 + i * 37 % 97);
    }
    struct Case {
        const char* name;
        std::vector<uint16_t> frequencies;
        std::vector<uint8_t> lengths; // empty: only the general properties are checked
    };
    const Case cases[] = {
        {"worked example", {3, 1, 1, 2}, {1, 3, 3, 2}},
        {"all equal", {5, 5, 5, 5}, {2, 2, 2, 2}},
        {"equal frequencies: lower index longer", {1, 1, 1}, {2, 2, 1}},
        {"fibonacci needs the limit", fibonacci, {}},
        {"skewed needs the limit", skewed, {}},
        {"many frequencies below 256", many, {}},
        {"many frequencies, some past 256", manyWide, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t n = static_cast<uint32_t>(c.frequencies.size());
        // Starting from zeros makes a symbol that was never given a length fail the lower bound
        // below.
        std::vector<uint8_t> lengths(n, 0);
        LzhamDecoder::codeLengths(c.frequencies.data(), n, lengths.data());
        if (!c.lengths.empty()) {
            EXPECT_EQ(lengths, c.lengths);
        }
        // Sums the share of the code space each length takes, in units of 2^-16. For lengths 1, 3,
        // 3, 2 that is 32768 + 8192 + 8192 + 16384 = 65536, a complete code; less would leave bit
        // patterns unused, more would make codes collide.
        uint64_t kraft = 0;
        for (uint32_t i = 0; i < n; ++i) {
            // These bounds are asserted before the shift, whose count would be negative for a
            // length over 16.
            ASSERT_GE(lengths[i], 1);
            ASSERT_LE(lengths[i], 16);
            kraft += uint64_t{1} << (16 - lengths[i]);
            for (uint32_t j = 0; j < n; ++j) {
                // A symbol with the higher frequency, or with the same frequency and the higher
                // index, must not have the longer code. That is why three equal frequencies give
                // 2, 2, 1 and not 1, 2, 2.
                if (c.frequencies[i] > c.frequencies[j] || (c.frequencies[i] == c.frequencies[j] && i > j)) {
                    ASSERT_LE(lengths[i], lengths[j]) << i << " " << j;
                }
            }
        }
        EXPECT_EQ(kraft, 65536u);
    }
}

} // namespace
} // namespace ql
