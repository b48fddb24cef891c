/*
 * Checks software texture decoding from single ASTC blocks up to the entry point that dispatches
 * by format, together with the pool that lends out ASTC contexts. The library comparison encodes a
 * gradient once, then decodes the same blocks through runAstcenc and through decodeAstcChecked and
 * wants identical bytes. The forced-software switch outlives a single test, so the test that flips
 * it saves and restores it. Contexts taken from the pool go back under the key they were acquired
 * with.
 */
#include "assets/TextureDecoding.h"

#include <astcenc.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "assets/AstcDecoder.h"
#include "assets/PixelFormat.h"

// ASTC decoding is checked against libastcenc's own decoder on blocks encoded with libastcenc here, and on a
// constant-colour block laid out by hand.

namespace ql {
namespace {

using namespace PixelFormats;

// Fills tightly packed RGBA8 rows in which each channel varies differently, so a decoder that
// swaps channels or axes cannot match by chance. A 1 x 1 image gives {0, 0, 0, 255}.
std::vector<uint8_t> gradient(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(y * width + x) * 4];
            // Dividing by the width, not by width - 1, keeps the value below 255: at width 16 the
            // last column gets 15 * 255 / 16 = 239.
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>((x + y) * 255 / (width + height));
            // Alpha drops by 8 per column and wraps from column 32 on. The widest level used here
            // is 30, whose last column gets 255 - 29 * 8 = 23.
            p[3] = static_cast<uint8_t>(255 - x * 8);
        }
    }
    return pixels;
}

// Encodes (mode true) or decodes (false) with a fresh astcenc context of the given block size.
bool runAstcenc(bool encode, bool srgb, uint32_t blockX, uint32_t blockY, uint32_t width, uint32_t height,
                std::vector<uint8_t>& pixels, std::vector<uint8_t>& blocks) {
    astcenc_config config{};
    // Profile and block size must be the same for encoding and decoding, because an ASTC block
    // records neither of them.
    if (astcenc_config_init(srgb ? ASTCENC_PRF_LDR_SRGB : ASTCENC_PRF_LDR, blockX, blockY, 1, ASTCENC_PRE_FAST,
                            encode ? 0u : ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS) {
        return false;
    }
    astcenc_context* context = nullptr;
    // The context is allocated for one thread, which is why the calls below pass thread index 0.
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS) {
        return false;
    }
    // astcenc takes one pointer per depth slice, and a 2D image has a single slice. When decoding,
    // this is the destination, so the caller must have sized pixels to width * height * 4 already.
    void* slices[1] = {pixels.data()};
    astcenc_image image{width, height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error error = encode ? astcenc_compress_image(context, &image, &swizzle, blocks.data(), blocks.size(), 0)
                                       : astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
    // Freed before the result is looked at, so a failed run gives its context back too.
    astcenc_context_free(context);
    return error == ASTCENC_SUCCESS;
}

TEST(AstcDecoder, MatchesTheLibraryOnEncodedLevels) {
    // Apart from 16 x 8, the sizes are not whole multiples of their block, so edge blocks must be
    // cropped. 13 x 9 in 4 x 4 blocks takes 4 * 3 = 12 blocks, and 1 x 1 still takes a full one.
    struct Case {
        PixelFormatCode format;
        uint32_t width, height;
    } cases[] = {
        {kAstc4x4, 16, 8}, {kAstc4x4_sRGB, 13, 9}, {206, 17, 11} /* 5 x 5 */, {218, 30, 25} /* 12 x 12 */, {204, 1, 1},
    };
    for (const Case& c : cases) {
        const auto [blockX, blockY] = blockDimensions(c.format);
        const bool srgb = isAstcSrgbFormat(c.format);
        std::vector<uint8_t> source = gradient(c.width, c.height);
        std::vector<uint8_t> blocks(textureLevelSize(c.format, c.width, c.height, 1));
        ASSERT_TRUE(runAstcenc(true, srgb, blockX, blockY, c.width, c.height, source, blocks)) << c.format;
        std::vector<uint8_t> expected(source.size());
        ASSERT_TRUE(runAstcenc(false, srgb, blockX, blockY, c.width, c.height, expected, blocks)) << c.format;

        // Four guard bytes follow the level, and the decoder is told a capacity that leaves them
        // out. An overrun by whole RGBA pixels would replace the 0xAB checked below.
        std::vector<uint8_t> decoded(source.size() + 4, 0xAB);
        ASSERT_TRUE(decodeAstcChecked(blocks.data(), blocks.size(), c.format, c.width, c.height, decoded.data(),
                                      decoded.size() - 4));
        EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.end() - 4), expected) << c.format;
        EXPECT_EQ(decoded.back(), 0xAB) << "wrote past the level";
        // The round trip stays near the source on average (the comparison above is not between two
        // empty images); 12 x 12 blocks are coarse, so single pixels may stray further.
        long total = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            // Both bytes are widened to int first, so the difference can go negative before abs.
            // The sum covers all four channels, and the limit below is a mean error of under 16
            // per byte.
            total += std::abs(int{decoded[i]} - int{source[i]});
        }
        EXPECT_LT(total / static_cast<long>(source.size()), 16) << c.format;
    }
}

TEST(AstcDecoder, ConstantColourBlockAndRejectedInputs) {
    // A void-extent block without extents: constant colour as four 16-bit values (R, G, B, A).
    const uint8_t constant[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF};
    uint8_t rgba[4 * 4 * 4] = {};
    ASSERT_TRUE(decodeAstcChecked(constant, sizeof constant, kAstc4x4, 4, 4, rgba, sizeof rgba));
    // The colour sits in bytes 8 to 15 as little-endian words 0xFFFF, 0x0000, 0x8080 and 0xFFFF.
    // In 8 bits that is 255, 0, 128 and 255, and all 16 pixels must hold it.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ((std::vector<int>{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]}),
                  (std::vector<int>{255, 0, 128, 255}));
    }
    // A reserved block mode decodes to the error colour, not a failure.
    const uint8_t reserved[16] = {};
    // rgba still holds the constant colour, so the blue value going from 128 to 255 is what proves
    // that this call wrote the pixel.
    ASSERT_TRUE(decodeAstcChecked(reserved, sizeof reserved, kAstc4x4, 4, 4, rgba, sizeof rgba));
    EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{255, 0, 255, 255}));

    // The length cases miss by one byte: 5 x 4 needs two 16-byte blocks, 32 bytes, and gets 31,
    // while 4 x 4 needs 64 output bytes and gets 63.
    struct Rejected {
        const char* name;
        PixelFormatCode format;
        uint32_t width, height;
        size_t sourceLength, outputLength;
    } rejected[] = {
        {"short source", kAstc4x4, 5, 4, 31, 80}, {"short output", kAstc4x4, 4, 4, 16, 63},
        {"zero side", kAstc4x4, 0, 4, 16, 64},   {"huge side", kAstc4x4, 20000, 1, 16, 64},
        {"not ASTC", kEtc1RGB8, 4, 4, 16, 64},
    };
    for (const Rejected& r : rejected) {
        std::vector<uint8_t> source(32, 0);
        std::vector<uint8_t> target(80, 7);
        EXPECT_FALSE(decodeAstcChecked(source.data(), r.sourceLength, r.format, r.width, r.height, target.data(),
                                       r.outputLength))
            << r.name;
        // A refusal must come before the first write, so the fill value 7 has to survive in the
        // whole target.
        EXPECT_EQ(target, std::vector<uint8_t>(80, 7)) << r.name;
    }
}

TEST(TextureDecoding, SwitchForcesSoftwarePathsAndDispatchReachesEachFamily) {
    // Software decoding is wanted when the device lacks a compressed format or when the switch is
    // on. The uncompressed kRGBA8Unorm never needs it, even with no device support and the switch
    // on.
    struct Case {
        PixelFormatCode format;
        bool deviceSupports, forced, software;
    } cases[] = {
        {kEtc2RGB8, true, false, false},  {kEtc2RGB8, false, false, true}, {kEtc2RGB8, true, true, true},
        {kAstc4x4, true, true, true},     {kPvrtcRgba4, true, false, false}, {kRGBA8Unorm, false, true, false},
    };
    // Kept so that the switch is put back after the loop and later tests see the setting they
    // started with.
    const bool before = forceSoftwareTextureDecoding();
    for (const Case& c : cases) {
        setForceSoftwareTextureDecoding(c.forced);
        EXPECT_EQ(needsSoftwareDecode(c.format, c.deviceSupports), c.software) << c.format << " " << c.forced;
    }
    setForceSoftwareTextureDecoding(before);

    // One level of each family through the single entry point (contents are checked by each decoder's tests).
    std::vector<uint8_t> source(64, 0);
    std::vector<uint8_t> output(8 * 8 * 4);
    // Blocks of zeros are enough, since only the success of the dispatch is asserted. The 256-byte
    // output is larger than the 64 bytes a 4 x 4 level needs.
    for (PixelFormatCode format : {kEtc1RGB8, kEacRGBA8, kAstc4x4, kPvrtcRgb4}) {
        EXPECT_TRUE(decodeTextureLevel(source.data(), source.size(), format, 4, 4, output.data(), output.size()))
            << format;
    }
    // An uncompressed format has no block decoder to go to. The PVRTC call differs from the
    // accepted one above only in its width of 6, which is not a power of two.
    EXPECT_FALSE(decodeTextureLevel(source.data(), source.size(), kRGBA8Unorm, 4, 4, output.data(), output.size()));
    EXPECT_FALSE(decodeTextureLevel(source.data(), source.size(), kPvrtcRgb4, 6, 4, output.data(), output.size()));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(AstcContextPool, ReusesReleasedContextsPerKey) {
    void* first = AstcContextPool::acquire(1, 6, 6);
    void* second = AstcContextPool::acquire(1, 6, 6);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "a context in use is never handed out twice";
    // Only second goes back while first is still out, so the next acquire for this key must return
    // exactly that pointer.
    AstcContextPool::release({1, 6, 6}, second);
    EXPECT_EQ(AstcContextPool::acquire(1, 6, 6), second);
    // The block size is the same and only the profile differs, which must be enough to get a
    // separate context.
    void* otherKey = AstcContextPool::acquire(0, 6, 6);
    EXPECT_NE(otherKey, first);
    EXPECT_NE(otherKey, second);
    AstcContextPool::release({1, 6, 6}, first);
    AstcContextPool::release({1, 6, 6}, second);
    AstcContextPool::release({0, 6, 6}, otherKey);
    // No ASTC footprint is 7 x 7, profile 2 is not accepted, and a block cannot be zero wide. The
    // pool answers each with null.
    for (AstcContextPool::Key bad : {AstcContextPool::Key{1, 7, 7}, AstcContextPool::Key{2, 4, 4},
                                     AstcContextPool::Key{1, 0, 4}}) {
        EXPECT_EQ(AstcContextPool::acquire(bad.profile, bad.blockWidth, bad.blockHeight), nullptr) << bad.blockWidth;
    }
}

} // namespace
} // namespace ql
