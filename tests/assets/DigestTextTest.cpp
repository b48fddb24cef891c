#include "assets/DigestText.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "stream/FileStream.h"
#include "stream/MemoryStream.h"
#include "stream/OpenStream.h"

namespace ql {
namespace {

using test::TempDir;

std::string sha1OfText(const std::string& text) {
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer(text.data(), text.size()));
    if (text.empty()) {
        stream.reset();
    }
    return streamSha1Text(stream);
}

TEST(DigestText, Sha1OfKnownTexts) {
    struct Case {
        std::string text, digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"}, // padding fits the block exactly
        {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"}, // padding runs into a second block
        {std::string(63, 'x'), "0ddc4e0cccd9a12850deb5abb0853a4425559fec"},
        {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
        {std::string(65, 'x'), "78c741ddc482e4cdf8c474a0876347a0905b6233"},
        {std::string(119, 'x'), "4300320394f7ee239bcdce7d3b8bcee173a0cd5c"},
        {std::string(120, 'x'), "ceb2821639c4b6dcb10bce0e522ca2e608ce056d"},
        {std::string(128, 'x'), "150fa3fbdc899bd0b8f95a9fb6027f564d953762"},
    };
    for (const Case& c : cases) {
        std::string digest = sha1OfText(c.text);
        // Byte by byte gives what the bulk path gives.
        Sha1State bytewise;
        for (char ch : c.text) {
            bytewise.putByte(static_cast<uint8_t>(ch));
        }
        EXPECT_EQ(sha1Text(bytewise.finish()), digest) << c.text.size();
        EXPECT_EQ(digest, c.digest) << c.text.size();
    }
}

TEST(DigestText, Sha1OfPiecesIsTheDigestOfTheWholeAndFinishIsFinal) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text.push_back(static_cast<char>('A' + i * 7 % 53));
    }
    const char* const kDigest = "b0345cb0deec8ff11727bce972692e15152a7e22";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // A part-filled block, then pieces that fill it, skip whole blocks or stop inside one.
    for (size_t first : {size_t(0), size_t(1), size_t(55), size_t(63), size_t(64), size_t(65), size_t(150)}) {
        for (size_t second : {size_t(1), size_t(64), size_t(129)}) {
            Sha1State state;
            state.put(bytes, first);
            state.put(bytes + first, second);
            state.put(bytes + first + second, text.size() - first - second);
            EXPECT_EQ(sha1Text(state.finish()), kDigest) << first << " then " << second;
            state.put(bytes, 10);
            state.putByte('z');
            EXPECT_EQ(sha1Text(state.finish()), kDigest) << first << " then " << second;
        }
    }
}

TEST(DigestText, StreamsNotInMemoryAreHashedInPiecesButFilesMustBeInMemory) {
    TempDir dir;
    const std::string text(200000, 'q');
    ASSERT_TRUE(test::writeFile(dir.file("a.bin"), text));
    const std::string expected = sha1OfText(text);
    StreamPtr file(new FileStream(dir.file("a.bin").c_str(), 0));
    file->seek(7);
    EXPECT_EQ(streamSha1Text(file), expected);
    EXPECT_EQ(file->position(), 7u);

    std::string upper = expected;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(fileMatchesSha1(dir.file("a.bin").c_str(), upper.c_str()));
    EXPECT_FALSE(fileMatchesSha1(dir.file("a.bin").c_str(), sha1OfText("other").c_str()));
    EXPECT_FALSE(fileMatchesSha1(dir.file("none.bin").c_str(), expected.c_str()));
}

TEST(DigestText, Md5TextNeedsAFinishedDigest) {
    EXPECT_EQ(std::string(md5Text(md5Of(String("abc"))).c_str()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(std::string(md5Text(md5Of(String(""))).c_str()), "d41d8cd98f00b204e9800998ecf8427e");
    // A digest whose first byte is 0 still has a text.
    Md5 zeroFirst;
    zeroFirst.finished = true;
    zeroFirst.digest[1] = 0xAB;
    EXPECT_EQ(std::string(md5Text(zeroFirst).c_str()), "00ab0000000000000000000000000000");
    EXPECT_TRUE(md5Text(Md5()).isEmpty());
}

} // namespace
} // namespace ql
