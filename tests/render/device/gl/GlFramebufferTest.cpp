/*
 * Runs render passes on a real GL device and then asks GL itself what they left behind. Most
 * passes draw nothing: runPass encodes an empty pass, so that its load and store actions are the
 * only work, and waits for it to complete. The tests then read bindings, masks, attachments or
 * pixels inside runOnGlThread, where the context can be used. Each test makes its own device, goes
 * through QL_REQUIRE_GL before using it, and shuts it down at the end.
 */
#include <GLES3/gl3.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GlTestSupport.h"

// Framebuffers over layers of array textures, what a pass leaves behind it (the framebuffer binding it
// found, write masks after its clears, the attachments it gives up) and multisampled depth textures.

namespace ql {
namespace {

// GL thread: the layer and object attached at `attachment` of `framebuffer`.
std::array<GLint, 2> attachedLayer(uint32_t framebuffer, GLenum attachment) {
    // The order is layer, then object name. The layer stays -1 when nothing is attached, because
    // OpenGL ES 3.0 raises GL_INVALID_OPERATION if any detail other than the name or type of an
    // empty attachment is queried.
    std::array<GLint, 2> out{-1, -1};
    GLint previous = 0;
    // The binding is saved and put back below, so that looking at a framebuffer does not change
    // the state a test is checking.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &out[1]);
    if (out[1] != 0) {
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER,
                                              &out[0]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return out;
}

std::vector<uint8_t> readLayer(GlContext& device, const GlTexture& texture, uint32_t layer, uint32_t side) {
    // The 0xEE fill is neither 0 nor 255, the two values the caller expects, so a read that writes
    // nothing fails the check for every layer.
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 0xEE);
    // The lambda works on locals by reference and pixels is returned right after it, so this
    // relies on runOnGlThread returning only once the lambda has run.
    device.runOnGlThread([&] {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // glReadPixels reads from a framebuffer and not from a texture, so the wanted layer is
        // attached to a temporary one. The framebuffer binding is left at 0 afterwards, not at
        // what it was before.
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.name(), 0, static_cast<GLint>(layer));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(side), static_cast<GLsizei>(side), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    });
    return pixels;
}

void runPass(GlContext& device, const std::shared_ptr<ql3dFramebuffer>& target, const RenderPassDesc& desc) {
    auto pass = device.createPassDescription(desc);
    auto commands = device.mainCommandQueue()->commandBuffer();
    // The encoder is ended without a draw, so what changes in the target comes from the pass's own
    // load and store actions.
    commands->renderEncoder(pass, target)->endEncoding();
    commands->commit();
    // Callers inspect GL state and pixels straight after this returns, so the commands must have
    // been carried out by then.
    commands->waitUntilCompleted();
}

TEST(GlFramebufferTest, LayersOfArrayTexturesAreTheAttachments) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 4, kLayers = 4;
    TextureDesc color;
    color.type = 3; // 2D array
    color.width = color.height = kSide;
    color.arrayLength = kLayers;
    color.usage = 5;
    TextureDesc depth = color;
    depth.pixelFormat = 252;
    FramebufferDesc desc;
    desc.width = desc.height = kSide;
    desc.colorTextures[0] = device->createTextureWithData(color, MappedBuffer(), 0);
    desc.depthTexture = device->createTextureWithData(depth, MappedBuffer(), 0);
    ASSERT_TRUE(desc.colorTextures[0] && desc.depthTexture);
    desc.colorFormat = color.pixelFormat;
    desc.depthFormat = depth.pixelFormat;
    // The two slices differ from each other and from 0, so using the wrong one, or ignoring them
    // and attaching the first layer, shows up in the checks below.
    desc.colorSlices[0] = 2;
    desc.depthSlice = 3;
    std::shared_ptr<GlFramebuffer> target;
    EXPECT_EQ(test::errorsDuring([&] { target = glObjectOf<GlFramebuffer>(device->createFramebuffer(desc)); }), 0);
    ASSERT_NE(target, nullptr) << "complete with the layers attached";

    RenderPassDesc clear;
    clear.colorAttachments[0].loadAction = 2;
    // The lowest and highest bytes are FF and the middle ones 0. Red and alpha are expected to
    // read 255 in the cleared layer.
    clear.colorAttachments[0].clearValue = 0xFF0000FFu;
    clear.depthAttachment.loadAction = 2;
    runPass(*device, target, clear);
    const auto& texture = *glObjectOf<GlTexture>(desc.colorTextures[0]);
    for (uint32_t layer = 0; layer < kLayers; ++layer) {
        const std::vector<uint8_t> pixels = readLayer(*device, texture, layer, kSide);
        // Only layer 2 was attached for colour, so layers 0, 1 and 3 must still read 0. Bytes 0
        // and 3 are the red and alpha of the first pixel, which is enough because a clear fills
        // the whole layer.
        EXPECT_EQ(pixels[0], layer == 2 ? 255 : 0) << "layer " << layer;
        EXPECT_EQ(pixels[3], layer == 2 ? 255 : 0) << "layer " << layer;
    }

    // The depth layer leaves the framebuffer to be sampled and comes back at the same layer.
    const GLint depthName = static_cast<GLint>(glObjectOf<GlTexture>(desc.depthTexture)->name());
    std::array<GLint, 2> before{}, detached{}, back{};
    device->runOnGlThread([&] { before = attachedLayer(target->name(), GL_DEPTH_ATTACHMENT); });
    target->detachDepthTexture();
    // The attachment is read back only after the device is idle, so that the detach has reached
    // GL; the same wait follows the attach.
    device->waitUntilIdle();
    device->runOnGlThread([&] { detached = attachedLayer(target->name(), GL_DEPTH_ATTACHMENT); });
    target->attachDepthTexture();
    device->waitUntilIdle();
    device->runOnGlThread([&] { back = attachedLayer(target->name(), GL_DEPTH_ATTACHMENT); });
    EXPECT_EQ(before, (std::array<GLint, 2>{3, depthName}));
    // Only the object name is compared here, as attachedLayer leaves the layer at -1 when there is
    // no object.
    EXPECT_EQ(detached[1], 0);
    EXPECT_EQ(back, before);
    device->shutdown();
}

TEST(GlFramebufferTest, APassEndBindsAgainTheFramebufferItFound) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 2, 0, 1);
    auto other = glObjectOf<GlFramebuffer>(device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 2, 0, 1));
    auto view = device->viewFramebuffer(8, 8, PixelFormat::kRgba8, 0);
    ASSERT_TRUE(target && other && view);
    RenderPassDesc clear;
    clear.colorAttachments[0].loadAction = 2;
    // None of these is the pass's own target. A pass that simply bound 0 at its end would pass the
    // first round but fail with the name of the other render target.
    for (const uint32_t found : {0u, other->name(), view->name()}) {
        device->runOnGlThread([&] { glBindFramebuffer(GL_FRAMEBUFFER, found); });
        runPass(*device, target, clear);
        GLint after = -1;
        device->runOnGlThread([&] { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after); });
        EXPECT_EQ(after, static_cast<GLint>(found));
    }
    // The last round leaves the view's framebuffer bound, so the binding goes back to 0 before
    // shutdown.
    device->runOnGlThread([&] { glBindFramebuffer(GL_FRAMEBUFFER, 0); });
    device->shutdown();
}

TEST(GlFramebufferTest, WritesAreOffAfterAPassClears) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    ASSERT_NE(target, nullptr);
    // Load action 2 is the one that clears. Clearing a single attachment is enough to leave the
    // colour, depth and stencil masks all off: in the depth row, for instance, colour writes end
    // up off and the stencil mask is 0.
    const struct {
        const char* what;
        uint32_t colorLoad, depthLoad, stencilLoad;
        bool colorWrites;
        GLint stencilWrites;
    } cases[] = {
        {"nothing cleared: the masks stay", 0, 1, 1, true, 0xFF},
        {"colour cleared", 2, 0, 0, false, 0},
        {"depth cleared", 0, 2, 0, false, 0},
        {"stencil cleared", 0, 0, 2, false, 0},
    };
    for (const auto& c : cases) {
        // Every mask is switched on before each pass, so a mask found off afterwards was switched
        // off by that pass and not by the row before it.
        device->runOnGlThread([] {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
        });
        RenderPassDesc desc;
        desc.colorAttachments[0].loadAction = c.colorLoad;
        desc.depthAttachment.loadAction = c.depthLoad;
        desc.stencilAttachment.loadAction = c.stencilLoad;
        runPass(*device, target, desc);
        GLboolean color[4] = {};
        GLboolean depth = GL_TRUE;
        GLint stencil = -1;
        device->runOnGlThread([&] {
            glGetBooleanv(GL_COLOR_WRITEMASK, color);
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
            glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil);
        });
        for (GLboolean channel : color) EXPECT_EQ(channel == GL_TRUE, c.colorWrites) << c.what;
        EXPECT_EQ(depth, GL_FALSE) << c.what; // every pass begins with depth writes off
        // Only the low eight bits are compared, the width of this target's stencil buffer.
        EXPECT_EQ(stencil & 0xFF, c.stencilWrites) << c.what;
    }
    device->shutdown();
}

TEST(GlFramebufferTest, AttachmentsAPassDoesNotStoreAreGivenUp) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto single = glObjectOf<GlFramebuffer>(
        device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1));
    auto multisampled = glObjectOf<GlFramebuffer>(
        device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 4));
    ASSERT_TRUE(single && multisampled);
    ASSERT_TRUE(multisampled->isMultisampled());
    // Store action 1 keeps an attachment, while 0 and 2 give it up. The lists are compared in
    // order: colour, depth, stencil. In the fourth row, depth 2 and stencil 0 are given up and
    // colour 1 is kept, so depth comes first and stencil second. The raw pointers are borrowed
    // from the two shared pointers above, which outlive the table.
    const struct {
        const GlFramebuffer* framebuffer;
        uint32_t color, depth, stencil; // store actions
        std::vector<uint32_t> discarded;
    } cases[] = {
        {single.get(), 1, 1, 1, {}},
        {single.get(), 0, 1, 1, {GL_COLOR_ATTACHMENT0}},
        {single.get(), 2, 1, 1, {GL_COLOR_ATTACHMENT0}}, // deferred keeps nothing either
        {single.get(), 1, 2, 0, {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}},
        {single.get(), 1, 3, 1, {}}, // codes past 2 keep
        // The multisample storage goes after the resolve, whatever was stored.
        {multisampled.get(), 1, 1, 1, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}},
    };
    for (const auto& c : cases) {
        RenderPassDesc desc;
        desc.colorAttachments[0].storeAction = c.color;
        desc.depthAttachment.storeAction = c.depth;
        desc.stencilAttachment.storeAction = c.stencil;
        // Three slots cover the largest result, one each for colour, depth and stencil. The
        // returned count says how many were filled, and the rest are not looked at.
        uint32_t out[3] = {};
        const uint32_t count = glPassDiscards(desc, *c.framebuffer, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + count), c.discarded) << c.color << c.depth << c.stencil;
    }

    // The replay sends one invalidation for what a pass gives up, and none when everything is stored.
    const auto callsOf = [&](uint32_t colorStore) {
        RenderPassDesc desc;
        desc.colorAttachments[0].storeAction = colorStore;
        // Depth and stencil are stored in each run, so the colour store action is the only thing
        // that differs between the counts.
        desc.depthAttachment.storeAction = desc.stencilAttachment.storeAction = 1;
        auto pass = device->createPassDescription(desc);
        auto commands = device->mainCommandQueue()->commandBuffer();
        commands->renderEncoder(pass, single)->endEncoding();
        // The counter is read after encoding and before the commit, so the difference covers the
        // replay and leaves out the calls made while setting up.
        const uint64_t before = glCallCount().load();
        commands->commit();
        commands->waitUntilCompleted();
        return glCallCount().load() - before;
    };
    // With everything stored, this is the baseline; giving up colour must cost exactly one GL call
    // more.
    const uint64_t stored = callsOf(1);
    EXPECT_EQ(callsOf(2), stored + 1);
    EXPECT_EQ(callsOf(0), stored + 1);
    device->shutdown();
}

TEST(GlFramebufferTest, AMultisampledDepthTextureIsReportedAndLeftOut) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    const struct {
        uint32_t flags, samples;
        int errors;
    } cases[] = {
        // A render target asked for a depth texture to sample and for multisampling: the depth-texture
        // request gives way, depth is drawn into multisample storage and resolved into the texture.
        {0x1, 4, 0},
        {0x0, 4, 0}, // depth drawn into multisample storage, resolved into the texture
        {0x1, 1, 0},
    };
    for (const auto& c : cases) {
        std::shared_ptr<ql3dFramebuffer> target;
        // Only the creation is wrapped, so errors from the pass further down are not counted here;
        // those are looked for with glGetError.
        EXPECT_EQ(test::errorsDuring([&] {
                      target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, 252, 2, c.flags, c.samples);
                  }),
                  c.errors)
            << c.flags << " " << c.samples;
        ASSERT_NE(target, nullptr) << "the framebuffer is still made";
        // Its passes clear and resolve without a GL error.
        RenderPassDesc desc;
        // Clearing both attachments and storing depth gives the multisampled rows a depth result
        // to resolve, even though nothing is drawn.
        desc.colorAttachments[0].loadAction = desc.depthAttachment.loadAction = 2;
        desc.depthAttachment.storeAction = 1;
        runPass(*device, target, desc);
        GLenum error = GL_NO_ERROR;
        // GL keeps its error flags per context, so they have to be read on the thread where that
        // context is current.
        device->runOnGlThread([&] { error = glGetError(); });
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << c.flags << " " << c.samples;
    }
    // A framebuffer built directly with a multisampled description and its depth as a texture to sample
    // cannot have both: reported, and its passes draw without depth.
    FramebufferDesc both;
    both.width = both.height = 8;
    both.sampleCount = 4;
    both.colorFormat = PixelFormat::kRgba8;
    both.depthFormat = 252;
    TextureDesc texture;
    texture.width = texture.height = 8;
    texture.pixelFormat = PixelFormat::kRgba8;
    texture.usage = 5;
    both.colorTextures[0] = device->createTextureWithData(texture, MappedBuffer(), 0);
    texture.pixelFormat = 252;
    both.depthTexture = device->createTextureWithData(texture, MappedBuffer(), 0);
    std::shared_ptr<ql3dFramebuffer> direct;
    // One error is expected along with a usable pointer: the conflict is reported but does not
    // stop creation. The first row above asks createRenderTarget for a similar pair and must get
    // no error at all.
    EXPECT_EQ(test::errorsDuring([&] { direct = device->makeFramebuffer(both, GlFramebuffer::kDepthIsTexture); }), 1);
    EXPECT_NE(direct, nullptr);
    device->shutdown();
}

// A render target's depth texture, made to be sampled, reads back the depth a pass left in it once it is
// taken out of the framebuffer: it samples nearest, as depth cannot be filtered as plain values.
TEST(GlFramebufferTest, ADetachedDepthTextureSamplesTheDepthDrawn) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // A failed ASSERT returns from the enclosing function. Inside this lambda it leaves only the
    // lambda, so the wait and the shutdown below still run, and the objects made here have dropped
    // their references by then.
    [&] {
    RenderPipelineDesc desc;
    desc.vertexFunction = device->createShaderFunction(
        "depth_read_vs", true, "#version 300 es\nin vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
    // The coordinate is fixed at the centre, so every pixel of the target gets the same sample.
    // The depth texture is cleared to one value, so it does not matter which texel is chosen.
    desc.fragmentFunction = device->createShaderFunction(
        "depth_read_fs", false,
        "#version 300 es\nprecision highp float;\nuniform highp sampler2D texture0;\nout vec4 c;\n"
        "void main() { c = vec4(texture(texture0, vec2(0.5)).r, 0.0, 0.0, 1.0); }\n");
    test::usePositionQuadState(desc);
    auto pipeline = device->createRenderPipeline(desc);
    ASSERT_NE(pipeline, nullptr);
    // Two triangles cover the whole of clip space from -1 to 1, so each pixel of the target is
    // overwritten whatever it held before.
    auto quad = test::vertexBuffer(*device, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
    for (const uint32_t format : {PixelFormat::kDepth32Float, PixelFormat::kDepth16}) {
        SCOPED_TRACE(testing::Message() << "depth format " << format);
        auto shadow = device->createRenderTarget(4, 4, PixelFormat::kRgba8, format, 2, GlFramebuffer::kDepthIsTexture, 1);
        ASSERT_NE(shadow, nullptr);
        RenderPassDesc clear;
        clear.depthAttachment.loadAction = 2;
        // Without a stored depth the pass could give up its contents, and there would be no 0.25
        // to sample later.
        clear.depthAttachment.storeAction = 1;
        clear.setDepthClear(0.25f);
        runPass(*device, shadow, clear);
        shadow->detachDepthTexture();
        // OpenGL ES 3.0 makes a depth texture sampled without comparison incomplete unless it filters
        // nearest (Mesa reads it all the same; stricter drivers read 0).
        GLint minFilter = 0, magFilter = 0;
        device->runOnGlThread([&] {
            // The framebuffer still hands out its depth texture after the detach, both here and
            // when it is set as the fragment texture below.
            glBindTexture(GL_TEXTURE_2D, glObjectOf<GlTexture>(shadow->depthStencilAttachment())->name());
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
            glBindTexture(GL_TEXTURE_2D, 0);
        });
        EXPECT_EQ(minFilter, GL_NEAREST);
        EXPECT_EQ(magFilter, GL_NEAREST);
        // The target has colour only, so no depth test can reject the quad.
        auto target = device->createRenderTarget(2, 2, PixelFormat::kRgba8, 0, 2, 0, 1);
        ASSERT_NE(target, nullptr);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
        encoder->setPipelineState(pipeline);
        encoder->setVertexBuffer(quad, 0, 0);
        encoder->setFragmentTexture(shadow->depthStencilAttachment(), 0);
        // The 6 matches the six vertices in quad.
        encoder->draw(4, 0, 6, 1);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        // 0.25 * 255 = 63.75, which rounds to 64. The 16-bit format stores the nearest step, 16384
        // / 65535, and that also comes out as 64. Green, blue and alpha are constants in the
        // shader.
        const uint8_t quarter[4] = {64, 0, 0, 255};
        test::expectEveryPixelOf2x2(target, quarter, "depth 0.25 read as red");
    }
    }();
    device->waitUntilIdle();
    device->shutdown();
}

// Making a framebuffer (single-sampled or multisampled, with or without depth) leaves the framebuffer
// binding it found.
TEST(GlFramebufferTest, MakingAFramebufferKeepsTheBindingItFound) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto other = glObjectOf<GlFramebuffer>(device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 2, 0, 1));
    ASSERT_NE(other, nullptr);
    // The rows cover colour alone, colour with depth and stencil, depth asked for with flag 0x1,
    // and four samples.
    const struct {
        uint32_t depthFormat, flags, samples;
    } cases[] = {{0, 0, 1}, {PixelFormat::kDepth24Stencil8, 0, 1}, {PixelFormat::kDepth32Float, 0x1, 1},
                 {PixelFormat::kDepth24Stencil8, 0, 4}};
    for (const auto& c : cases) {
        GLint after = -1;
        std::shared_ptr<ql3dFramebuffer> made;
        device->runOnGlThread([&] {
            // The bound name is not 0, so creation code that ended by binding 0 would be caught.
            // Binding, creating and querying share one lambda on the GL thread, so no other work
            // on that thread can change the binding in between.
            glBindFramebuffer(GL_FRAMEBUFFER, other->name());
            made = device->createRenderTarget(8, 8, PixelFormat::kRgba8, c.depthFormat, 2, c.flags, c.samples);
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
            // The binding is cleared for the next row, after its value has been taken.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        });
        EXPECT_NE(made, nullptr) << c.depthFormat << " " << c.samples;
        EXPECT_EQ(after, static_cast<GLint>(other->name())) << c.depthFormat << " " << c.samples;
    }
    device->shutdown();
}

} // namespace
} // namespace ql
