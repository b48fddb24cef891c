#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>

#include "GlTestSupport.h"

// Render targets made by size on the GL device: the colour texture's mip chain, which depth/stencil
// format gives which attachment, and the sampled-depth request of a multisampled target.

namespace ql {
namespace {

TEST(GlRenderTargetTest, FormatsFlagsAndSamplesGiveTheAttachments) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    const struct {
        uint32_t width, height, color, depthStencil, flags, samples;
        uint32_t colorLevels; // 0: no colour texture
        bool depth, stencil;
    } cases[] = {
        {256, 256, PixelFormat::kRgba8, 0, 0x2, 1, 9, false, false}, // flag 0x2: the full mip chain
        {300, 100, PixelFormat::kRgba8, 0, 0x2, 1, 9, false, false}, // log2 300 = 8.2
        {300, 100, PixelFormat::kRgba8, 0, 0x0, 1, 1, false, false},
        {16, 16, PixelFormat::kRgba8, 250, 0x1, 1, 1, true, false}, // Depth16
        {16, 16, PixelFormat::kRgba8, 252, 0x1, 1, 1, true, false}, // Depth32Float
        {16, 16, 0, 253, 0x1, 1, 0, false, true},                   // Stencil8: stencil only
        {16, 16, PixelFormat::kRgba8, 255, 0x1, 1, 1, true, true},  // Depth24_Stencil8
        {16, 16, PixelFormat::kRgba8, 260, 0x0, 1, 1, true, true},  // Depth32Float_Stencil8
        {16, 16, PixelFormat::kRgba8, 251, 0x1, 1, 1, false, false}, // no depth/stencil format: no attachment
        {16, 16, PixelFormat::kRgba8, 256, 0x1, 1, 1, false, false},
        {16, 16, PixelFormat::kRgba8, 255, 0x1, 4, 1, true, true}, // multisampled: depth resolved, no report
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " colour " << c.color << " depth "
                                        << c.depthStencil << " flags " << c.flags << " samples " << c.samples);
        std::shared_ptr<ql3dFramebuffer> target;
        EXPECT_EQ(test::errorsDuring([&] {
                      target = device->createRenderTarget(c.width, c.height, c.color, c.depthStencil, 2, c.flags,
                                                          c.samples);
                  }),
                  0);
        ASSERT_NE(target, nullptr);
        const FramebufferDesc& desc = target->desc();
        if (c.colorLevels == 0) {
            EXPECT_EQ(desc.colorTextures[0], nullptr);
        } else {
            ASSERT_NE(desc.colorTextures[0], nullptr);
            EXPECT_EQ(desc.colorTextures[0]->desc().mipLevels, c.colorLevels);
            EXPECT_EQ(desc.colorTextures[0]->desc().usage, 5u);
        }
        EXPECT_EQ(desc.depthTexture != nullptr, c.depth);
        EXPECT_EQ(desc.stencilTexture != nullptr, c.stencil);
        // Its passes clear and store without a GL error.
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = c.color != 0 ? 2 : 0;
        pass.depthAttachment.loadAction = pass.stencilAttachment.loadAction = 2;
        pass.depthAttachment.storeAction = pass.stencilAttachment.storeAction = 1;
        auto commands = device->mainCommandQueue()->commandBuffer();
        commands->renderEncoder(device->createPassDescription(pass), target)->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        GLenum error = GL_NO_ERROR;
        device->runOnGlThread([&] { error = glGetError(); });
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    }
    device->shutdown();
}

} // namespace
} // namespace ql
