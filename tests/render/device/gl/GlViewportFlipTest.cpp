#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <array>
#include <memory>

#include "GlTestSupport.h"

// Viewports and scissor rectangles are given with a top-left origin and reach GL with a bottom-left one:
// the rectangle's far edge (y + height) is rounded as one value, so two rectangles that meet in floats
// meet in pixels too; the whole framebuffer switches the scissor test off.

namespace ql {
namespace {

TEST(GlViewportFlipTest, RectanglesAreFlippedAtTheirRoundedFarEdge) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto target = device->createRenderTarget(640, 480, PixelFormat::kRgba8, 0, 2, 0, 1);
    ASSERT_NE(target, nullptr);
    const struct {
        float x, y, width, height;
        std::array<GLint, 4> box; // what GL holds: x, bottom-left y, width, height
        bool scissorTest;
    } cases[] = {
        {0, 10, 640, 100, {0, 370, 640, 100}, true},
        {0, 10.5f, 640, 100, {0, 370, 640, 100}, true}, // the far edge 110.5 rounds to 110
        {0, 110.5f, 640, 100, {0, 270, 640, 100}, true}, // the band below: its far edge 210.5 rounds to 210
        {20.75f, 0, 100.5f, 479.5f, {20, 1, 100, 479}, true},
        {0, 0, 640, 480, {0, 0, 640, 480}, false}, // the whole framebuffer: no scissor test
        {0, 0, 640, 479.5f, {0, 1, 640, 479}, true}, // not the whole framebuffer (compared as floats)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << " x " << c.height);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
        encoder->setViewport(c.x, c.y, c.width, c.height, 0, 1);
        encoder->setScissorRect(c.x, c.y, c.width, c.height);
        // The pass stays open so that the scissor test is read as the rectangle left it.
        commands->commit();
        commands->waitUntilCompleted();
        std::array<GLint, 4> viewport{};
        std::array<GLint, 4> scissor{};
        GLboolean scissorTest = GL_FALSE;
        device->runOnGlThread([&] {
            glGetIntegerv(GL_VIEWPORT, viewport.data());
            glGetIntegerv(GL_SCISSOR_BOX, scissor.data());
            scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        });
        EXPECT_EQ(viewport, c.box);
        if (c.scissorTest) {
            EXPECT_EQ(scissor, c.box);
        }
        EXPECT_EQ(scissorTest == GL_TRUE, c.scissorTest);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
