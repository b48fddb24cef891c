/*
 * Draws small frames through the device's command queue and checks them by reading the pixels
 * back. The image tests hand their encoder calls to drawFrame as a callback; it owns the target,
 * the clearing pass, the commit and the wait, and returns the finished frame for checks at
 * hand-computed positions and, in several tests, against a PNG. The GlView tests then follow a
 * view's framebuffer through creation, presenting, release into the device's pool and reuse from
 * it. The last ones check the order of a shutdown: pooled framebuffers and queued work have to be
 * gone before the device looks for live objects.
 */
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/device/RenderEncoder.h"

// Frames drawn by the OpenGL ES device, read back and compared with reviewed PNG references within 2 per
// channel. A missing reference is written by the run (then reviewed by eye and committed); a mismatch
// writes "<name>.actual.png" beside the reference.

namespace ql {
namespace {

using test::Rgba;

// The positions, scissor rectangles and PNGs of the tests are worked out for this side. Under a
// full viewport, clip x lands at column (x + 1) * 32 and clip y at row (1 - y) * 32 counted from
// the top, so -0.5 to 0.5 covers columns and rows 16 to 47.
constexpr uint32_t kSize = 64;

// Draws one pass over a 64 x 64 RGBA8 + depth-stencil target and returns the frame (top row first).
test::RgbaImage drawFrame(GlContext& device, uint32_t clearColor,
                          const std::function<void(ql3dRenderEncoder&, GlContext&)>& body, uint32_t sampleCount = 1) {
    auto target =
        device.createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, sampleCount);
    // A fatal ASSERT needs a function that returns void, so a missing target is reported here and
    // ends in an empty image on the next line.
    EXPECT_NE(target, nullptr);
    if (!target) return {};
    // Compared as yes or no, because GL may give a multisampled attachment more samples than were
    // asked for.
    EXPECT_EQ(target->sampleCount() > 1, sampleCount > 1);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    // The clear value holds red in its top byte and alpha in its lowest: 0x336699FF reads back as
    // 33 66 99 FF.
    passDesc.colorAttachments[0].clearValue = clearColor;
    passDesc.depthAttachment.loadAction = 2;
    // The stencil tests rely on this: a pass starts with 0 in the stencil, so a reference of 1
    // matches just what the pass itself has marked.
    passDesc.stencilAttachment.loadAction = 2;
    auto pass = device.createPassDescription(passDesc);
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(pass, target);
    body(*encoder, device);
    encoder->endEncoding();
    commands->commit();
    // The readback goes straight to the framebuffer and not through the command buffer, so it has
    // to wait until the recorded draws are done.
    commands->waitUntilCompleted();
    test::RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
    auto* gl = static_cast<GlFramebuffer*>(target.get());
    // Tightly packed rows: 64 * 4 = 256 bytes a row, 16384 bytes for the frame.
    EXPECT_TRUE(gl->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
    return image;
}

using test::expectPixel;

void compareWithReference(const std::string& name, const test::RgbaImage& image) {
    test::compareWithReference("tests/render/device/gl/images", name, image);
}

// Draws the vertices as plain triangles with a pipeline and a depth-stencil state made for this
// call. Because a state is bound on each call, a default one when none is given, nothing of an
// earlier call's depth-stencil setup carries over. Scissor, viewport and stencil reference are
// left as the caller set them.
void drawQuads(ql3dRenderEncoder& encoder, GlContext& device, const std::vector<float>& vertices,
               const RenderPipelineDesc& desc, const DepthStencilDesc& depthStencil = {}) {
    auto pipeline = device.createRenderPipeline(desc);
    // A failure leaves this helper alone; the calling test goes on, reads its frame and reports
    // the wrong pixels as well.
    ASSERT_NE(pipeline, nullptr);
    encoder.setPipelineState(pipeline);
    encoder.setDepthStencilState(device.createDepthStencilState(depthStencil));
    encoder.setVertexBuffer(test::vertexBuffer(device, vertices), 0, 0);
    // A vertex is six floats, x y r g b a: the 36 floats of one quad give 6 vertices, the 18 of a
    // single triangle give 3.
    encoder.draw(4, 0, static_cast<uint32_t>(vertices.size() / 6), 1);
}

// Gives each test a device of its own, so no GL state passes from one test to the next.
class GlImageTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        // SetUp can leave the pointer empty, and TearDown still runs then.
        if (device_) device_->shutdown();
    }
    std::shared_ptr<GlContext> device_;
};

TEST_F(GlImageTest, ClearColour) {
    QL_REQUIRE_GL(device_);
    // The empty body leaves the clear at the start of the pass as the sole source of colour; the
    // two opposite corners show that it reached the whole target.
    const auto image = drawFrame(*device_, 0x336699FFu, [](ql3dRenderEncoder&, GlContext&) {});
    expectPixel(image, 0, 0, {0x33, 0x66, 0x99, 0xFF});
    expectPixel(image, 63, 63, {0x33, 0x66, 0x99, 0xFF});
    compareWithReference("clear_colour", image);
}

// A multisampled target resolves into its texture at the end of the pass: the diagonal edge of a triangle
// gets partly covered pixels, which one sample never gives.
TEST_F(GlImageTest, MultisampledTargetsResolveWithSmoothedEdges) {
    QL_REQUIRE_GL(device_);
    const auto draw = [](ql3dRenderEncoder& encoder, GlContext& device) {
        std::vector<float> triangle;
        // Bottom-left, bottom-right and top-left corners: the long edge runs across the frame from
        // the top-left to the bottom-right.
        for (const auto& p : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}}) {
            triangle.insert(triangle.end(), {p.first, p.second, 1, 1, 1, 1});
        }
        drawQuads(encoder, device, triangle, test::colorPipelineDesc(device));
    };
    const auto partlyCovered = [](const test::RgbaImage& image) {
        int count = 0;
        // Looks at red alone, which is enough for white on black. Values from 21 to 234 count as
        // partly covered, so small rounding near 0 or 255 does not; the bool adds 0 or 1.
        for (size_t i = 0; i < image.pixels.size(); i += 4) count += image.pixels[i] > 20 && image.pixels[i] < 235;
        return count;
    };
    const auto single = drawFrame(*device_, 0x000000FFu, draw, 1);
    const auto multi = drawFrame(*device_, 0x000000FFu, draw, 4);
    // Stops here when just one of the two frames could be drawn, since a failed drawFrame returns
    // no pixels.
    ASSERT_EQ(multi.pixels.size(), single.pixels.size());
    EXPECT_EQ(partlyCovered(single), 0);
    // The edge crosses 64 pixels. Half of them is asked for, which leaves room for drivers that
    // place their samples differently.
    EXPECT_GE(partlyCovered(multi), static_cast<int>(kSize) / 2);
    expectPixel(multi, 2, 60, {255, 255, 255, 255}); // inside (bottom-left)
    expectPixel(multi, 60, 2, {0, 0, 0, 255});       // outside (top-right)
}

TEST_F(GlImageTest, BlendedQuads) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame(*device_, 0x000000FFu, [](ql3dRenderEncoder& encoder, GlContext& device) {
        std::vector<float> opaque;
        // The left half of the frame, columns 0 to 31, in opaque red.
        test::appendQuad(opaque, -1, -1, 0, 1, Rgba{1, 0, 0, 1});
        drawQuads(encoder, device, opaque, test::colorPipelineDesc(device));
        RenderPipelineDesc blended = test::colorPipelineDesc(device);
        auto& c = blended.colorAttachments[0];
        // Alpha blends with the same factors as colour. Over opaque red the blue quad gives red 1
        // * 0.5 and blue 1 * 0.5, about 128 each, and alpha 0.5 * 0.5 + 1 * 0.5 = 0.75, about 191,
        // which is why the blended pixels are not opaque.
        c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = 4;           // source alpha
        c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = 5; // one minus source alpha
        std::vector<float> half;
        // Covers columns and rows 16 to 47, so it lies half over the red and half over the black
        // clear colour.
        test::appendQuad(half, -0.5f, -0.5f, 0.5f, 0.5f, Rgba{0, 0, 1, 0.5f});
        drawQuads(encoder, device, half, blended);
    });
    expectPixel(image, 4, 4, {255, 0, 0, 255});     // red only
    expectPixel(image, 24, 32, {128, 0, 128, 192}); // blue half over red
    expectPixel(image, 40, 32, {0, 0, 128, 192});   // blue half over black
    expectPixel(image, 60, 60, {0, 0, 0, 255});     // untouched
    compareWithReference("blended_quads", image);
}

TEST_F(GlImageTest, ViewportUsesATopLeftOrigin) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame(*device_, 0x000000FFu, [](ql3dRenderEncoder& encoder, GlContext& device) {
        // GL counts viewport rows from the bottom. Handed on unchanged, this rectangle would fill
        // the bottom-left quarter, and pixel (8, 40) would no longer be black.
        encoder.setViewport(0, 0, 32, 32, 0, 1); // the top-left quarter
        std::vector<float> full;
        test::appendQuad(full, -1, -1, 1, 1, Rgba{0, 1, 0, 1});
        // Clip coordinates span the viewport and not the target: this quad covers 16 x 16 pixels
        // at columns and rows 0 to 15. It comes later in the buffer and so lands over the green.
        test::appendQuad(full, -1, 0, 0, 1, Rgba{1, 1, 1, 1}); // the quarter's own top-left corner
        drawQuads(encoder, device, full, test::colorPipelineDesc(device));
    });
    expectPixel(image, 4, 4, {255, 255, 255, 255});
    expectPixel(image, 24, 24, {0, 255, 0, 255});
    expectPixel(image, 40, 8, {0, 0, 0, 255});
    expectPixel(image, 8, 40, {0, 0, 0, 255});
    compareWithReference("viewport_flip", image);
}

TEST_F(GlImageTest, ScissorLimitsDrawingAndTheFullRectangleLiftsIt) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame(*device_, 0x000000FFu, [](ql3dRenderEncoder& encoder, GlContext& device) {
        std::vector<float> full;
        test::appendQuad(full, -1, -1, 1, 1, Rgba{1, 1, 0, 1});
        // Columns 16 to 39 and rows 8 to 23, again counted from the top.
        encoder.setScissorRect(16, 8, 24, 16);
        drawQuads(encoder, device, full, test::colorPipelineDesc(device));
        encoder.setScissorRect(0, 0, 64, 64);
        std::vector<float> strip;
        // Clip y -0.75 is row (1 + 0.75) * 32 = 56. The strip lies wholly outside the first
        // scissor rectangle, so blue at (2, 60) shows that the second one replaced it.
        test::appendQuad(strip, -1, -1, 1, -0.75f, Rgba{0, 0, 1, 1}); // bottom 8 rows, unclipped
        drawQuads(encoder, device, strip, test::colorPipelineDesc(device));
    });
    // The first and last pixel inside the rectangle, then neighbours just past its left, right and
    // bottom edges; a rectangle off by one pixel fails at one of them.
    expectPixel(image, 16, 8, {255, 255, 0, 255});
    expectPixel(image, 39, 23, {255, 255, 0, 255});
    expectPixel(image, 15, 8, {0, 0, 0, 255});
    expectPixel(image, 40, 23, {0, 0, 0, 255});
    expectPixel(image, 16, 24, {0, 0, 0, 255});
    expectPixel(image, 2, 60, {0, 0, 255, 255});
    compareWithReference("scissor", image);
}

TEST_F(GlImageTest, StencilMasksWhereLaterDrawsLand) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame(*device_, 0x202020FFu, [](ql3dRenderEncoder& encoder, GlContext& device) {
        // Mark the centre square in the stencil only.
        RenderPipelineDesc mark = test::colorPipelineDesc(device);
        // With no colour channel written, the square's white must not show up in the frame; the 1s
        // in the stencil are its whole effect.
        mark.colorAttachments[0].writeMask = 0;
        mark.depthFormat = mark.stencilFormat = PixelFormat::kDepth24Stencil8;
        DepthStencilDesc write;
        write.stencilEnabled = true;
        write.front.depthStencilPass = write.back.depthStencilPass = 2; // replace
        std::vector<float> centre;
        test::appendQuad(centre, -0.5f, -0.5f, 0.5f, 0.5f, Rgba{1, 1, 1, 1});
        // Set once for both draws: the first one writes this 1 into the stencil, the second
        // compares against it.
        encoder.setStencilReference(1, 1);
        drawQuads(encoder, device, centre, mark, write);
        // Then paint everything where the stencil holds 1.
        DepthStencilDesc test;
        test.stencilEnabled = true;
        test.front.compare = test.back.compare = 2; // equal
        // The painting draw leaves the marks as they are.
        test.front.writeMask = test.back.writeMask = 0;
        std::vector<float> full;
        // The local variable named test does not hide the namespace: a name before :: is looked up
        // among namespaces, types and templates, so test::appendQuad still resolves.
        test::appendQuad(full, -1, -1, 1, 1, Rgba{1, 0, 0, 1});
        RenderPipelineDesc paint = test::colorPipelineDesc(device);
        paint.depthFormat = paint.stencilFormat = PixelFormat::kDepth24Stencil8;
        drawQuads(encoder, device, full, paint, test);
    });
    expectPixel(image, 32, 32, {255, 0, 0, 255});
    // The marked square starts at column and row 16, so this is just inside its corner.
    expectPixel(image, 17, 17, {255, 0, 0, 255});
    expectPixel(image, 4, 4, {0x20, 0x20, 0x20, 255});
    expectPixel(image, 60, 32, {0x20, 0x20, 0x20, 255});
    compareWithReference("stencil_mask", image);
}

TEST_F(GlImageTest, DrawsWithoutADepthStencilStateTestNeitherDepthNorStencil) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame(*device_, 0x000000FFu, [](ql3dRenderEncoder& encoder, GlContext& device) {
        RenderPipelineDesc desc = test::colorPipelineDesc(device);
        desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
        // Built by hand, because drawQuads would bind a depth-stencil state and this test needs a
        // draw without one.
        auto pipeline = device.createRenderPipeline(desc);
        ASSERT_NE(pipeline, nullptr);
        encoder.setPipelineState(pipeline);
        // Never bound: the left half lands.
        std::vector<float> left;
        test::appendQuad(left, -1, -1, 0, 1, Rgba{0, 1, 0, 1});
        encoder.setVertexBuffer(test::vertexBuffer(device, left), 0, 0);
        encoder.draw(4, 0, 6, 1);
        // A state that rejects everything (the stencil holds 0), then unbound again: the right half lands.
        DepthStencilDesc reject;
        reject.stencilEnabled = true;
        reject.front.compare = reject.back.compare = 2; // equal
        // Both tests reject: the stencil's 0 is not equal to the reference 1, and the depth
        // comparison fails whatever the depth.
        reject.depthCompare = 0;                        // never
        encoder.setStencilReference(1, 1);
        encoder.setDepthStencilState(device.createDepthStencilState(reject));
        std::vector<float> rejected;
        // Covers the whole frame, so if the state let it through, the green left half would turn
        // red.
        test::appendQuad(rejected, -1, -1, 1, 1, Rgba{1, 0, 0, 1});
        encoder.setVertexBuffer(test::vertexBuffer(device, rejected), 0, 0);
        encoder.draw(4, 0, 6, 1);
        // If null left the rejecting state bound, the blue quad would be dropped and the right
        // half would stay black.
        encoder.setDepthStencilState(nullptr);
        std::vector<float> right;
        test::appendQuad(right, 0, -1, 1, 1, Rgba{0, 0, 1, 1});
        encoder.setVertexBuffer(test::vertexBuffer(device, right), 0, 0);
        encoder.draw(4, 0, 6, 1);
    });
    expectPixel(image, 4, 32, {0, 255, 0, 255});
    // Columns 31 and 32 are the two sides of the seam between the halves.
    expectPixel(image, 31, 60, {0, 255, 0, 255});
    expectPixel(image, 32, 4, {0, 0, 255, 255});
    expectPixel(image, 60, 32, {0, 0, 255, 255});
}

} // namespace
} // namespace ql

#include "core/Log.h"
#include "render/device/gl/GlView.h"

namespace ql {
namespace {

TEST(GlViewTest, FormatsFollowTheSurfaceConfiguration) {
    // Depth and stencil sizes pick one format as a pair: 16/0 gives 250, 0/8 gives 253 and 24/8
    // gives 255, while 24/0 and 16/8 give 0, the same as no depth at all. A colour of -1 gives the
    // same format as 8888.
    const struct {
        int32_t color, depth, stencil;
        uint32_t colorFormat, depthFormat;
    } cases[] = {{-1, -1, 0, 70, 0},  {18888, 16, 0, 71, 250}, {565, 0, 8, 40, 253},
                 {8888, 24, 8, 70, 255}, {-1, 24, 0, 70, 0},    {-1, 16, 8, 70, 0}};
    for (const auto& c : cases) {
        SurfaceConfig config;
        config.color = c.color;
        config.depth = c.depth;
        config.stencil = c.stencil;
        const GlViewFormats formats = glViewFormats(config);
        EXPECT_EQ(formats.colorPixelFormat, c.colorFormat) << c.color;
        EXPECT_EQ(formats.depthFormat, c.depthFormat) << c.depth << "/" << c.stencil;
    }
}

TEST(GlViewTest, TheViewIsAFramebufferWhosePresentReadsBack) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    SurfaceConfig config;
    config.depth = 24;
    config.stencil = 8;
    GlView view(device, config);
    auto framebuffer = view.framebuffer(32, 16);
    ASSERT_NE(framebuffer, nullptr);
    EXPECT_EQ(view.framebuffer(32, 16), framebuffer); // kept while the size holds
    EXPECT_NE(framebuffer->desc().stencilTexture, nullptr);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].clearValue = 0xFF0000FFu;
    auto commands = device->mainCommandQueue()->commandBuffer();
    commands->renderEncoder(device->createPassDescription(passDesc), framebuffer)->endEncoding();
    // Recorded after the pass has ended and before the commit, so the present travels in the same
    // command buffer as the frame it shows.
    view.present(*commands, true);
    commands->commit();
    commands->waitUntilCompleted();
    device->waitUntilIdle();
    const std::vector<uint8_t> frame = view.lastFrame();
    ASSERT_EQ(frame.size(), 32u * 16u * 4u);
    EXPECT_EQ(frame[0], 255);
    EXPECT_EQ(frame[1], 0);
    // The first framebuffer is still held here, so it cannot be handed out again and the new size
    // has to get another object.
    EXPECT_NE(view.framebuffer(64, 16), framebuffer); // a new size makes a new one
    device->shutdown();
}

TEST(GlViewTest, ViewFramebuffersComeBackFromTheDevicePool) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    SurfaceConfig config;
    config.depth = 16;
    GlView view(device, config);
    // Raw pointers, because a shared one held by the test would keep the framebuffer from going
    // back to the pool at the release.
    const GlFramebuffer* first = view.framebuffer(16, 16).get();
    ASSERT_NE(first, nullptr);
    const uint32_t name = first->name();
    const GpuTexture* color = first->colorAttachment(0).get();
    // Released and taken again at the same size: the same object, GL framebuffer and texture.
    view.release();
    EXPECT_EQ(device->viewFramebufferPool().freeCount(), 1u);
    auto again = view.framebuffer(16, 16);
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->name(), name);
    EXPECT_EQ(again->colorAttachment(0).get(), color);
    // Drops the test's own reference; with it still held, the new size could not take over the
    // same object.
    again.reset();
    // A new size rebuilds the same object in place, with attachments of the new size that draw.
    auto resized = view.framebuffer(8, 4);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized.get(), first);
    EXPECT_EQ(resized->colorAttachment(0)->desc().width, 8u);
    EXPECT_EQ(resized->desc().depthFormat, 250u);
    // Three requests at two sizes, and one object made in all.
    EXPECT_EQ(device->viewFramebufferPool().createdCount(), 1u);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].clearValue = 0x00FF00FFu;
    auto commands = device->mainCommandQueue()->commandBuffer();
    commands->renderEncoder(device->createPassDescription(passDesc), resized)->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<uint8_t> pixels(8 * 4 * 4);
    ASSERT_TRUE(resized->readPixels(0, 0, 8, 4, pixels.data(), pixels.size(), 32));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    // Both references, the test's and the view's, go before the shutdown, so the framebuffer lies
    // free in the pool when the device empties it.
    resized.reset();
    view.release();
    device->shutdown();
    EXPECT_EQ(device->viewFramebufferPool().freeCount(), 0u) << "shutdown lets the free ones go";
    EXPECT_EQ(device->viewFramebuffer(4, 4, PixelFormat::kRgba8, 0), nullptr);
}

// Shuts the device down and checks that it found no GPU object still alive (and so warned of none).
void expectNothingAliveAfterShutdown(GlContext& device) {
    // The count runs on across tests, so the difference is checked and not the value.
    const int warningsBefore = getWarningCount();
    device.shutdown();
    for (int kind = 0; kind < kGpuResourceKindCount; ++kind) {
        EXPECT_TRUE(device.resourceRegistry().live(static_cast<GpuResourceKind>(kind)).empty())
            << "GPU objects of kind " << kind << " still alive at the device's shutdown";
    }
    EXPECT_EQ(getWarningCount(), warningsBefore);
}

TEST(GlViewTest, AFreeViewFramebufferIsGoneBeforeTheShutdownLooksForObjectsStillAlive) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    SurfaceConfig config;
    config.depth = 24;
    config.stencil = 8;
    GlView view(device, config);
    // The returned reference is dropped at once, which leaves the view as the last holder for the
    // release below.
    ASSERT_NE(view.framebuffer(16, 16), nullptr);
    view.release(); // back in the device's pool, its colour and depth textures with it
    ASSERT_EQ(device->viewFramebufferPool().freeCount(), 1u);
    expectNothingAliveAfterShutdown(*device);
}

TEST(GlViewTest, WorkStillQueuedOnABusyGlThreadRunsBeforeTheShutdownLooksForObjectsStillAlive) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    // The GL thread is held up, as on a loaded machine, while a sampler change that keeps its texture
    // waits behind it; the last outside reference goes before the shutdown.
    device->postToGlThread([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    {
        auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
        ASSERT_NE(texture, nullptr);
        texture->setSamplerDesc(SamplerDesc{});
    }
    // The queued sampler change holds the last reference to the texture. Checked before that work
    // has run, the registry would still list the texture.
    expectNothingAliveAfterShutdown(*device);
}

} // namespace
} // namespace ql
