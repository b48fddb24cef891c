/*
 * Checks the MD5 code from three sides: published digests, agreement between different ways of
 * feeding the same bytes, and a block transform rebuilt from the single-step functions. Input
 * passes through update in pieces of arbitrary size, finalize closes the digest, and hexDigest has
 * text to give from then on. The later tests look inside the context, at its state words, bit
 * count and pending block, to fix what initialisation and finalisation leave behind.
 */
#include "core/Md5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace ql {
namespace {

// Pairs an input with its expected digest in lower-case hex.
struct Vector {
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Test, Rfc1321Vectors) {
    for (const Vector& v : kRfc1321) {
        EXPECT_EQ(md5Hex(v.text), v.digest) << '"' << v.text << '"';
    }
}

// Lengths around the 56-byte padding limit and the 64-byte block, and a million bytes (many whole blocks
// in one update), each also fed one byte at a time.
TEST(Md5Test, KnownDigestsAroundTheBlockBoundaryInOneUpdateAndByteByByte) {
    // Padding adds one marker byte and an eight-byte length. 55 bytes thus fill exactly one block
    // (55 + 9 = 64) while 56 need a second; 119 and 120 are the same edge one block later.
    const struct {
        size_t length;
        char fill;
        const char* digest;
    } cases[] = {
        {55, 'x', "04364420e25c512fd958a70738aa8f72"},  {56, 'x', "668a72d5ba17f08e62dabcafad6db14b"},
        {63, 'x', "7dc2ca208106a2f703567bdff99d8981"},  {64, 'x', "c1bb4f81d892b2d57947682aeb252456"},
        {65, 'x', "1bc932052302d074bdec39795fe00cf6"},  {119, 'x', "ab347a5f68c8a443cfcddc633f12c24f"},
        {120, 'x', "fb98667f98096de92620b64f46e1c5b5"}, {128, 'x', "d69cb61a6ee87200676eb0d4b90edbcb"},
        {1000000, 'a', "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, c.fill);
        EXPECT_EQ(md5Hex(text), c.digest) << c.length;
        // One-byte updates force each block to be gathered in the pending buffer, whereas the
        // single call above can supply whole blocks at once.
        Md5 bytewise;
        for (char ch : text) {
            bytewise.update(&ch, 1);
        }
        bytewise.finalize();
        EXPECT_EQ(bytewise.hexDigest(), c.digest) << c.length;
    }
}

TEST(Md5Test, PiecewiseUpdatesMatchOneUpdateAcrossBlockBoundaries) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // The text repeats after 53 characters, which does not divide 64, so neighbouring blocks
        // differ and a block that was skipped or used twice would change the digest.
        text.push_back(static_cast<char>('A' + i * 7 % 53));
    }
    // Lengths around the 56-byte padding limit and the 64-byte block, split at every kind of offset.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
        const std::string whole = md5Hex(text.substr(0, length));
        for (size_t cut : {size_t(1), size_t(3), size_t(63), size_t(64), length / 2}) {
            // Without this skip, length - cut would wrap round to a huge unsigned count. A cut
            // equal to the length is kept, as with 64 and 64, and makes the second update an empty
            // one.
            if (cut > length) {
                continue;
            }
            Md5 md5;
            md5.update(text.data(), static_cast<uint32_t>(cut));
            md5.update(text.data() + cut, static_cast<uint32_t>(length - cut));
            md5.finalize();
            EXPECT_EQ(md5.hexDigest(), whole) << length << " cut " << cut;
        }
    }
}

TEST(Md5Test, HexDigestIsEmptyUntilFinalized) {
    Md5 md5;
    md5.update("abc", 3);
    EXPECT_EQ(md5.hexDigest(), "");
    md5.finalize();
    EXPECT_EQ(md5.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Test, FinalizedDigestTakesNoFurtherInput) {
    // Constructing from a string also finalizes, so the update and the finalize that follow must
    // both leave the digest of "abc" alone.
    Md5 md5(std::string("abc"));
    md5.update("more", 4);
    md5.finalize();
    EXPECT_TRUE(md5.finished);
    EXPECT_EQ(md5.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    // The count does not keep the 24 bits of "abc": it reads zero once the digest is closed.
    EXPECT_EQ(md5.bitCount[0], 0u);
}

TEST(Md5Test, StreamOutputWritesHexDigest) {
    std::ostringstream out;
    out << Md5(std::string("a"));
    EXPECT_EQ(out.str(), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(Md5Test, InitSetsRfcStateAndClearsEverythingElse) {
    Md5Context context;
    context.update("some bytes", 10);
    context.finalize();
    // Dirties fields by hand so that the checks below can tell a real reset from values that
    // merely happened to be zero already.
    context.pendingBlock[5] = 0xAB;
    context.bitCount[1] = 3;
    md5Init(context);
    EXPECT_FALSE(context.finished);
    EXPECT_EQ(context.state[0], 0x67452301u);
    EXPECT_EQ(context.state[1], 0xEFCDAB89u);
    EXPECT_EQ(context.state[2], 0x98BADCFEu);
    EXPECT_EQ(context.state[3], 0x10325476u);
    EXPECT_EQ(context.bitCount[0], 0u);
    EXPECT_EQ(context.bitCount[1], 0u);
    for (uint8_t b : context.pendingBlock) {
        ASSERT_EQ(b, 0);
    }
    for (uint8_t b : context.digest) {
        ASSERT_EQ(b, 0);
    }
}

TEST(Md5Test, AuxiliaryFunctions) {
    EXPECT_EQ(md5F(0xFFFFFFFFu, 0x12345678u, 0x9ABCDEF0u), 0x12345678u);
    EXPECT_EQ(md5F(0, 0x12345678u, 0x9ABCDEF0u), 0x9ABCDEF0u);
    EXPECT_EQ(md5G(0x12345678u, 0x9ABCDEF0u, 0xFFFFFFFFu), 0x12345678u);
    EXPECT_EQ(md5H(0xF0F0F0F0u, 0x0F0F0F0Fu, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(md5I(0, 0, 0), 0xFFFFFFFFu);
    // A shift of 0 leaves the sum unrotated.
    EXPECT_EQ(md5HH(1, 0, 0, 0, 2, 0, 3), 6u);
}

// The block transform written out with the step functions: the same 64 steps, shifts and constants.
void transformWithSteps(uint32_t state[4], const uint32_t x[16]) {
    // One row per round of sixteen steps; within a round the four shifts repeat.
    static const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        // The sine takes radians and its magnitude stays below 1 for these arguments, so the
        // product is below 2^32 and the cast simply drops the fraction.
        const auto t = static_cast<uint32_t>(std::fabs(std::sin(i + 1.0)) * 4294967296.0);
        const int round = i / 16;
        const int s = kShift[round][i % 4];
        // Each round visits the sixteen words in its own order. Round 1 starts at step 16 with (5
        // * 16 + 1) % 16 = 1 and goes on to word 6; round 2 starts at word 5 and round 3 at word
        // 0.
        const int k = round == 0 ? i : round == 1 ? (5 * i + 1) % 16 : round == 2 ? (3 * i + 5) % 16 : (7 * i) % 16;
        const uint32_t next = round == 0   ? md5FF(a, b, c, d, x[k], s, t)
                              : round == 1 ? md5GG(a, b, c, d, x[k], s, t)
                              : round == 2 ? md5HH(a, b, c, d, x[k], s, t)
                                           : md5II(a, b, c, d, x[k], s, t);
        // The roles move along by one. The new value had to be computed first, because it depends
        // on the four old ones.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result is added to the incoming state, not stored over it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

TEST(Md5Test, BlockTransformsAgreeWithTheStepFunctions) {
    // Offset 5 makes the block start unaligned; its 64 bytes end at index 68, inside the 80.
    char bytes[80];
    for (int i = 0; i < 80; ++i) {
        bytes[i] = static_cast<char>(i * 37 + 11);
    }
    uint32_t words[16];
    copyWords(words, bytes, 5, 64);

    Md5Context fromBytes, fromWords;
    md5TransformBytes(fromBytes, bytes, 5);
    md5TransformWords(fromWords, words);
    // A fresh context starts from these same four words, so the three results are comparable.
    uint32_t expected[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    transformWithSteps(expected, words);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fromBytes.state[i], expected[i]) << i;
        EXPECT_EQ(fromWords.state[i], expected[i]) << i;
    }
}

TEST(Md5Test, CopyWordsReadsLittleEndianAndRoundsUp) {
    const char bytes[] = {0, 1, 2, 3, 4, 5};
    uint32_t words[2] = {0, 0xFFFFFFFFu};
    // Starts at byte 1 and asks for one byte, which is rounded up to a full word: bytes 1 to 4 are
    // read, with the first in the low bits. The source must therefore be readable up to the
    // rounded length, and the second word stays untouched.
    copyWords(words, bytes, 1, 1);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
}

} // namespace
} // namespace ql
