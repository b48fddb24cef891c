#include <gtest/gtest.h>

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

} // namespace
} // namespace ql
