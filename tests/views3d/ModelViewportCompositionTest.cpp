#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "ColouredPartPipeline.h"
#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/RenderToolkit.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/ModelHolder.h"
#include "ui/DrawContext.h"
#include "views3d/ModelCards.h"
#include "views3d/ModelViewportView.h"

namespace ql {
namespace {

// A screen whose 2D content (a red backdrop over the whole frame) was recorded before the model viewport
// in the display list: the viewport sends that content to the target before its model, so the green cube
// lies over the backdrop in the viewport's box (the right half) and the backdrop stays everywhere else.
TEST(ModelViewportComposition, TwoDContentRecordedBeforeTheViewportLiesUnderTheModel) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    auto cube = test::sceneTestCube(device, {0, 255, 0, 255});
    FixedPipelineMaterial material(test::colouredPartPipeline(device), 4);
    auto viewport = test::cubeViewport(cube, material, 0);
    ModelViewportContent content(viewport, 16, 32);
    std::shared_ptr<RenderPipelineState> backdropPipeline;
    const auto [drawn, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
        encoder.setViewport(0, 0, kSide, kSide, 0, 1);
        const std::shared_ptr<ql3dRenderEncoder> pushed(&encoder, [](ql3dRenderEncoder*) {}); // not owned
        pushRenderContext(pushed);
        BatchRenderer renderer(device);
        renderer.setPipelineResolver([&](uint32_t, bool) {
            if (backdropPipeline == nullptr) {
                RenderPipelineDesc desc = test::colorPipelineDesc(*device);
                desc.vertexLayouts[0].stride = sizeof(BatchVertex);
                desc.vertexLayouts[0].attributes[1].offset = 16;
                desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
                backdropPipeline = device->createRenderPipeline(desc);
            }
            return backdropPipeline;
        });
        renderer.beginFrame(kSide, kSide);
        renderer.addQuad(nullptr, 0, {0, 0, kSide, kSide}, {1, 0, 0, 1});
        DrawContext context;
        context.renderer = &renderer;
        context.viewport = {0, 0, kSide, kSide};
        Scene3DFrame frame;
        frame.screenMatrix.tx = 16;
        frame.viewport = {16, 0, 32, 32};
        const bool any = content.drawScene(context, frame);
        renderer.flush(); // the end of the frame: what the display list recorded after the viewport
        renderer.endFrame();
        popRenderContext();
        return any ? 1 : 0;
    });
    EXPECT_EQ(drawn, 1u);
    EXPECT_EQ(content.modelDraws, 1u);
    test::expectPixel(image, 24, 16, {0, 255, 0, 255}); // the model, over the backdrop
    for (const auto& [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{{8, 16}, {1, 1}, {17, 2}, {30, 30}}) {
        test::expectPixel(image, x, y, {255, 0, 0, 255}); // the backdrop, left and around the model
    }
    device->shutdown();
}

// A model shown through a card (here a red cube where the viewport's green one stands) gives the frame
// its depth in the depth-only pass and never its colour: the green model stays in the picture. A fully
// transparent model hides its card and queues nothing.
TEST(ModelViewportComposition, AModelSeenThroughACardGivesItsDepthWithoutColour) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    auto cube = test::sceneTestCube(device, {0, 255, 0, 255});
    auto redCube = test::sceneTestCube(device, {255, 0, 0, 255});
    FixedPipelineMaterial material(test::colouredPartPipeline(device), 4);
    auto viewport = test::cubeViewport(cube, material, 0);
    ModelView carded;
    carded.drawList.addMesh(redCube, nullptr, nullptr);
    carded.drawList.parts[0].materials = {&material};
    carded.node.view = &carded;
    carded.node.localBounds = {-1, -1, -1, 1, 1, 1};
    carded.node.updateTransform(true);
    ViewportModelCards cards;
    ViewportModelCardEntry& entry = addViewportModel(cards, carded, String("stand"), String(), nullptr, false, true);
    ASSERT_NE(entry.card, nullptr);
    EXPECT_FALSE(carded.node.isVisible()); // seen only through its card
    ModelViewportContent content(viewport, 16, 32);
    content.cards = &cards;
    const auto drawOnce = [&] {
        return test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            const std::shared_ptr<ql3dRenderEncoder> pushed(&encoder, [](ql3dRenderEncoder*) {}); // not owned
            pushRenderContext(pushed);
            BatchRenderer renderer(device);
            renderer.beginFrame(kSide, kSide);
            DrawContext context;
            context.renderer = &renderer;
            context.viewport = {0, 0, kSide, kSide};
            Scene3DFrame frame;
            frame.screenMatrix.tx = 16;
            frame.viewport = {16, 0, 32, 32};
            const bool any = content.drawScene(context, frame);
            renderer.endFrame();
            popRenderContext();
            return any ? 1 : 0;
        });
    };
    viewport->cardSize = 40.0f; // fixed size: 40 px wherever the model stands
    for (const auto& [alpha, nodes] : {std::pair{uint8_t{128}, size_t{1}}, std::pair{uint8_t{0}, size_t{0}}}) {
        carded.colour.multiplyAlpha = alpha;
        const auto [drawn, image] = drawOnce();
        EXPECT_EQ(drawn, 1u);
        EXPECT_EQ(content.depthOnlyNodes, nodes) << int(alpha);
        EXPECT_EQ(content.depthOnlyDraws > 0, nodes > 0) << int(alpha);
        EXPECT_EQ(entry.card->node->isVisible(), nodes > 0) << int(alpha);
        test::expectPixel(image, 24, 16, {0, 255, 0, 255}); // the viewport's own model, never the carded one
    }
    // The card took its model's half alpha and size while it was shown.
    ASSERT_NE(entry.card->view, nullptr);
    EXPECT_EQ(entry.card->view->colour.multiplyAlpha, 128);
    EXPECT_EQ(entry.card->pixelSize, 40);

    // Sized by distance: the size factor over the eye's distance from the model, and the card picture that
    // size rounded up; the camera twice as far halves it.
    carded.colour.multiplyAlpha = 255;
    viewport->cardSize = 120.0f;
    viewport->cardSizeMode = 1;
    float sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        viewport->camera->setTargetAndDistance(0, 0, 0, 6.0f * static_cast<float>(i + 1));
        viewport->camera->update();
        drawOnce();
        const Vector3 eye = viewport->camera->eye();
        const float away = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        EXPECT_NEAR(entry.size, 120.0f / away, 1e-3f) << i;
        EXPECT_EQ(entry.card->pixelSize, static_cast<int32_t>(std::ceil(entry.size))) << i;
        sizes[i] = entry.size;
    }
    EXPECT_NEAR(sizes[1], sizes[0] / 2.0f, 1e-3f);
    device->shutdown();
}

// The cube viewport over the right half of a 32 x 32 frame cleared red, with or without a depth buffer,
// as a picture when asked: the frame read back, with what the viewport counted.
struct PictureFrame {
    test::RgbaImage image;
    int pictureFrames = 0;
    uint32_t modelDraws = 0;
};

PictureFrame drawCubeViewport(const std::shared_ptr<GlContext>& gl, const std::shared_ptr<ModelViewport>& viewport,
                              bool withDepth, bool asPicture) {
    GlContext& device = *gl;
    constexpr uint32_t kSide = 32;
    ModelViewportContent content(viewport, 16, 32);
    content.showAsPicture = asPicture;
    auto target = device.createRenderTarget(kSide, kSide, PixelFormat::kRgba8,
                                            withDepth ? PixelFormat::kDepth24Stencil8 : PixelFormat::kNone, 2, 0, 1);
    EXPECT_NE(target, nullptr);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0xFF0000FFu;
    if (withDepth) pass.depthAttachment.loadAction = 2;
    auto commands = device.mainCommandQueue()->commandBuffer();
    std::shared_ptr<ql3dRenderEncoder> encoder = commands->renderEncoder(device.createPassDescription(pass), target);
    EXPECT_NE(encoder, nullptr);
    PictureFrame out;
    if (encoder == nullptr) return out;
    encoder->setViewport(0, 0, kSide, kSide, 0, 1);
    pushRenderContext(encoder);
    {
        BatchRenderer renderer(gl);
        renderer.beginFrame(kSide, kSide);
        DrawContext context;
        context.renderer = &renderer;
        context.viewport = {0, 0, kSide, kSide};
        Scene3DFrame frame;
        frame.screenMatrix.tx = 16;
        frame.viewport = {16, 0, 32, 32};
        EXPECT_TRUE(content.drawScene(context, frame));
        renderer.endFrame();
    }
    popRenderContext();
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    out.image = {kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, kSide, kSide, out.image.pixels.data(), out.image.pixels.size(), kSide * 4));
    out.pictureFrames = content.pictureFrames;
    out.modelDraws = content.modelDraws;
    return out;
}

// A viewport drawn into a frame without a depth buffer draws its model into its offscreen pass and lays
// that picture over its box; an owner may ask for the picture on any frame. Either way the frame shows
// the same image as the model drawn straight into a frame with depth: the green cube in the box, the red
// frame around it and in the box's corners (the picture's clear background lets it through).
TEST(ModelViewportComposition, AViewportShownAsAPictureLaysItsModelOverTheFrame) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto cube = test::sceneTestCube(device, {0, 255, 0, 255});
    FixedPipelineMaterial material(test::colouredPartPipeline(device), 4);
    auto viewport = test::cubeViewport(cube, material, 0);
    struct Case {
        const char* what;
        bool withDepth;
        bool asPicture;
        int pictureFrames;
    };
    const PictureFrame direct = drawCubeViewport(device, viewport, true, false);
    EXPECT_EQ(direct.pictureFrames, 0);
    for (const Case& c : {Case{"frame without depth", false, false, 1}, Case{"picture asked for", true, true, 1}}) {
        SCOPED_TRACE(c.what);
        const PictureFrame shown = drawCubeViewport(device, viewport, c.withDepth, c.asPicture);
        EXPECT_EQ(shown.pictureFrames, c.pictureFrames);
        EXPECT_EQ(shown.modelDraws, 1u);
        test::expectPixel(shown.image, 24, 16, {0, 255, 0, 255}); // the model
        for (const auto& [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{{8, 16}, {1, 1}, {17, 2}, {30, 30}}) {
            test::expectPixel(shown.image, x, y, {255, 0, 0, 255}); // the frame around it
        }
        for (uint32_t y = 0; y < 32; y += 3) {
            for (uint32_t x = 0; x < 32; x += 3) {
                const uint8_t* p = &direct.image.pixels[(y * 32 + x) * 4];
                test::expectPixel(shown.image, x, y, {p[0], p[1], p[2], p[3]});
            }
        }
    }
    device->shutdown();
}

} // namespace
} // namespace ql
