#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "render/DrawList.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "views3d/Scene3DLayer.h"

namespace ql {
namespace {

// Two layers side by side on a 64 x 64 frame, each showing a white cube: the left one renders it into its
// target and composites it as a quad, the right one draws it straight into the frame inside its rectangle.
// Both are tinted red: the tint reaches only the composited picture.
TEST(Scene3DLayerImage, OffscreenAndDirectLayersShowTheirContentInTheirRectangles) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    auto cube = test::sceneTestCube(device);
    ASSERT_NE(cube, nullptr);
    cube->setBounds(Box3{-1, -1, -1, 1, 1, 1});
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    Scene3DLayer offscreen(32, 64, nullptr, device);
    offscreen.bounds = {0, 0, 32, 64};
    Scene3DLayer direct(32, 64, nullptr, device);
    direct.offscreen = false;
    direct.bounds = {32, 0, 64, 64};
    std::vector<std::unique_ptr<Scene3DView>> views;
    for (Scene3DLayer* layer : {&offscreen, &direct}) {
        auto content = std::make_shared<Scene3DModelView>();
        content->setMesh(cube, {&material});
        views.push_back(std::make_unique<Scene3DView>(content));
        views.back()->setCameraMatrices(Matrix4::fromTranslation(0, 0, -5), Matrix4::perspective(60, 0.5f, 1, 50));
        layer->addChild(views.back().get());
        ColorTransform red;
        red.setMultiplyRgb(1.0f, 0.0f, 0.0f);
        layer->setColorTransform(red);
    }
    Stage stage;
    stage.root().addChild(&offscreen);
    stage.root().addChild(&direct);
    StageRenderer renderer(device);
    auto target = device->createRenderTarget(kSide, kSide, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0x000000FFu;
    pass.depthAttachment.loadAction = 2;
    pass.stencilAttachment.loadAction = 2;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
    renderer.draw(stage, encoder, kSide, kSide, 0.0f);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    test::RgbaImage image{kSide, kSide, std::vector<uint8_t>(static_cast<size_t>(kSide) * kSide * 4)};
    ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, kSide, kSide, image.pixels.data(), image.pixels.size(), kSide * 4));
    stage.root().removeAllChildren();
    EXPECT_EQ(offscreen.offscreenRenders, 1);
    EXPECT_EQ(offscreen.compositeQuads, 1);
    EXPECT_EQ(direct.directDraws, 1);
    // The composited rectangle is fitted to the cube, inside the layer.
    EXPECT_GT(offscreen.lastQuad.left, 0.0f);
    EXPECT_LT(offscreen.lastQuad.right, 32.0f);
    EXPECT_LT(offscreen.target->rect.width, 32.0f);
    // Only the used part of the target is sampled; its rows run bottom-up, so the top edge takes vMax.
    const float texW = static_cast<float>(offscreen.target->colorTarget->width);
    const float texH = static_cast<float>(offscreen.target->colorTarget->height);
    EXPECT_NEAR(offscreen.lastQuadUv.right, offscreen.target->rect.width / texW, 1e-4f);
    EXPECT_NEAR(offscreen.lastQuadUv.top, offscreen.target->rect.height / texH, 1e-4f);
    EXPECT_FLOAT_EQ(offscreen.lastQuadUv.bottom, 0.0f);
    EXPECT_FLOAT_EQ(offscreen.lastQuadUv.left, 0.0f);
    test::expectPixel(image, 16, 32, {255, 0, 0, 255}); // the tinted picture
    test::expectPixel(image, 48, 32, {255, 255, 255, 255}); // drawn into the frame: no tint
    test::expectPixel(image, 2, 2, {0, 0, 0, 255});
    test::expectPixel(image, 61, 61, {0, 0, 0, 255});
    // The cube's top and bottom edges sit where the direct one's do: the picture is not upside down or
    // shifted (the cube is symmetric, so compare its extent in each column).
    int offscreenRows = 0, directRows = 0, offscreenTop = -1, directTop = -1;
    for (uint32_t y = 0; y < kSide; ++y) {
        const uint8_t* left = &image.pixels[(y * kSide + 16) * 4];
        const uint8_t* right = &image.pixels[(y * kSide + 48) * 4];
        if (left[0] > 128) {
            ++offscreenRows;
            if (offscreenTop < 0) offscreenTop = static_cast<int>(y);
        }
        if (right[0] > 128) {
            ++directRows;
            if (directTop < 0) directTop = static_cast<int>(y);
        }
    }
    EXPECT_NEAR(offscreenRows, directRows, 2);
    EXPECT_NEAR(offscreenTop, directTop, 2);
    device->shutdown();
}

} // namespace
} // namespace ql
