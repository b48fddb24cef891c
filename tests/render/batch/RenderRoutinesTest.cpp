#include <gtest/gtest.h>

#include <cstring>

#include "render/RenderRoutines.h"

namespace ql {
namespace {

uint32_t texel(const uint8_t* ramp, int i) {
    uint32_t v;
    std::memcpy(&v, ramp + i * 4, 4);
    return v;
}

TEST(ColourRamp, EdgesTakeTheEndStopsAndPairsInterpolate) {
    uint8_t ramp[kColourRampTexels * 4];
    bakeColourRamp({}, ramp);
    EXPECT_EQ(texel(ramp, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(ramp, 254), 0xFFFFFFFFu);
    bakeColourRamp({{10, 0xFF000000u}, {20, 0xFF0000FFu}}, ramp);
    EXPECT_EQ(texel(ramp, 0), 0xFF000000u);
    EXPECT_EQ(texel(ramp, 10), 0xFF000000u);
    EXPECT_EQ(texel(ramp, 15), 0xFF000080u); // half way: 127.5 rounds to 128
    EXPECT_EQ(texel(ramp, 20), 0xFF0000FFu);
    EXPECT_EQ(texel(ramp, 254), 0xFF0000FFu);
    bakeColourRamp({{5, 0x11111111u}, {5, 0x22222222u}}, ramp); // no width: nothing between
    EXPECT_EQ(texel(ramp, 4), 0x11111111u);
    EXPECT_EQ(texel(ramp, 5), 0x22222222u);
}

TEST(RenderRoutines, SwapRedBlueAndBytePool) {
    EXPECT_EQ(swapRedBlue(0xAABBCCDDu), 0xAADDCCBBu);
    BytePool pool(16);
    uint8_t* a = pool.push(10, "0123456789");
    uint8_t* b = pool.push(10, "abcdefghij"); // does not fit the 6 bytes left: a new chunk
    EXPECT_EQ(pool.chunkCount(), 2u);
    EXPECT_EQ(std::memcmp(a, "0123456789", 10), 0);
    EXPECT_EQ(std::memcmp(b, "abcdefghij", 10), 0);
    EXPECT_EQ(pool.push(17, nullptr), nullptr);
}

TEST(DebugNames, DescriptionsAndParentPaths) {
    DebugNames& names = DebugNames::instance();
    int root = 0, child = 0, leaf = 0;
    names.set(&root, nullptr, "root");
    names.set(&child, &root, "child");
    names.setSecondaryName(&leaf, "leaf");
    names.set(&leaf, &child, nullptr);
    names.setDescription(&leaf, "64 x 64");
    const std::string path = names.path(&leaf);
    EXPECT_EQ(path.find("root"), 0u);
    EXPECT_NE(path.find("child"), std::string::npos);
    EXPECT_NE(path.find("leaf"), std::string::npos);
    EXPECT_NE(path.find("[64 x 64]"), std::string::npos);
    names.set(&root, &leaf, nullptr); // a cycle ends the walk
    EXPECT_FALSE(names.path(&leaf).empty());
    for (const void* o : {static_cast<const void*>(&root), static_cast<const void*>(&child),
                          static_cast<const void*>(&leaf)}) {
        names.forget(o);
    }
}

TEST(ImageBuffer, OwnsOrWrapsItsPixels) {
    ImageBuffer image(4, 2, 70);
    EXPECT_EQ(image.pixels().length(), 32u);
    auto wrapped = ImageBuffer::wrap(1, 1, 70, MappedBuffer::createAnonymous(4));
    EXPECT_EQ(wrapped->pixels().length(), 4u);
}

} // namespace
} // namespace ql
