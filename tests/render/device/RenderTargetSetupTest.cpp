/*
 * Checks the sizes, bounds, formats and pass actions that the render target setup functions
 * choose. The pure size functions are tested on plain numbers first. The setup functions take no
 * device argument and create their targets on the current device, so those tests install a null
 * device for their duration. A scene's shadow map is sized from the union of its mesh boxes and
 * the screen size, and the later tests compare it with the same size functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/device/RenderTargetSetup.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Makes a null device current for the life of the object. The destructor clears it even when a
// failed ASSERT leaves the test early, so no later test inherits it.
struct CurrentNullDevice {
    CurrentNullDevice() : device(createNullContext()) { setCurrentDevice(device); }
    ~CurrentNullDevice() { setCurrentDevice(nullptr); }
    std::shared_ptr<ql3dContext> device;
};

TEST(RenderTargetSetupTest, ShadowSizesFollowTheScreenTheExtentAndTheLimit) {
    // The smaller of width / 1920 and height / 1080 scales the base factor. Here 1.07 beats 1.42;
    // on the next line the height gives 1.19 against 1.45.
    EXPECT_FLOAT_EQ(shadowScaleFactor(2048, 1536, 0.144f), 2048.0f / 1920.0f * 0.144f);
    EXPECT_FLOAT_EQ(shadowScaleFactor(2778, 1284, 0.144f), 1284.0f / 1080.0f * 0.144f);
    // The longer side is cut to the limit and the other shrinks in proportion, down to an even
    // number: 6000 * 0.8192 = 4915.2 gives 4914. A side of zero stays zero.
    const struct {
        ShadowSize size;
        uint32_t limit;
        ShadowSize expected;
    } limits[] = {
        {{10000, 6000}, 8192, {8192, 4914}},
        {{6000, 10000}, 8192, {4914, 8192}},
        {{300, 98}, 8192, {300, 98}},
        {{300, 98}, 0, {300, 98}}, // the device does not say
        {{0, 20000}, 8192, {0, 8192}},
    };
    for (const auto& c : limits) {
        EXPECT_EQ(limitShadowSize(c.size, c.limit), c.expected) << c.size.width << "x" << c.size.height;
    }
    // 99.2 along x and 301.7 along y at factor 1: 300 x 98.
    EXPECT_EQ(shadowSizeFromExtent(99.2f, 301.7f, 1.0f), (ShadowSize{300, 98}));
    // Negative extents clamp to 0 and huge ones to 4294967294, the largest even 32-bit value. The
    // axes are swapped: y gives the width and x the height.
    EXPECT_EQ(shadowSizeFromExtent(-5.0f, 1e30f, 1.0f), (ShadowSize{4294967294u, 0}));
}

TEST(RenderTargetSetupTest, ShadowAndOffscreenTargetsAreMadeOnTheCurrentDevice) {
    CurrentNullDevice current;
    SceneShadowTarget scene;
    ASSERT_TRUE(setupSceneShadowTarget(
        scene, {Box3::fromCorners({0, 0, 0}, {100, 50, 1}), Box3::fromCorners({-100, -10, 0}, {0, 0, 3})}, 1920, 1080));
    EXPECT_EQ(scene.shadowBounds.minimum(), (Vector3{-100, -10, 0}));
    EXPECT_EQ(scene.shadowBounds.maximum(), (Vector3{100, 50, 3}));
    // At 1920 x 1080 the screen ratio is 1, so the base factor applies unscaled.
    const float factor = 0.142f;
    EXPECT_EQ(scene.shadowSize, shadowSizeFromExtent(200, 60, factor));
    // The density comes from the rounded size, not from the factor: 200 * 0.142 = 28.4 becomes 28
    // texels, and 28 / 200 is 0.14.
    EXPECT_FLOAT_EQ(scene.shadowTexelsPerUnit, static_cast<float>(scene.shadowSize.height) / 200.0f);
    ASSERT_TRUE(scene.shadowTarget && scene.shadowLoadPass && scene.shadowClearPass);
    EXPECT_EQ(scene.shadowTarget->depthFormat(), PixelFormat::kDepth16);
    // The two passes differ in how depth begins: action 1 in the load pass and 2 in the clear
    // pass, which clears to 1.0.
    EXPECT_EQ(scene.shadowLoadPass->desc().depthAttachment.loadAction, 1u);
    EXPECT_EQ(scene.shadowClearPass->desc().depthAttachment.loadAction, 2u);
    EXPECT_FLOAT_EQ(scene.shadowClearPass->desc().depthClear(), 1.0f);
    // No comparison sampling on the null device: nearest filtering.
    EXPECT_EQ(scene.shadowTarget->depthStencilAttachment()->samplerDesc().minFilter, 0u);

    // Mode 0 still gets a 1 x 1 target. In mode 3 the map is square with about the screen's area:
    // the root of 2048 * 1536 is 1773.6, giving 1773, and 5000 is capped at 4096.
    const struct {
        uint32_t mode;
        float width;
        float height;
        ShadowSize expected;
    } modes[] = {{0, 2048, 1536, {1, 1}}, {3, 2048, 1536, {1773, 1773}}, {3, 5000, 5000, {4096, 4096}}};
    for (const auto& c : modes) {
        ModeShadowTarget mode;
        mode.shadowMode = c.mode;
        ASSERT_TRUE(setupModeShadowTarget(mode, c.width, c.height));
        EXPECT_EQ(mode.shadowSize, c.expected) << c.mode;
        EXPECT_EQ(mode.shadowTarget->width(), c.expected.width);
    }

    ObjectOffscreenTarget offscreen{300, 200, nullptr, nullptr};
    ASSERT_TRUE(setupOffscreenTarget(offscreen));
    auto first = offscreen.offscreenTarget;
    EXPECT_EQ(first->colorFormat(), 42u);
    EXPECT_EQ(first->depthFormat(), PixelFormat::kDepth24Stencil8);
    EXPECT_EQ(offscreen.offscreenPass->desc().colorAttachments[0].loadAction, 2u);
    EXPECT_EQ(offscreen.offscreenPass->desc().stencilAttachment.storeAction, 0u);
    // A second setup on a filled struct makes a new target even though the size has not changed.
    ASSERT_TRUE(setupOffscreenTarget(offscreen));
    EXPECT_NE(offscreen.offscreenTarget, first);
}

// Boxes that hold nothing (an empty box, one inverted on an axis, one that is not a number) leave the
// bounds and the map as the real meshes alone make them; with nothing but those the map has no size.
TEST(RenderTargetSetupTest, TheShadowBoundsGrowOnlyByMeshesThatHoldSomething) {
    CurrentNullDevice current;
    const Box3 a = Box3::fromCorners({0, 0, 0}, {100, 50, 1});
    const Box3 b = Box3::fromCorners({-100, -10, 0}, {0, 0, 3});
    // Its minimum x of 500 lies above its maximum of 400. Merged by plain minimum and maximum, it
    // would stretch the bounds to x = 400.
    const Box3 inverted = Box3::fromCorners({500, 0, 0}, {400, 10, 10});
    // Comparisons with NaN are false, so a merge can keep or drop it depending on the order. That
    // is why this box comes first in its case.
    const Box3 notANumber = Box3::fromCorners({std::nanf(""), 0, 0}, {1, 1, 1});
    const struct {
        const char* what;
        std::vector<Box3> boxes;
    } cases[] = {
        {"an empty box first", {Box3::empty(), a, b}},
        {"an empty box between", {a, Box3::empty(), b}},
        {"a box inverted on one axis", {a, inverted, b}},
        {"a box that is not a number", {notANumber, a, b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneShadowTarget scene;
        ASSERT_TRUE(setupSceneShadowTarget(scene, c.boxes, 1920, 1080));
        EXPECT_EQ(scene.shadowBounds.minimum(), (Vector3{-100, -10, 0}));
        EXPECT_EQ(scene.shadowBounds.maximum(), (Vector3{100, 50, 3}));
        EXPECT_EQ(scene.shadowSize, shadowSizeFromExtent(200, 60, 0.142f));
        ASSERT_TRUE(scene.shadowTarget);
        EXPECT_EQ(scene.shadowTarget->width(), scene.shadowSize.width);
    }
    SceneShadowTarget nothing;
    setupSceneShadowTarget(nothing, {Box3::empty()}, 1920, 1080);
    EXPECT_TRUE(nothing.shadowBounds.isEmpty());
    EXPECT_EQ(nothing.shadowSize, (ShadowSize{0, 0}));
}

} // namespace
} // namespace ql
