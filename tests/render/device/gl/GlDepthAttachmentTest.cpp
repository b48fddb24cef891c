/*
 * Checks that a render target's depth texture can leave its framebuffer and come back, and which
 * offset alignment GL buffers report. The depth tests make a target, change its attachment from
 * the test thread or directly on the GL thread, and then ask GL itself what the framebuffer holds.
 * The alignment tests compare the reported values with the driver's own limit and with 16, and
 * upload through a pool to see the limit kept in practice. GL is called directly only inside
 * runOnGlThread, since the context belongs to that thread.
 */
#include <GLES3/gl3.h>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "render/device/UploadBufferPool.h"

// Taking a render target's depth texture out of its framebuffer (to sample it) and putting it back; the
// offset alignment of GL buffers.

namespace ql {
namespace {

// GL reports object names of 0 or more, so a field still at -1 shows that its query wrote nothing.
// compareMode stays at -1 when attachedOf is told that the device is at level one.
struct Attached {
    GLint depth = -1;
    GLint stencil = -1;
    GLint compareMode = -1;
};

// GL thread: what the framebuffer of the textures holds at its depth and stencil points.
Attached attachedOf(GlFramebuffer& framebuffer, const GlTexture& depth, bool levelOne) {
    Attached out;
    // The framebuffer binding found here is put back after the two queries, because the device
    // draws with this same context and a changed binding would leak into its work.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name());
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &out.depth);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &out.stencil);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!levelOne) {
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glBindTexture(GL_TEXTURE_2D, depth.name());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &out.compareMode);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }
    return out;
}

TEST(GlDepthAttachmentTest, DetachAndAttachMoveTheDepthTextureInAndOut) {
    const struct {
        int api;
        uint32_t depthFormat;
        bool packed;
    } cases[] = {{GraphicsApi::kGles3, 252, false}, {GraphicsApi::kGles3, 255, true}, {GraphicsApi::kGles2, 255, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "api " << c.api << " depth format " << c.depthFormat);
        auto device = test::makeGlDevice(c.api);
        QL_REQUIRE_GL(device);
        const bool levelOne = device->apiLevel() == 1;
        if (levelOne && !device->capabilities().hasDepthTexture) {
            device->shutdown();
            continue; // no depth textures on this OpenGL ES 2 driver
        }
        auto target = glObjectOf<GlFramebuffer>(device->createRenderTarget(16, 16, 70, c.depthFormat, 2, 0x1, 1));
        ASSERT_NE(target, nullptr);
        auto depth = glObjectOf<GlTexture>(target->desc().depthTexture);
        ASSERT_NE(depth, nullptr);
        const GLint depthName = static_cast<GLint>(depth->name());
        // A packed format keeps depth and stencil in one texture, so the same name is expected at
        // both points. With format 252 the stencil point holds nothing, which GL reports as 0.
        const GLint stencilName = c.packed ? depthName : 0;

        Attached before, detached, reattached;
        device->runOnGlThread([&] { before = attachedOf(*target, *depth, levelOne); });
        EXPECT_EQ(before.depth, depthName);
        EXPECT_EQ(before.stencil, stencilName);

        target->detachDepthTexture();
        // The attachments are read only once the device is idle, so that work still on its way to
        // the GL thread is not mistaken for a detach that did nothing.
        device->waitUntilIdle();
        device->runOnGlThread([&] { detached = attachedOf(*target, *depth, levelOne); });
        EXPECT_EQ(detached.depth, 0);
        EXPECT_EQ(detached.stencil, 0); // nothing of a packed texture stays attached while it is sampled
        // With the comparison on, sampling a depth texture yields a comparison result instead of
        // the stored depth, so detaching has to switch it off and attaching has to switch it on
        // again.
        if (!levelOne) {
            EXPECT_EQ(detached.compareMode, GL_NONE);
        }

        target->attachDepthTexture();
        device->waitUntilIdle();
        device->runOnGlThread([&] { reattached = attachedOf(*target, *depth, levelOne); });
        EXPECT_EQ(reattached.depth, depthName);
        EXPECT_EQ(reattached.stencil, stencilName);
        if (!levelOne) {
            EXPECT_EQ(reattached.compareMode, GL_COMPARE_REF_TO_TEXTURE);
        }
        device->shutdown();
    }
}

TEST(GlDepthAttachmentTest, TheBindingsFoundAreKeptAndATargetWithoutDepthIsLeftAlone) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto withDepth = glObjectOf<GlFramebuffer>(device->createRenderTarget(8, 8, 70, 252, 2, 0x1, 1));
    auto colourOnly = glObjectOf<GlFramebuffer>(device->createRenderTarget(8, 8, 70, 0, 2, 0, 1));
    ASSERT_NE(withDepth, nullptr);
    ASSERT_NE(colourOnly, nullptr);
    GLint framebufferAfter = -1, textureAfter = -1, colourAttachment = -1;
    GLuint otherTexture = 0;
    // Both calls run with an unrelated texture and the other target's framebuffer bound. A call
    // that left its own bindings behind would show in the two binding queries that follow.
    device->runOnGlThread([&] {
        glGenTextures(1, &otherTexture);
        glBindTexture(GL_TEXTURE_2D, otherTexture);
        glBindFramebuffer(GL_FRAMEBUFFER, colourOnly->name());
        withDepth->setDepthTextureAttached(false);
        colourOnly->setDepthTextureAttached(false);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureAfter);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &colourAttachment);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &otherTexture);
    });
    EXPECT_EQ(framebufferAfter, static_cast<GLint>(colourOnly->name()));
    EXPECT_EQ(textureAfter, static_cast<GLint>(otherTexture));
    EXPECT_EQ(colourAttachment, static_cast<GLint>(glObjectOf<GlTexture>(colourOnly->colorAttachment(0))->name()));
    device->shutdown();
}

TEST(GlBufferAlignmentTest, UniformBuffersAlignToTheDriversOffsetAlignmentAndOthersTo16) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    ASSERT_TRUE(device->capabilities().hasUniformBuffers);
    GLint driver = 0;
    device->runOnGlThread([&] { glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &driver); });
    ASSERT_GT(driver, 0);
    const struct {
        uint32_t usage;
        uint32_t alignment;
    } cases[] = {{4, static_cast<uint32_t>(driver)}, {5, static_cast<uint32_t>(driver)}, {0, 16}, {1, 16}, {2, 16}};
    for (const auto& c : cases) {
        auto buffer = device->createBuffer(256, 0, c.usage);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->alignment(), c.alignment) << "usage " << c.usage;
    }

    // Sub-allocations of a uniform upload pool that follow odd-sized ones still bind as uniform buffers.
    auto pool = createUploadBufferPool(device, 4096, 4);
    auto commands = device->mainCommandQueue()->commandBuffer();
    pool->pushCommandBuffer(commands);
    const uint8_t bytes[64] = {};
    // Packed tightly, these pieces would start at 0, 12, 16 and 80. With a driver alignment of
    // 256, for instance, each start has to be a multiple of 256 instead, or binding the piece as a
    // uniform buffer would fail.
    for (uint32_t size : {12u, 4u, 64u, 20u}) {
        const auto placed = pool->upload(bytes, size);
        ASSERT_NE(placed.buffer, nullptr);
        EXPECT_EQ(placed.offset % static_cast<uint32_t>(driver), 0u) << "after " << size << " bytes";
    }
    pool->popCommandBuffer();
    commands->commit();
    commands->waitUntilCompleted();
    pool.reset();
    device->shutdown();
}

TEST(GlBufferAlignmentTest, WithoutUniformBuffersEveryBufferAlignsTo16) {
    auto device = test::makeGlDevice(GraphicsApi::kGles2);
    QL_REQUIRE_GL(device);
    ASSERT_FALSE(device->supportsFeature(5));
    // Usage 4 follows the driver's limit on a device with uniform buffers; here it gets the same
    // 16 as usage 1.
    for (const uint32_t usage : {4u, 1u}) EXPECT_EQ(device->createBuffer(64, 0, usage)->alignment(), 16u) << usage;
    device->shutdown();
}

} // namespace
} // namespace ql
