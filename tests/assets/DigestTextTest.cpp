#include "assets/DigestText.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "assets/stream/FileStream.h"
#include "assets/stream/MemoryStream.h"
#include "assets/stream/OpenStream.h"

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
        {std::string(55, 'x'), ""}, // padding fits the block exactly
        {std::string(56, 'x'), ""}, // padding runs into a second block
    };
    for (const Case& c : cases) {
        std::string digest = sha1OfText(c.text);
        // Byte by byte gives what the bulk path gives.
        Sha1State bytewise;
        for (char ch : c.text) {
            bytewise.putByte(static_cast<uint8_t>(ch));
        }
        EXPECT_EQ(sha1Text(bytewise.finish()), digest) << c.text.size();
        if (!c.digest.empty()) {
            EXPECT_EQ(digest, c.digest) << c.text.size();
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
