#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "models/ModelMaterial.h"
#include "render/BatchRenderer.h"
#include "render/ClipTextureImage.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/RenderContextStack.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/DrawContext.h"

namespace ql {
namespace {

// A display view of a cube with a clip rectangle over the right half of a 64 x 64 frame, drawn on Mesa
// through the display view's draw: the cube lands in the middle of that half (its viewport), not in the
// middle of the frame, and half the uniform scale leaves the half's outer columns clear.
TEST(Scene3DModelViewImage, TheClipRectangleIsTheViewport) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    auto cube = test::sceneTestCube(device);
    ASSERT_NE(cube, nullptr);
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    auto content = std::make_shared<Scene3DModelView>();
    content->setMesh(cube, {&material});
    Scene3DView view(content);
    view.setClipRect({32, 0, 64, 64});
    view.setCameraMatrices(Matrix4::fromTranslation(0, 0, -5), Matrix4::perspective(60, 0.5f, 1, 50));
    BatchRenderer renderer(device);
    auto frame = [&]() {
        auto target = device->createRenderTarget(kSide, kSide, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = 2;
        pass.colorAttachments[0].storeAction = 1;
        pass.colorAttachments[0].clearValue = 0x000000FFu;
        pass.depthAttachment.loadAction = 2;
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
        encoder->setViewport(0, 0, kSide, kSide, 0, 1);
        pushRenderContext(encoder);
        DrawContext context;
        context.renderer = &renderer;
        context.viewport = {0, 0, static_cast<float>(kSide), static_cast<float>(kSide)};
        const bool drawn = view.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.0f);
        float after[6] = {};
        encoder->getViewport(after);
        popRenderContext();
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::RgbaImage image{kSide, kSide, std::vector<uint8_t>(static_cast<size_t>(kSide) * kSide * 4)};
        EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                        ->readPixels(0, 0, kSide, kSide, image.pixels.data(), image.pixels.size(), kSide * 4));
        // The 2D drawing after the view goes on in the whole frame.
        EXPECT_FLOAT_EQ(after[2], static_cast<float>(kSide));
        return std::make_pair(drawn, image);
    };
    const auto [drawn, image] = frame();
    EXPECT_TRUE(drawn) << content->lastQueuedParts << " parts queued";
    EXPECT_EQ(content->framesDrawn, 1);
    test::expectPixel(image, 48, 32, {255, 255, 255, 255});
    test::expectPixel(image, 58, 32, {255, 255, 255, 255});
    test::expectPixel(image, 20, 32, {0, 0, 0, 255});
    test::expectPixel(image, 48, 2, {0, 0, 0, 255});
    view.setUniformScale(0.5f);
    const auto [smallDrawn, small] = frame();
    EXPECT_TRUE(smallDrawn);
    test::expectPixel(small, 48, 32, {255, 255, 255, 255});
    test::expectPixel(small, 58, 32, {0, 0, 0, 255});
    // A clip rectangle of no width draws nothing.
    view.setClipRect({40, 0, 40, 64});
    const auto [none, clear] = frame();
    EXPECT_FALSE(none);
    test::expectPixel(clear, 48, 32, {0, 0, 0, 255});
    device->shutdown();
}

// The clip images the drawn parts' model materials show follow the view's time at each draw while the
// view drives them; a view that does not drive them leaves them where they are.
TEST(Scene3DModelViewImage, DrivenClipImagesFollowTheViewsTime) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    struct Recording : ClipTextureImage {
        void followTime(float seconds) override { times.push_back(seconds); }
        void prepareForDrawing() override {}
        std::vector<float> times;
    } image;
    ModelMaterial model;
    model.textureHolders[2].image = &image;
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    material.imageSource = &model;
    auto content = std::make_shared<Scene3DModelView>();
    content->setMesh(test::sceneTestCube(device), {&material});
    Scene3DView view(content);
    view.setCameraMatrices(Matrix4::fromTranslation(0, 0, -5), Matrix4::perspective(60, 1.0f, 1, 50));
    BatchRenderer renderer(device);
    for (const bool drive : {true, false}) {
        content->setDriveClips(drive);
        image.times.clear();
        auto target = device->createRenderTarget(16, 16, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc pass;
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
        pushRenderContext(encoder);
        DrawContext context;
        context.renderer = &renderer;
        context.viewport = {0, 0, 16, 16};
        view.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.0f);
        popRenderContext();
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        EXPECT_EQ(image.times, drive ? std::vector<float>{view.getTime()} : std::vector<float>{}) << drive;
    }
}

} // namespace
} // namespace ql
