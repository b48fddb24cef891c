/*
 * Covers gradient baking, red and blue swapping, a byte pool, debug names and image pixel storage.
 * The ramp function is checked by itself, then its output serves as the reference for the gradient
 * texture's bytes. Whether a refresh did any work is read from its result, the bake counter and
 * the texture's content version, which must agree. The debug names live in one shared instance, so
 * that test removes its own entries.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/GradientTexture.h"
#include "render/RenderRoutines.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Reads texel i as one 32-bit word. Copying the bytes avoids any demand on the alignment of the
// ramp.
uint32_t texel(const uint8_t* ramp, int i) {
    uint32_t v;
    std::memcpy(&v, ramp + i * 4, 4);
    return v;
}

// A gradient bakes and uploads its 255 texels on its first refresh and then only when its stops changed.
TEST(GradientTextureTest, RefreshBakesAndUploadsOnlyWhenTheStopsChanged) {
    auto device = createNullContext();
    GradientTexture gradient(device);
    ASSERT_TRUE(gradient.texture());
    EXPECT_EQ(gradient.texture()->desc().width, 255u);
    EXPECT_EQ(gradient.texture()->desc().height, 1u);
    EXPECT_EQ(gradient.texture()->desc().pixelFormat, PixelFormat::kRgba8);
    const uint32_t version = gradient.texture()->contentVersion();
    EXPECT_TRUE(gradient.refresh()) << "a new gradient bakes once";
    EXPECT_EQ(texel(gradient.texels().data(), 0), 0xFFFFFFFFu) << "no stops: opaque white";
    EXPECT_EQ(gradient.texture()->contentVersion(), version + 1);
    EXPECT_FALSE(gradient.refresh());

    // The steps build on each other: each list is compared with the one left by the step before,
    // so moving or removing a row changes what the next should do.
    const struct {
        std::vector<ColourStop> stops;
        bool bakes;
    } steps[] = {
        {{{10, 0xFF000000u}, {20, 0xFF0000FFu}}, true},
        {{{10, 0xFF000000u}, {20, 0xFF0000FFu}}, false}, // the same list again
        {{{10, 0xFF000000u}, {20, 0xFF00FF00u}}, true},  // one colour changed
        {{{11, 0xFF000000u}, {20, 0xFF00FF00u}}, true},  // one position changed
        {{{11, 0xFF000000u}}, true},                     // one stop fewer
    };
    int32_t bakes = gradient.bakes();
    for (size_t i = 0; i < std::size(steps); ++i) {
        gradient.setStops(steps[i].stops);
        // Taken after setStops, so a change in the version is due to refresh alone.
        const uint32_t before = gradient.texture()->contentVersion();
        EXPECT_EQ(gradient.refresh(), steps[i].bakes) << i;
        bakes += steps[i].bakes ? 1 : 0;
        EXPECT_EQ(gradient.bakes(), bakes) << i;
        EXPECT_EQ(gradient.texture()->contentVersion(), before + (steps[i].bakes ? 1 : 0)) << i;
    }
    uint8_t expected[kColourRampTexels * 4];
    // The last step has a single stop, so this also compares a ramp baked from just one colour.
    bakeColourRamp(steps[4].stops, expected);
    EXPECT_EQ(std::memcmp(gradient.texels().data(), expected, sizeof expected), 0);
    EXPECT_FALSE(GradientTexture(nullptr).texture()) << "no device, no texture";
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
    // Both stops sit at 5, so there is no distance to interpolate over. Texel 4 takes the first
    // colour and texel 5 already takes the second.
    bakeColourRamp({{5, 0x11111111u}, {5, 0x22222222u}}, ramp); // no width: nothing between
    EXPECT_EQ(texel(ramp, 4), 0x11111111u);
    EXPECT_EQ(texel(ramp, 5), 0x22222222u);
}

TEST(RenderRoutines, SwapRedBlueAndBytePool) {
    // The second and fourth bytes, BB and DD, change places while AA and CC stay.
    EXPECT_EQ(swapRedBlue(0xAABBCCDDu), 0xAADDCCBBu);
    BytePool pool(16);
    uint8_t* a = pool.push(10, "0123456789");
    uint8_t* b = pool.push(10, "abcdefghij"); // does not fit the 6 bytes left: a new chunk
    EXPECT_EQ(pool.chunkCount(), 2u);
    // The first pointer is read after the second chunk was added, so growing the pool must not
    // move bytes already handed out.
    EXPECT_EQ(std::memcmp(a, "0123456789", 10), 0);
    EXPECT_EQ(std::memcmp(b, "abcdefghij", 10), 0);
    // 17 bytes can never fit a 16-byte chunk, so the push gives null instead of making a larger
    // one.
    EXPECT_EQ(pool.push(17, nullptr), nullptr);
}

TEST(DebugNames, DescriptionsAndParentPaths) {
    DebugNames& names = DebugNames::instance();
    // Only the addresses matter: they are the keys under which names and parents are stored.
    int root = 0, child = 0, leaf = 0;
    names.set(&root, nullptr, "root");
    names.set(&child, &root, "child");
    names.setSecondaryName(&leaf, "leaf");
    // The leaf gets a parent but no main name, so its path has to use the secondary one.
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
        // The shared instance outlives these locals, and another object could later occupy the
        // same address and inherit a stale name.
        names.forget(o);
    }
}

TEST(ImageBuffer, OwnsOrWrapsItsPixels) {
    ImageBuffer image(4, 2, 70);
    // 4 x 2 pixels at 4 bytes each make 32 bytes. The wrapped image below reports the 4 bytes of
    // the buffer it was given.
    EXPECT_EQ(image.pixels().length(), 32u);
    auto wrapped = ImageBuffer::wrap(1, 1, 70, MappedBuffer::createAnonymous(4));
    EXPECT_EQ(wrapped->pixels().length(), 4u);
}

} // namespace
} // namespace ql
