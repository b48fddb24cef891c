/*
 * These tests cover the batch renderer's viewport and scaling arithmetic, the fitting of an object
 * to the stage width, and sprites that draw clip textures off screen. The arithmetic and the
 * pending-work tests run on a null device; the last test draws on a GL device and reads the pixels
 * back. Clip textures can carry work prepared on another thread, which the sprite waits for and
 * then runs on the thread that resolves it. The render context stack and the safe-area overrides
 * outlast a single test, so each test that changes them undoes it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "render/BatchRenderer.h"
#include "render/ModelSprite.h"
#include "render/RenderContextStack.h"
#include "render/ScreenMetrics.h"
#include "render/SnapshotTarget.h"
#include "render/StageFit.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// The encoder is not yet the current render context; the caller pushes it and pops it again.
std::shared_ptr<ql3dRenderEncoder> encoderOn(const std::shared_ptr<ql3dContext>& device) {
    auto target = device->createRenderTarget(64, 64, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    auto pass = device->createPassDescription(RenderPassDesc{});
    return device->mainCommandQueue()->commandBuffer()->renderEncoder(pass, target);
}

TEST(ViewportPixels, SyncTakesTheRenderContextsViewportInWholePixels) {
    struct Case {
        std::array<float, 4> viewport;
        std::array<int, 4> pixels;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cap is the largest int. Converting a NaN or an out-of-range float to int is undefined in
    // C++, so such values have to be caught before the conversion.
    const Case cases[] = {
        {{0, 0, 320, 200}, {0, 0, 320, 200}},
        {{12.9f, 7.5f, 100.99f, 50.2f}, {12, 7, 100, 50}}, // truncated
        {{-4, -1, 64, 32}, {0, 0, 64, 32}},               // a negative origin reads as 0
        {{nan, 3, 1e12f, 8}, {0, 3, 2147483647, 8}},      // NaN as 0, huge sizes capped
    };
    auto device = createNullContext();
    BatchRenderer renderer(device);
    EXPECT_FALSE(renderer.syncViewportPixels()) << "no render context";
    auto encoder = encoderOn(device);
    pushRenderContext(encoder);
    // One renderer goes through all the cases, so each sync must replace the pixels left by the
    // one before.
    for (const Case& c : cases) {
        encoder->setViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3], 0, 1);
        ASSERT_TRUE(renderer.syncViewportPixels());
        EXPECT_EQ(renderer.viewportPixels(), c.pixels) << c.viewport[0] << "," << c.viewport[2];
    }
    // Pops what was pushed above, so that a later test can again start without a render context.
    popRenderContext();
}

TEST(ScaledPoint, AddsTheViewportOriginAndTheStageInsetsBeforeScaling) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    auto encoder = encoderOn(device);
    pushRenderContext(encoder);
    renderer.beginFrameWithOffset(640, 480, 10, 0, 4, 0);
    ASSERT_TRUE(renderer.setViewportPixels(2, 3, 600, 400));
    renderer.setScale(2.0f);
    float x = 0, y = 0;
    renderer.toScaledPoint(5, 1, x, y);
    // The sum is scaled as a whole: x is 17 * 2 = 34 and y is 8 * 2 = 16. Scaling only the point
    // would give 22 for x.
    EXPECT_FLOAT_EQ(x, (2 + 10 + 5) * 2.0f);
    EXPECT_FLOAT_EQ(y, (3 + 4 + 1) * 2.0f);
    popRenderContext();
}

// Has just the members that fitToStageWidth needs from an object. The width is stored unscaled and
// getBounds applies the x scale, so the bounds grow as the object is stretched.
struct FitObject {
    float scaleX = 1.0f, scaleY = 1.0f, width = 0.0f;
    struct Box {
        float left, right;
    };
    Box getBounds() const { return {0.0f, width * scaleX}; }
    float getScaleX() const { return scaleX; }
    void setScaleX(float s) { scaleX = s; }
    void setScale(float s) { scaleX = scaleY = s; }
};

TEST(StageFit, StretchesToTheStageWidthBetweenTheInsets) {
    struct Case {
        float scale;          // pixels per design unit
        float insetLeft, insetRight; // the frame's stage insets (pixels)
        uint32_t safeLeft, safeRight; // measured safe-area insets (pixels)
        bool scaleXOnly, extend;
        float width, scaleX;  // the object's drawn width and x scale
        float expected;
    };
    // In the third case the stage is (2048 - 184) / 2 = 932 units, and 932 + 184 = 1116 fits at
    // scale 1. The smaller right inset of 60 does not count; 92 + 60 would have given 1084.
    const Case cases[] = {
        // 2048 pixels at scale 2: 1024 units; an object 512 wide doubles.
        {2.0f, 0, 0, 0, 0, true, false, 512, 1.0f, 2.0f},
        // 92 + 92 pixels of insets at scale 2 are 92 units: 932 / 466.
        {2.0f, 92, 92, 92, 92, false, false, 466, 1.0f, 2.0f},
        // Into the insets: 2 x 92 pixels are added as pixels, not units.
        {2.0f, 92, 92, 92, 60, true, true, 1116, 1.0f, 1.0f},
        // A scale of 0 divides by 0.1 instead: insets of 1 + 1 pixel are 20 units.
        {0.0f, 1, 1, 0, 0, true, false, 0, 1.0f, 1.0f},
    };
    auto device = createNullContext();
    for (const Case& c : cases) {
        setSafeAreaLeftOverride(static_cast<int32_t>(c.safeLeft));
        setSafeAreaRightOverride(static_cast<int32_t>(c.safeRight));
        BatchRenderer renderer(device);
        renderer.beginFrameWithOffset(2048, 1152, c.insetLeft, c.insetRight, 0, 0);
        renderer.setScale(c.scale);
        // The y scale starts at 0.5, a value no case expects as a result, so the last check can
        // tell whether both axes were set or only x.
        FitObject object{c.scaleX, 0.5f, c.width};
        const float got = fitToStageWidth(object, renderer, c.scaleXOnly, c.extend);
        // No scale can stretch a width of 0, and dividing by it must be avoided, so the old scale
        // comes back.
        if (c.width == 0) {
            EXPECT_FLOAT_EQ(got, c.scaleX) << "an object of no width keeps its scale";
        } else {
            EXPECT_FLOAT_EQ(got, c.expected) << c.width;
        }
        EXPECT_FLOAT_EQ(object.scaleX, got);
        EXPECT_FLOAT_EQ(object.scaleY, c.scaleXOnly ? 0.5f : got);
    }
    // The zero-scale rule on its own: 1024 units less 20 for an object 1004 wide.
    BatchRenderer renderer(device);
    renderer.beginFrameWithOffset(1024, 576, 1, 1, 0, 0);
    renderer.setScale(0.0f);
    EXPECT_FLOAT_EQ(stageFitScale(renderer, 1.0f, 1004.0f, false), (renderer.stageWidth() - 20) / 1004.0f);
    // Puts both overrides at -1 so that the insets of the last case do not reach later tests.
    setSafeAreaLeftOverride(-1);
    setSafeAreaRightOverride(-1);
}

TEST(TextureSetHolder, StartsWithNoSelectionAndShowsTheChosenSlot) {
    auto device = createNullContext();
    TextureSetHolder holder(device, 64, 32);
    EXPECT_EQ(holder.first(), 64);
    EXPECT_EQ(holder.second(), 32);
    EXPECT_EQ(holder.index(), -1);
    EXPECT_NE(holder.depthStencil(), nullptr);
    // The slot can be read with nothing selected; it then has no texture.
    EXPECT_EQ(holder.slot().texture, nullptr);
    holder.setCount(3);
    TextureDesc desc;
    desc.width = desc.height = 4;
    // Only slot 1 gets a texture, so finding it after select(1) shows that the right slot was
    // taken.
    holder.textureAt(1)->setTexture(device->createTextureWithData(desc, MappedBuffer(), 8), 1, 1);
    // Valid indices are 0 to 2 here. A refused one returns false and leaves the selection alone.
    for (int bad : {-1, 3}) EXPECT_FALSE(holder.select(bad)) << bad;
    EXPECT_EQ(holder.index(), -1);
    ASSERT_TRUE(holder.select(1));
    EXPECT_EQ(holder.slot().texture, holder.textureAt(1)->texture);
    holder.setCount(2); // a new set: nothing shown is chosen
    EXPECT_EQ(holder.index(), -1);
    EXPECT_EQ(holder.textureAt(2), nullptr);
}

TEST(ModelClipTexture, PendingWorkPreparedElsewhereRunsOnTheResolvingThreadOnce) {
    auto device = createNullContext();
    ModelClipTextureSet sprite(device, 16, 16);
    ModelClipTexture& first = sprite.addClipTexture({});
    ModelClipTexture& second = sprite.addClipTexture({});
    // Both variables are written only by the functions that resolving runs on this thread, so they
    // need no lock.
    std::vector<int> order;
    std::thread::id ranOn;
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    // The first texture's work is still being prepared when the sprite resolves: resolving waits for it.
    first.setPending(std::async(std::launch::async, [started, &order, &ranOn] {
        // The outer function runs on the async thread and only prepares; the function it returns
        // is the part that must run on the resolving thread.
        started.wait();
        return std::function<void()>([&order, &ranOn] {
            order.push_back(1);
            ranOn = std::this_thread::get_id();
        });
    }).share());
    // The second texture's work is ready before the first's, so the order 1, 2 shows that
    // resolving follows the list and not readiness.
    std::promise<std::function<void()>> ready;
    ready.set_value([&order] { order.push_back(2); });
    second.setPending(ready.get_future().share());
    EXPECT_TRUE(first.hasPending());
    // The gate has to open before resolvePending(), which blocks this very thread until the first
    // preparation is done.
    go.set_value();
    sprite.resolvePending();
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "list order";
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(first.hasPending());
    EXPECT_FALSE(second.hasPending());
    sprite.resolvePending();
    EXPECT_EQ(order.size(), 2u) << "resolved work is not run again";

    // A failed preparation reaches the resolver, and nothing stays pending.
    std::promise<std::function<void()>> failed;
    // The future rethrows this exception when its value is fetched. The pending work must be
    // dropped all the same, or each later resolve would throw again.
    failed.set_exception(std::make_exception_ptr(std::runtime_error("no clip")));
    first.setPending(failed.get_future().share());
    EXPECT_THROW(first.resolvePending(), std::runtime_error);
    EXPECT_FALSE(first.hasPending());
}

TEST(ModelClipTexture, ASpriteDestroyedWithPendingWorkWaitsForItAndAppliesIt) {
    auto device = createNullContext();
    // The flag, the promise and the thread are declared outside the block because the sprite's
    // destructor, at the end of the block, still depends on them.
    bool applied = false;
    std::promise<void> go;
    std::future<void> release = go.get_future();
    std::thread releaser;
    {
        ModelClipTextureSet sprite(device, 16, 16);
        std::shared_future<void> started = release.share();
        sprite.addClipTexture({}).setPending(std::async(std::launch::async, [started, &applied] {
            started.wait();
            return std::function<void()>([&applied] { applied = true; });
        }).share());
        // Another thread opens the gate, since this one goes straight into the sprite's destructor
        // and waits there for the preparation.
        releaser = std::thread([&go] { go.set_value(); });
    }
    releaser.join();
    EXPECT_TRUE(applied);
}

TEST(ModelSprite, RendersEachClipTextureIntoItsSlotAndLeavesTheScreenAlone) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    BatchRenderer screen(device);
    std::shared_ptr<RenderPipelineState> pipeline;
    // The resolver ignores its arguments and makes one pipeline on first use, adapted to
    // BatchVertex by its stride and by the second attribute's offset of 16.
    screen.setPipelineResolver([&](uint32_t, bool) {
        if (!pipeline) {
            RenderPipelineDesc desc = test::colorPipelineDesc(*device);
            desc.vertexLayouts[0].stride = sizeof(BatchVertex);
            desc.vertexLayouts[0].attributes[1].offset = 16;
            desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
            pipeline = device->createRenderPipeline(desc);
        }
        return pipeline;
    });
    // Size, scale and clip are all unlike the sprite's 16 x 8, so anything left over from drawing
    // the clip textures would show in the checks below.
    screen.beginFrame(200, 100);
    screen.setScale(1.5f);
    screen.setClipRect(true, {10, 10, 50, 50});
    {
        // The inner block destroys the sprite while the device is still up and the screen's frame
        // is still open.
        ModelClipTextureSet sprite(device, 16, 8);
        std::vector<float> steps;
        // The first texture: a red band at the top (the content's own coordinates: top-left origin);
        // the second: green over its whole area.
        sprite.addClipTexture([&](BatchRenderer& r, float dt) {
            steps.push_back(dt);
            // The content sees the whole clip texture as its viewport, not the screen's size or
            // clip.
            EXPECT_EQ(r.viewportPixels(), (std::array<int, 4>{0, 0, 16, 8}));
            r.addQuad(nullptr, 0, {0, 0, 16, 3}, {1, 0, 0, 1});
        });
        sprite.addClipTexture([](BatchRenderer& r, float) { r.addQuad(nullptr, 0, {0, 0, 16, 8}, {0, 1, 0, 1}); });
        sprite.addClipTexture({}); // no content: nothing drawn
        // The result counts the textures that were drawn, so the third one, without content, is
        // left out.
        EXPECT_EQ(sprite.renderClipTextures(screen, 0.25f), 2);
        EXPECT_EQ(sprite.renderClipTextures(screen, 0.5f), 2);
        EXPECT_EQ(steps, (std::vector<float>{0.25f, 0.5f}));
        EXPECT_EQ(sprite.clipTexture(2).texture(), nullptr);

        // The screen's frame, scale and clip are as they were.
        EXPECT_TRUE(screen.frameBegun());
        EXPECT_EQ(screen.width(), 200);
        EXPECT_FLOAT_EQ(screen.scale(), 1.5f);
        EXPECT_TRUE(screen.clipEnabled());
        EXPECT_FLOAT_EQ(screen.clip().right, 50.0f);

        TextureSetHolder& set = sprite.textureSet();
        // The empty texture still has a slot, which keeps slot numbers equal to clip texture
        // numbers.
        ASSERT_EQ(set.count(), 3u);
        EXPECT_EQ(set.index(), 0);
        EXPECT_EQ(set.slot().texture, sprite.clipTexture(0).texture());
        EXPECT_EQ(set.textureAt(1)->texture, sprite.clipTexture(1).texture());

        std::vector<uint8_t> pixels(16 * 8 * 4);
        auto at = [&](int x, int y) {
            // Row 0 is the top row, as in the content's coordinates: (5, 1) lies in the band from
            // 0 to 3 and (5, 6) below it. The clear leaves alpha 0, so the untouched part is
            // transparent and not black.
            const size_t i = static_cast<size_t>((y * 16 + x) * 4);
            return std::array<int, 4>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        };
        ASSERT_TRUE(sprite.clipTexture(0).target()->readPixels(pixels.data(), pixels.size()));
        EXPECT_EQ(at(5, 1), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(at(5, 6), (std::array<int, 4>{0, 0, 0, 0})) << "cleared below the band";
        ASSERT_TRUE(sprite.clipTexture(1).target()->readPixels(pixels.data(), pixels.size()));
        // The last pixel of the last row, to show that the quad reaches the far corner.
        EXPECT_EQ(at(15, 7), (std::array<int, 4>{0, 255, 0, 255}));
    }
    screen.endFrame();
    device->shutdown();
}

} // namespace
} // namespace ql
