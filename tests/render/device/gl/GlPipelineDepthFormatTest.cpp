#include <gtest/gtest.h>

#include <vector>

#include "GlTestSupport.h"

// The depth and stencil tests of a draw follow its pipeline: a pipeline made without a depth format draws
// without the depth test even into a framebuffer that has depth and with a depth state bound.

namespace ql {
namespace {

TEST(GlPipelineDepthFormatTest, APipelineWithoutADepthFormatDrawsWithoutTheDepthTest) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // Every GPU object of the test goes before the device shuts down.
    [&] {
        RenderPipelineDesc withDepth = test::colorPipelineDesc(*device);
        withDepth.depthFormat = withDepth.stencilFormat = PixelFormat::kDepth24Stencil8;
        RenderPipelineDesc withoutDepth = test::colorPipelineDesc(*device);
        auto depthPipeline = device->createRenderPipeline(withDepth);
        auto plainPipeline = device->createRenderPipeline(withoutDepth);
        ASSERT_NE(depthPipeline, nullptr);
        ASSERT_NE(plainPipeline, nullptr);
        DepthStencilDesc lessDesc;
        lessDesc.depthCompare = 1; // less
        lessDesc.depthWriteEnabled = true;
        auto less = device->createDepthStencilState(lessDesc);
        ASSERT_NE(less, nullptr);
        std::vector<float> red;
        std::vector<float> green;
        test::appendQuad(red, -1, -1, 1, 1, {1, 0, 0, 1});
        std::vector<float> blue;
        test::appendQuad(green, -1, -1, 1, 1, {0, 1, 0, 1});
        test::appendQuad(blue, -1, -1, 1, 1, {0, 0, 1, 1});
        auto redQuad = test::vertexBuffer(*device, red);
        auto greenQuad = test::vertexBuffer(*device, green);
        auto blueQuad = test::vertexBuffer(*device, blue);

        struct Case {
            const char* what;
            std::shared_ptr<RenderPipelineState> second;
            std::shared_ptr<RenderPipelineState> third; // drawn blue after the second, when there is one
            uint8_t expected[4];
        };
        // Both quads lie at the same depth: with the test on, the second fails "less" and the first stays.
        const Case cases[] = {
            {"second pipeline with the depth format", depthPipeline, nullptr, {255, 0, 0, 255}},
            {"second pipeline without a depth format", plainPipeline, nullptr, {0, 255, 0, 255}},
            // The test is switched on again for a pipeline with depth after one without.
            {"depth format again after one without", plainPipeline, depthPipeline, {0, 255, 0, 255}},
        };
        for (const Case& c : cases) {
            auto target = device->createRenderTarget(2, 2, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
            ASSERT_NE(target, nullptr);
            RenderPassDesc passDesc;
            passDesc.colorAttachments[0].loadAction = 2;
            passDesc.colorAttachments[0].storeAction = 1;
            passDesc.depthAttachment.loadAction = 2;
            passDesc.setDepthClear(1.0f);
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
            ASSERT_NE(encoder, nullptr);
            encoder->setDepthStencilState(less);
            encoder->setPipelineState(depthPipeline);
            encoder->setVertexBuffer(redQuad, 0, 0);
            encoder->draw(4, 0, 6, 1);
            encoder->setPipelineState(c.second);
            encoder->setVertexBuffer(greenQuad, 0, 0);
            encoder->draw(4, 0, 6, 1);
            if (c.third) {
                encoder->setPipelineState(c.third);
                encoder->setVertexBuffer(blueQuad, 0, 0);
                encoder->draw(4, 0, 6, 1);
            }
            encoder->endEncoding();
            commands->commit();
            commands->waitUntilCompleted();
            test::expectEveryPixelOf2x2(target, c.expected, c.what);
        }
    }();
    device->waitUntilIdle();
    device->shutdown();
}

} // namespace
} // namespace ql
