/*
 * Checks the code that writes and reads asset data as files or raw bytes. Texture caches and
 * integer files are written to a temporary folder and read back through streams. Level ranges are
 * computed from sizes alone without a file. User documents are looked up in two standard
 * directories that the test points at its own folders and resets at the end.
 */
#include "assets/AssetWriters.h"
#include "assets/PixelFormat.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "stream/OpenStream.h"
#include "files/StandardDirectories.h"
#include "json/JsonNode.h"

namespace ql {
namespace {

using test::TempDir;

TEST(AssetWriters, DecodedTextureCacheRoundTrip) {
    TempDir dir;
    const std::string source = "source bytes";
    DecodedTextureHeader header;
    header.sourceLength = source.size();
    // Length and hash describe the source bytes and not the pixels, so a reader can tell whether a
    // cache still belongs to its source.
    header.sourceHash = fnv1a64(reinterpret_cast<const uint8_t*>(source.data()), source.size());
    header.width = 2;
    header.height = 1;
    header.levelCount = 1;
    header.pixelFormat = 70;
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(writeDecodedTextureCache(dir.file("t.cache").c_str(), header, pixels, sizeof pixels));
    StreamPtr file = openStream(dir.file("t.cache").c_str());
    ASSERT_TRUE(file);
    // The pixels follow the header directly with no padding, which is why they are compared at
    // kDecodedTextureHeaderSize below.
    ASSERT_EQ(file->size(), kDecodedTextureHeaderSize + 8);
    const uint8_t* bytes = file->contents().data();
    DecodedTextureHeader back;
    ASSERT_TRUE(readDecodedTextureHeader(bytes, file->size(), &back));
    EXPECT_EQ(back.sourceHash, header.sourceHash);
    EXPECT_EQ(back.sourceLength, source.size());
    EXPECT_EQ(back.pixelFormat, 70u);
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(std::memcmp(bytes + kDecodedTextureHeaderSize, pixels, 8), 0);
    // One byte less than a header is refused, whatever the bytes hold.
    EXPECT_FALSE(readDecodedTextureHeader(bytes, kDecodedTextureHeaderSize - 1, nullptr));
    // The writer does not create missing folders; it reports failure.
    EXPECT_FALSE(writeDecodedTextureCache(dir.file("no/such/folder/t.cache").c_str(), header, pixels, 8));
    // FNV-1a 64 of "a" (published value).
    EXPECT_EQ(fnv1a64(reinterpret_cast<const uint8_t*>("a"), 1), 0xAF63DC4C8601EC8Cull);
}

TEST(AssetWriters, ByteStreamsOverFiles) {
    TempDir dir;
    // The explicit length 4 is needed: built from the literal alone, the string would end at its
    // first zero byte and be empty.
    ASSERT_TRUE(test::writeFile(dir.file("b.bin"), std::string("\x00\x00\x00\x2A", 4)));
    ByteStreamFile file(dir.file("b.bin").c_str());
    ASSERT_TRUE(file.stream);
    // The most significant byte comes first: 00 00 00 2A is 42.
    EXPECT_EQ(file.stream->readInt(), 42);
    EXPECT_FALSE(ByteStreamFile(dir.file("none").c_str()).stream);
}

TEST(PixelFormatCode, LevelRangesStayInsideTheData) {
    LevelRange ranges[16];
    // RGBA8 8 x 8 with 4 levels: 256 + 64 + 16 + 4 bytes after a 10-byte header.
    ASSERT_TRUE(textureLevelRanges(70, 8, 8, 4, 10, 10 + 340, ranges));
    EXPECT_EQ(ranges[3].offset, 10u + 256 + 64 + 16);
    EXPECT_EQ(ranges[3].width, 1u);
    struct Case {
        PixelFormatCode format;
        uint32_t width, height, levels;
        // In the row with UINT64_MAX space cannot be the reason, so the side of 20000 is what gets
        // refused. In the last row the data ends at 4, before the start at 5.
        uint64_t start, available;
    } refused[] = {
        {70, 8, 8, 4, 10, 10 + 339}, // the last level one byte short
        {70, 8, 8, 0, 0, 1000},
        {70, 8, 8, 17, 0, 1u << 20},
        {0, 8, 8, 1, 0, 1000},       // no such format
        {70, 20000, 8, 1, 0, UINT64_MAX},
        {180, 6, 6, 1, 0, 8},        // a 6-pixel side is two ETC blocks: 32 bytes
        {70, 1, 1, 1, 5, 4},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(textureLevelRanges(c.format, c.width, c.height, c.levels, c.start, c.available, ranges))
            << c.format << " " << c.width << " " << c.levels;
    }
}

TEST(AssetWriters, UserDocumentsComeFromDocumentsThenResources) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("docs").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("res").c_str(), 0700), 0);
    // own.json lies in both folders, so the answer shows which one is asked first. list.json is
    // valid JSON, but its root is an array and not an object, so it gives no document.
    ASSERT_TRUE(test::writeFile(dir.file("docs/own.json"), "{\"from\": \"documents\"}"));
    ASSERT_TRUE(test::writeFile(dir.file("res/own.json"), "{\"from\": \"resources\"}"));
    ASSERT_TRUE(test::writeFile(dir.file("res/shipped.json"), "{\"from\": \"resources\"}"));
    ASSERT_TRUE(test::writeFile(dir.file("res/list.json"), "[1]"));
    overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(dir.file("docs").c_str()));
    overrideStandardDirectory(StandardDirectoryKind::kResources, String(dir.file("res").c_str()));
    struct Case {
        const char* name;
        const char* from; // null: no document
    } cases[] = {{"own.json", "documents"}, {"shipped.json", "resources"}, {"list.json", nullptr}, {"none.json", nullptr}};
    for (const Case& c : cases) {
        std::unique_ptr<JsonNode> document = loadUserDocument(c.name);
        if (!c.from) {
            EXPECT_FALSE(document) << c.name;
            continue;
        }
        ASSERT_TRUE(document) << c.name;
        EXPECT_STREQ(document->asObject()->getStringOr("from", String("")).c_str(), c.from);
    }
    // The overrides hold for the whole process, so without this later tests would look in a folder
    // that is gone.
    resetStandardDirectories();
}

} // namespace
} // namespace ql
