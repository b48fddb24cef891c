/*
 * Builds tiny KTX, KTX 2 and PVR files in memory and checks what the software decoder makes of
 * them. The builders write whatever their parameters say without checking, so the same code
 * produces valid files and ones with a single broken field. Results are tightly packed RGBA8
 * levels, largest first, and the tests find pixels by byte offset. Failure shows as an empty pixel
 * buffer. The last test runs the decoder together with its cache file on disk.
 */
#include "assets/SoftwareTextureDecode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

// Small KTX files built here: ETC1 blocks of one flat colour (individual mode, table 0, every pixel index 0
// adds 2) and ASTC constant-colour blocks.

namespace ql {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the four bytes by shifting, independent of the host's byte order. 0x04030201 gives 01 02
// 03 04 by default and 04 03 02 01 with bigEndian.
void put32(Bytes& b, uint32_t v, bool bigEndian = false) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
    }
}
// Little-endian: the low word goes first. Only the KTX 2 builder needs it.
void put64(Bytes& b, uint64_t v) {
    put32(b, static_cast<uint32_t>(v));
    put32(b, static_cast<uint32_t>(v >> 32));
}

// An ETC1 block of colour (r, g, b) in 4-bit steps: decodes to 17 * c + 2.
Bytes etcBlock(int r, int g, int b) {
    // Each channel byte repeats its 4-bit value, one nibble for each half of the block, so both
    // halves get the same colour. 15 gives 17 * 15 + 2 = 257, clamped to 255, and 0 gives 2.
    return {static_cast<uint8_t>(r << 4 | r), static_cast<uint8_t>(g << 4 | g), static_cast<uint8_t>(b << 4 | b), 0, 0, 0, 0, 0};
}

// The defaults describe a valid file: 8 x 4 pixels is two blocks, 16 bytes, and the 4 x 2 second
// level still takes one whole block, 8 bytes. Tests change single fields to break it.
struct Ktx1 {
    uint32_t glInternalFormat = 0x8D64; // ETC1
    uint32_t width = 8, height = 4, depth = 0, faces = 1, levels = 2;
    bool bigEndian = false;
    // The first level is red on the left and blue on the right, so a swapped block order would
    // show; the second is green, so it cannot be taken for the first.
    std::vector<Bytes> levelData = {[] {
                                        Bytes b = etcBlock(15, 0, 0);
                                        const Bytes blue = etcBlock(0, 0, 15);
                                        b.insert(b.end(), blue.begin(), blue.end());
                                        return b;
                                    }(),
                                    etcBlock(0, 15, 0)};
    // The header takes its level count from `levels`, while the data comes from levelData. The two
    // can disagree, which is how a file with a missing level is made.
    Bytes build() const {
        Bytes b = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
        // The marker that tells a reader the byte order: it must be written in the same order as
        // the fields that follow.
        put32(b, 0x04030201, bigEndian);
        for (uint32_t v : {0u, 1u, 0u, glInternalFormat, 0x1907u, width, height, depth, 0u, faces, levels}) {
            put32(b, v, bigEndian);
        }
        put32(b, 4, bigEndian); // key-value bytes, skipped
        // Filler that the decoder steps over, so its byte order does not matter.
        put32(b, 0xDEADBEEF);
        for (const Bytes& level : levelData) {
            // The size is that of one face even when six follow. The default sizes, 16 and 8, are
            // multiples of four, so no padding is written between levels.
            put32(b, static_cast<uint32_t>(level.size()), bigEndian);
            for (uint32_t f = 0; f < faces; ++f) {
                b.insert(b.end(), level.begin(), level.end());
            }
        }
        return b;
    }
};

// A KTX 2 file of one 4 x 4 ASTC constant-colour level (vkFormat 157 linear, 158 sRGB).
Bytes ktx2(uint32_t vkFormat, uint32_t faces = 1, uint32_t supercompression = 0, uint64_t levelOffset = 104) {
    Bytes b = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    for (uint32_t v : {vkFormat, 1u, 4u, 4u, 0u, 0u, faces, 1u, supercompression}) {
        put32(b, v);
    }
    // Offsets and lengths of the two optional descriptor blocks, all zero as neither is present;
    // the two 64-bit zeros after them do the same for supercompression data.
    for (int i = 0; i < 4; ++i) {
        put32(b, 0);
    }
    put64(b, 0);
    put64(b, 0);
    // The single level index entry: offset, stored length, unpacked length. The default offset of
    // 104 is the sum of what stands before the data: 12 identifier bytes, 9 and 4 words, and five
    // 64-bit values, or 12 + 36 + 16 + 40.
    put64(b, levelOffset);
    put64(b, 16);
    put64(b, 16);
    const Bytes block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF};
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

// Takes a byte offset, not a pixel index, and does not check it, so callers assert the buffer
// length first. The channels are widened to int so a mismatch prints as numbers.
std::array<int, 4> pixel(const DecodedTexture& t, uint64_t offset) {
    const uint8_t* p = t.pixels.data() + offset;
    return {p[0], p[1], p[2], p[3]};
}

TEST(SoftwareTextureDecode, KtxLevelsDecodeInOrder) {
    for (bool bigEndian : {false, true}) {
        Ktx1 file;
        file.bigEndian = bigEndian;
        const Bytes bytes = file.build();
        const DecodedTexture t = decodeTextureFile(TextureFileKind::Ktx, bytes.data(), bytes.size());
        // 128 bytes for the 8 x 4 level and 32 for the 4 x 2 level, 160 in all.
        ASSERT_EQ(t.pixels.length(), 8u * 4 * 4 + 4u * 2 * 4) << bigEndian;
        EXPECT_EQ(t.pixelFormat, PixelFormats::kRGBA8Unorm);
        EXPECT_EQ(t.levelCount, 2u);
        EXPECT_EQ(pixel(t, 0), (std::array<int, 4>{255, 2, 2, 255}));
        // Byte 124 is the last pixel of the first level, row 3 and column 7, inside the right-hand
        // blue block.
        EXPECT_EQ(pixel(t, (3 * 8 + 7) * 4), (std::array<int, 4>{2, 2, 255, 255}));
        // The second level starts at byte 128; 28 bytes further is its last pixel, row 1 and
        // column 3.
        EXPECT_EQ(pixel(t, 8 * 4 * 4 + (1 * 4 + 3) * 4), (std::array<int, 4>{2, 255, 2, 255})) << "second level";
    }
    // Cube maps decode their first face; the cursor steps over all six.
    Ktx1 cube;
    cube.faces = 6;
    const Bytes cubeBytes = cube.build();
    // Stepping over one face only would make the next level's size come out of pixel data, so
    // finding both levels proves the step.
    EXPECT_EQ(decodeTextureFile(TextureFileKind::Ktx, cubeBytes.data(), cubeBytes.size()).levelCount, 2u);

    // KTX 2 ASTC: linear keeps the bytes, sRGB is made linear (0x80 sRGB is 55 linear).
    const Bytes linear = ktx2(157);
    const DecodedTexture a = decodeTextureFile(TextureFileKind::Ktx, linear.data(), linear.size());
    ASSERT_EQ(a.pixels.length(), 64u);
    // Byte 60 is the last of the 16 pixels, so the constant colour has reached the whole block.
    EXPECT_EQ(pixel(a, 60), (std::array<int, 4>{255, 0, 128, 255}));
    const Bytes srgb = ktx2(158);
    const DecodedTexture s = decodeTextureFile(TextureFileKind::Ktx, srgb.data(), srgb.size());
    ASSERT_EQ(s.pixels.length(), 64u);
    EXPECT_EQ(s.pixelFormat, PixelFormats::kRGBA8Unorm);
    EXPECT_EQ(pixel(s, 0)[0], 255);
    // One step of tolerance leaves room for rounding in the sRGB conversion. Full red stays at 255
    // under either reading.
    EXPECT_NEAR(pixel(s, 0)[2], 55, 1);
}

// A PVR file of PVRTC 4 bpp words that all hold one opaque colour (both colours grey 5-bit level `level`),
// with `storedLevels` levels of data behind the header.
Bytes pvrFile(bool version3, uint32_t side, uint32_t recordedMips, uint32_t storedLevels, uint32_t colourSpace,
              uint32_t level) {
    Bytes b;
    if (version3) {
        // Thirteen words, 52 bytes. The legacy header below is as long: eleven words, the four
        // magic characters and a final count.
        for (uint32_t v : {0x03525650u, 0u, 3u, 0u, colourSpace, 0u, side, side, 1u, 1u, 1u, recordedMips, 0u}) {
            put32(b, v);
        }
    } else {
        for (uint32_t v : {52u, side, side, recordedMips, 25u, 0u, 4u, 0u, 0u, 0u, 0xFFu}) {
            put32(b, v);
        }
        b.insert(b.end(), {'P', 'V', 'R', '!'});
        put32(b, 1);
    }
    // Colour A has one bit less for blue than colour B, so its value is halved and shifted up by
    // one. For level 16 both colours come out as 0xC210, so a blend of the two gives the same
    // colour.
    const uint32_t blue4 = level >> 1;
    const uint32_t colourA = 0x8000u | level << 10 | level << 5 | blue4 << 1;
    const uint32_t colourB = 0x8000u | level << 10 | level << 5 | level;
    for (uint32_t i = 0, s = side; i < storedLevels; ++i, s = s > 1 ? s >> 1 : 1) {
        // A level never takes fewer than 2 x 2 words of 8 bytes. For side 16 the first level has
        // 16 words, 128 bytes, and the 8, 4, 2 and 1 pixel levels take 32 bytes each, 256 for all
        // five.
        const uint32_t words = std::max(2u, s / 4) * std::max(2u, s / 4);
        for (uint32_t w = 0; w < words; ++w) {
            put32(b, 0);
            put32(b, colourA | colourB << 16);
        }
    }
    return b;
}

TEST(SoftwareTextureDecode, PvrFilesDecodeTheLevelsTheirHeadersRecord) {
    // Level 16 of 31 decodes to 132; as sRGB that is 58 linear.
    struct Case {
        const char* name;
        bool version3;
        uint32_t recordedMips, storedLevels, colourSpace;
        uint32_t levels;
        int firstByte;
    } cases[] = {
        {"version 3, five levels", true, 5, 5, 0, 5, 132},
        {"version 3, sRGB colour space made linear", true, 5, 5, 1, 5, 58},
        {"version 3, data for one of five levels", true, 5, 1, 0, 1, 132},
        {"legacy, mipMapCount 2 means the whole chain", false, 2, 5, 0, 5, 132},
        {"legacy, one level", false, 1, 5, 0, 1, 132},
    };
    // With side 16 a full chain has five levels: 16, 8, 4, 2 and 1. Level 16 widens from 5 to 8
    // bits as 16 << 3 | 16 >> 2, which is 132. Where the data ends early, the result has just the
    // levels that are there.
    for (const Case& c : cases) {
        const Bytes bytes = pvrFile(c.version3, 16, c.recordedMips, c.storedLevels, c.colourSpace, 16);
        const DecodedTexture t = decodeTextureFile(TextureFileKind::Pvr, bytes.data(), bytes.size());
        ASSERT_EQ(t.levelCount, c.levels) << c.name;
        EXPECT_EQ(t.pixelFormat, PixelFormats::kRGBA8Unorm) << c.name;
        uint64_t total = 0;
        // Adds up the unpacked sizes: five levels give 341 pixels, 1364 bytes; one level gives
        // 1024.
        for (uint32_t i = 0, s = 16; i < c.levels; ++i, s = s > 1 ? s >> 1 : 1) {
            total += uint64_t{s} * s * 4;
        }
        // Must stop the test on a mismatch, as the pixel reads below use offsets derived from this
        // total. In the one-level cases total - 4 is the last pixel of the 16 x 16 level.
        ASSERT_EQ(t.pixels.length(), total) << c.name;
        EXPECT_NEAR(pixel(t, 0)[0], c.firstByte, 1) << c.name;
        EXPECT_EQ(pixel(t, 0)[3], 255) << c.name;
        // The 1 x 1 level, read from its own 32-byte words.
        EXPECT_NEAR(pixel(t, total - 4)[1], c.firstByte, 1) << c.name;
    }
}

TEST(SoftwareTextureDecode, BadFilesGiveEmptyResults) {
    Ktx1 badFormat;
    badFormat.glInternalFormat = 0x1908;
    Ktx1 badFaces;
    badFaces.faces = 2;
    Ktx1 missingLevel;
    // The header promises three levels while data for two is written, so the third would begin
    // past the end.
    missingLevel.levels = 3;
    Ktx1 shortLevel;
    // One byte less than two ETC1 blocks need. The size field shrinks along with it, so the stored
    // size itself is too small for the dimensions.
    shortLevel.levelData[0].resize(15);
    Ktx1 tooManyLevels;
    tooManyLevels.levels = 17;
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"internal format", badFormat.build()},     {"faces", badFaces.build()},
        {"level past the file", missingLevel.build()}, {"level shorter than its blocks", shortLevel.build()},
        {"level count", tooManyLevels.build()},     {"KTX 2 format", ktx2(37)},
        {"KTX 2 faces", ktx2(157, 3)},              {"KTX 2 supercompressed", ktx2(157, 1, 1)},
        {"KTX 2 level offset", ktx2(157, 1, 0, 1000)}, {"header cut", Bytes(40, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(decodeTextureFile(TextureFileKind::Ktx, c.bytes.data(), c.bytes.size()).pixels.empty()) << c.name;
    }
    const Bytes good = Ktx1().build();
    // The same bytes are a good KTX file, yet asking for them as an image gives nothing: the
    // decoder goes by the kind it is told.
    EXPECT_TRUE(decodeTextureFile(TextureFileKind::Image, good.data(), good.size()).pixels.empty());
}

TEST(SoftwareTextureDecode, DecodeAndCacheWritesWhatTheNextReadFinds) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("soft_decode_" + std::to_string(::getpid()))).string();
    // Neither the folder nor its subfolder exists yet, so writing the cache also has to create
    // them.
    const std::string path = folder + "/a/b.cache";
    const Bytes bytes = Ktx1().build();
    const DecodedTexture decoded = decodeAndCache(TextureFileKind::Ktx, path.c_str(), bytes.data(), bytes.size());
    ASSERT_FALSE(decoded.pixels.empty());
    // The read is given the same source bytes as the decode that wrote the file.
    const DecodedTexture cached = readDecodeCache(path.c_str(), bytes.data(), bytes.size());
    ASSERT_EQ(cached.pixels.length(), decoded.pixels.length());
    EXPECT_EQ(Bytes(cached.pixels.data(), cached.pixels.data() + cached.pixels.length()),
              Bytes(decoded.pixels.data(), decoded.pixels.data() + decoded.pixels.length()));
    // A failed decode leaves no cache file behind.
    const std::string failedPath = folder + "/failed.cache";
    const Bytes bad = ktx2(37);
    EXPECT_TRUE(decodeAndCache(TextureFileKind::Ktx, failedPath.c_str(), bad.data(), bad.size()).pixels.empty());
    EXPECT_FALSE(std::filesystem::exists(failedPath));
    // A miss makes the cache file's folder, ready for the write that follows it.
    const std::string missing = folder + "/new/sub/c.cache";
    EXPECT_TRUE(readDecodeCache(missing.c_str(), bytes.data(), bytes.size()).pixels.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/new/sub"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace ql
