#include "assets/Etc.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

// Every expected colour below is worked out by hand from the block layout: base colours widened to 8 bits
// by repeating their high bits, modifiers and distances from the format's tables, results clamped.

namespace ql {
namespace {

using Pixel = std::array<int, 4>;
using namespace PixelFormats;

// A 64-bit block built field by field (bit 63 is the top bit of the first byte).
struct Block {
    uint64_t word = 0;
    Block& set(int high, int count, uint64_t value) {
        const int low = high - count + 1;
        word &= ~(((uint64_t{1} << count) - 1) << low);
        word |= (value & ((uint64_t{1} << count) - 1)) << low;
        return *this;
    }
    // Pixel index value 0..3 of pixel (x, y).
    Block& pixel(int x, int y, int value) {
        const int i = x * 4 + y;
        set(16 + i, 1, static_cast<uint64_t>(value >> 1));
        return set(i, 1, static_cast<uint64_t>(value & 1));
    }
    // 3-bit index of an EAC block's pixel (x, y).
    Block& eacPixel(int x, int y, int value) { return set(47 - 3 * (x * 4 + y), 3, static_cast<uint64_t>(value)); }
    std::array<uint8_t, 8> bytes() const {
        std::array<uint8_t, 8> out{};
        for (int i = 0; i < 8; ++i) {
            out[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
        }
        return out;
    }
};

Pixel at(const uint8_t* rgba, int x, int y) {
    const uint8_t* p = rgba + (y * 4 + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Individual mode: two 4-bit colours, subblocks side by side, tables 0 and 7.
Block individualBlock() {
    Block b;
    b.set(63, 4, 0xA).set(59, 4, 0x5).set(55, 4, 0x3).set(51, 4, 0xC).set(47, 4, 0x0).set(43, 4, 0xF);
    b.set(39, 3, 0).set(36, 3, 7).set(33, 1, 0).set(32, 1, 0);
    return b.pixel(3, 3, 3).pixel(1, 2, 1);
}

// Differential mode, flipped (subblocks stacked): red 20 - 4, green 0 + 3, blue 31 + 0; tables 1 and 2.
Block differentialBlock() {
    Block b;
    b.set(63, 5, 20).set(58, 3, 0b100).set(55, 5, 0).set(50, 3, 3).set(47, 5, 31).set(42, 3, 0);
    b.set(39, 3, 1).set(36, 3, 2).set(33, 1, 1).set(32, 1, 1);
    return b.pixel(0, 0, 1).pixel(2, 3, 2).pixel(3, 0, 3);
}

// T mode (red overflows: 2 - 3): colour 1 = (9, 4, 15), colour 2 = (8, 2, 14), distance index 5 (32).
Block tBlock() {
    Block b;
    b.set(63, 3, 0).set(60, 2, 0b10).set(58, 1, 1).set(57, 2, 0b01);
    b.set(55, 4, 0x4).set(51, 4, 0xF).set(47, 4, 0x8).set(43, 4, 0x2).set(39, 4, 0xE);
    b.set(35, 2, 0b10).set(33, 1, 1).set(32, 1, 1);
    return b.pixel(1, 0, 1).pixel(2, 1, 2).pixel(3, 3, 3);
}

// H mode (green overflows: 3 - 4): colour 1 = (r1, 5, 9), colour 2 = (3, 10, 1), distance bits 1, 0.
Block hBlock(int r1) {
    Block b;
    b.set(63, 1, 0).set(62, 4, static_cast<uint64_t>(r1)).set(58, 3, 0b010).set(55, 3, 0).set(52, 1, 1);
    b.set(51, 1, 1).set(50, 1, 1).set(49, 3, 0b001);
    b.set(46, 4, 0x3).set(42, 4, 0xA).set(38, 4, 0x1).set(34, 1, 1).set(33, 1, 1).set(32, 1, 0);
    return b.pixel(1, 0, 1).pixel(2, 1, 2).pixel(3, 3, 3);
}

// Planar mode (blue overflows: 31 + 1).
Block planarBlock() {
    Block b;
    b.set(62, 6, 0b100000).set(56, 1, 0).set(54, 6, 0).set(48, 1, 1).set(47, 3, 0b111).set(44, 2, 0b11);
    b.set(42, 1, 0).set(41, 3, 0b010).set(38, 5, 0b11111).set(33, 1, 1).set(32, 1, 1);
    b.set(31, 7, 0x7F).set(24, 6, 0).set(18, 6, 0).set(12, 7, 0b1000000).set(5, 6, 0x3F);
    return b;
}

struct Expect {
    int x, y;
    Pixel colour;
};

void check(PixelFormatCode format, const std::vector<uint8_t>& block, std::initializer_list<Expect> expects,
           const char* name) {
    uint8_t rgba[64] = {};
    ASSERT_TRUE(decodeEtcBlock(format, block.data(), rgba)) << name;
    for (const Expect& e : expects) {
        EXPECT_EQ(at(rgba, e.x, e.y), e.colour) << name << " pixel " << e.x << "," << e.y;
    }
}

std::vector<uint8_t> bytesOf(const Block& b) {
    const auto a = b.bytes();
    return {a.begin(), a.end()};
}

TEST(Etc, ColourModes) {
    struct Case {
        const char* name;
        PixelFormatCode format;
        Block block;
        std::vector<Expect> expects;
    } cases[] = {
        {"individual", kEtc1RGB8, individualBlock(),
         {{0, 0, {172, 53, 2, 255}}, {1, 3, {172, 53, 2, 255}}, {1, 2, {0xAA + 8, 0x33 + 8, 8, 255}},
          {2, 0, {132, 251, 255, 255}}, {3, 3, {0, 21, 72, 255}}}},
        {"differential flipped", kEtc2RGB8, differentialBlock(),
         {{0, 0, {182, 17, 255, 255}}, {3, 1, {165 + 5, 5, 255, 255}}, {3, 0, {148, 0, 238, 255}},
          {2, 3, {123, 15, 246, 255}}, {0, 2, {132 + 9, 33, 255, 255}}}},
        {"T", kEtc2RGB8, tBlock(),
         {{0, 0, {153, 68, 255, 255}}, {1, 0, {168, 66, 255, 255}}, {2, 1, {136, 34, 238, 255}},
          {3, 3, {104, 2, 206, 255}}}},
        {"H, first colour larger", kEtc2RGB8_sRGB, hBlock(6),
         {{0, 0, {134, 117, 185, 255}}, {1, 0, {70, 53, 121, 255}}, {2, 1, {83, 202, 49, 255}},
          {3, 3, {19, 138, 0, 255}}}},
        {"H, first colour smaller", kEtc2RGB8, hBlock(2), {{0, 0, {57, 108, 176, 255}}, {3, 3, {28, 147, 0, 255}}}},
        {"planar", kEtc2RGB8, planarBlock(),
         {{0, 0, {130, 0, 235, 255}}, {3, 0, {224, 191, 59, 255}}, {0, 3, {33, 97, 250, 255}},
          {3, 3, {126, 255, 74, 255}}, {2, 1, {160, 160, 123, 255}}}},
    };
    for (const Case& c : cases) {
        uint8_t rgba[64] = {};
        const auto bytes = c.block.bytes();
        ASSERT_TRUE(decodeEtcBlock(c.format, bytes.data(), rgba));
        for (const Expect& e : c.expects) {
            EXPECT_EQ(at(rgba, e.x, e.y), e.colour) << c.name << " pixel " << e.x << "," << e.y;
        }
    }
}

// ETC1 has no T, H or planar modes: a differential block whose second colour leaves 0..31 keeps both
// colours, the second one wrapped as ETC1 expands it (red -1 gives the low 8 bits of -8 + 63 = 55).
TEST(Etc, Etc1ReadsAnOverflowingDifferentialBlockByItsOwnRules) {
    const auto bytes = tBlock().bytes();
    uint8_t etc1[64] = {};
    uint8_t etc2[64] = {};
    ASSERT_TRUE(decodeEtcBlock(kEtc1RGB8, bytes.data(), etc1));
    ASSERT_TRUE(decodeEtcBlock(kEtc2RGB8, bytes.data(), etc2));
    // Pixel (3, 3): the second subblock (flipped), table 2, index 3 (-29): (55, 66, 148) - 29.
    EXPECT_EQ(at(etc1, 3, 3), (Pixel{26, 37, 119, 255}));
    EXPECT_EQ(at(etc2, 3, 3), (Pixel{104, 2, 206, 255})) << "ETC2 reads the same bits as its T mode";
}

// The ETC1 image decode gives 0xFFRRGGBB pixels equal to the checked decode's and answers the bytes the
// decoded area spans (sides below 4 count as 4); short blocks or pixels, or a zero side, give 0.
TEST(Etc, Etc1ImageDecodeAnswersTheBytesItSpans) {
    std::vector<uint8_t> blocks;
    for (const Block& b : {differentialBlock(), individualBlock()}) {
        const auto a = b.bytes();
        blocks.insert(blocks.end(), a.begin(), a.end());
    }
    std::vector<uint32_t> pixels(15, 0);
    std::vector<uint8_t> rgba(60, 0);
    EXPECT_EQ(decodeEtc1Image(blocks.data(), blocks.size(), 5, 3, pixels.data(), pixels.size()), 10);
    ASSERT_TRUE(decodeEtcChecked(blocks.data(), blocks.size(), kEtc1RGB8, 5, 3, rgba.data(), rgba.size()));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t expected = 0xFF000000u | uint32_t{rgba[i * 4]} << 16 | uint32_t{rgba[i * 4 + 1]} << 8 |
                                  uint32_t{rgba[i * 4 + 2]};
        EXPECT_EQ(pixels[i], expected) << i;
    }
    std::vector<uint32_t> small(4, 0);
    EXPECT_EQ(decodeEtc1Image(blocks.data(), 8, 2, 2, small.data(), small.size()), 8);
    EXPECT_EQ(decodeEtc1Blocks(blocks.data(), 2, 2, small.data()), 2);
    EXPECT_EQ(decodeEtc1Image(blocks.data(), 15, 5, 3, pixels.data(), pixels.size()), 0) << "short blocks";
    EXPECT_EQ(decodeEtc1Image(blocks.data(), 16, 5, 3, pixels.data(), 14), 0) << "short pixels";
    EXPECT_EQ(decodeEtc1Image(blocks.data(), 16, 0, 3, pixels.data(), pixels.size()), 0) << "zero side";
}

TEST(Etc, PunchThroughAlpha) {
    // Bit 33 is the opaque flag: set, the block reads as ETC2 RGB8 (differential or the overflow modes);
    // clear, index 2 is transparent black and the differential modes lose their small modifier.
    struct Case {
        const char* name;
        Block block;
        std::vector<Expect> expects;
    } cases[] = {
        {"differential opaque", differentialBlock(), {{0, 0, {182, 17, 255, 255}}, {2, 3, {123, 15, 246, 255}}}},
        {"differential see-through", Block(differentialBlock()).set(33, 1, 0),
         {{0, 0, {182, 17, 255, 255}}, {1, 1, {165, 0, 255, 255}}, {2, 3, {0, 0, 0, 0}}, {3, 0, {148, 0, 238, 255}},
          {0, 2, {132, 24, 255, 255}}}},
        // An individual-mode block is read as differential here: red 0xA5 >> 3 = 20 with delta +1 etc.
        {"no individual mode", Block().set(63, 5, 1).set(58, 3, 0).set(33, 1, 1),
         {{0, 0, {8 + 2, 2, 2, 255}}}},
        {"T see-through", Block(tBlock()).set(33, 1, 0),
         {{0, 0, {153, 68, 255, 255}}, {1, 0, {168, 66, 255, 255}}, {2, 1, {0, 0, 0, 0}}, {3, 3, {104, 2, 206, 255}}}},
        {"H see-through", Block(hBlock(6)).set(33, 1, 0),
         {{0, 0, {134, 117, 185, 255}}, {2, 1, {0, 0, 0, 0}}, {3, 3, {19, 138, 0, 255}}}},
        {"planar ignores the flag", Block(planarBlock()).set(33, 1, 0), {{0, 0, {130, 0, 235, 255}}}},
    };
    for (const Case& c : cases) {
        uint8_t rgba[64] = {};
        const auto bytes = c.block.bytes();
        ASSERT_TRUE(decodeEtcBlock(kEtc2RGB8A1, bytes.data(), rgba));
        for (const Expect& e : c.expects) {
            EXPECT_EQ(at(rgba, e.x, e.y), e.colour) << c.name << " pixel " << e.x << "," << e.y;
        }
    }
}

TEST(Etc, EacValues) {
    struct Case {
        uint64_t base, multiplier, table;
        int x, y, index;
        uint32_t value;
    } cases[] = {
        {100, 2, 0, 0, 0, 4, 804 + 2 * 2 * 8},   {100, 2, 0, 0, 1, 3, 804 - 15 * 2 * 8},
        {100, 2, 0, 3, 3, 7, 804 + 14 * 2 * 8},  {255, 0, 0, 2, 2, 7, 2047},  // multiplier 0 steps by 1, clamped
        {20, 0, 13, 1, 2, 0, 164 - 1},           {0, 15, 0, 3, 0, 3, 0},      // clamped at 0
    };
    for (const Case& c : cases) {
        Block b;
        b.set(63, 8, c.base).set(55, 4, c.multiplier).set(51, 4, c.table).eacPixel(c.x, c.y, c.index);
        const auto bytes = b.bytes();
        EXPECT_EQ(eacR11Value(bytes.data(), static_cast<uint32_t>(c.x * 4 + c.y)), c.value) << c.base << " " << c.index;
        uint8_t rgba[64] = {};
        ASSERT_TRUE(decodeEtcBlock(kEacR11Unorm, bytes.data(), rgba));
        EXPECT_EQ(at(rgba, c.x, c.y), (Pixel{static_cast<int>((c.value * 255 + 1023) / 2047), 0, 0, 255}));
    }
    // RGBA8: the alpha block (base 200, multiplier 3, table 13) comes first, then an RGB8 block.
    Block alpha;
    alpha.set(63, 8, 200).set(55, 4, 3).set(51, 4, 13).eacPixel(0, 0, 4).eacPixel(1, 0, 7).eacPixel(0, 1, 3);
    std::vector<uint8_t> block = bytesOf(alpha);
    const auto colour = individualBlock().bytes();
    block.insert(block.end(), colour.begin(), colour.end());
    check(kEacRGBA8, block,
          {{0, 0, {172, 53, 2, 200}}, {1, 0, {172, 53, 2, 227}}, {0, 1, {172, 53, 2, 170}}, {3, 3, {0, 21, 72, 200 - 3}}},
          "rgba8");
}

TEST(Etc, CheckedLevelDecodeCropsBlocksAndRejectsShortInput) {
    // A 5 x 3 level is 2 x 1 blocks: a red block, then a blue one.
    const auto red = Block().set(63, 4, 0xF).set(39, 3, 0).set(36, 3, 0).bytes();
    const auto blue = Block().set(47, 4, 0xF).set(43, 4, 0xF).bytes();
    std::vector<uint8_t> source(red.begin(), red.end());
    source.insert(source.end(), blue.begin(), blue.end());
    std::vector<uint8_t> out(5 * 3 * 4, 7);
    ASSERT_TRUE(decodeEtcChecked(source.data(), source.size(), kEtc1RGB8, 5, 3, out.data(), out.size()));
    EXPECT_EQ(at(out.data(), 0, 0), (Pixel{255, 2, 2, 255}));
    EXPECT_EQ((Pixel{out[(2 * 5 + 4) * 4], out[(2 * 5 + 4) * 4 + 1], out[(2 * 5 + 4) * 4 + 2], out[(2 * 5 + 4) * 4 + 3]}),
              (Pixel{2, 2, 255, 255}));

    struct Case {
        const char* name;
        PixelFormatCode format;
        uint32_t width, height;
        size_t sourceLength, outputLength;
    } rejected[] = {
        {"short source", kEtc1RGB8, 5, 3, 15, 60},       {"short output", kEtc1RGB8, 5, 3, 16, 59},
        {"zero side", kEtc1RGB8, 0, 3, 16, 60},          {"huge side", kEtc1RGB8, 1u << 20, 1, 16, 60},
        {"not ETC", kRGBA8Unorm, 4, 4, 16, 64},          {"16-byte blocks", kEacRGBA8, 5, 3, 31, 60},
    };
    for (const Case& c : rejected) {
        std::vector<uint8_t> big(64, 0);
        std::vector<uint8_t> target(64, 7);
        EXPECT_FALSE(decodeEtcChecked(big.data(), c.sourceLength, c.format, c.width, c.height, target.data(),
                                      c.outputLength))
            << c.name;
        EXPECT_EQ(target, std::vector<uint8_t>(64, 7)) << c.name;
    }
    EXPECT_EQ(etcBlockBytes(kEacRG11Unorm), 16u);
    EXPECT_FALSE(isEtcFormat(kAstc4x4));
}

} // namespace
} // namespace ql
