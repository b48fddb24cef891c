#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "models/ModelMaterial.h"
#include "render/OffscreenTarget.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneSprite.h"

namespace ql {
namespace {

// A new scene sprite hangs on its scene with its quad's material, draw state, identity part and a vertex
// buffer for 65,535 vertices; reset takes them away and asks for the target again; going away it leaves
// the scene without a sprite.
TEST(SceneSprite, ConstructionResetAndTheScene) {
    auto device = createNullContext();
    Scene scene;
    {
        SceneSprite sprite(scene, 3, device);
        EXPECT_EQ(scene.getSprite(), &sprite);
        EXPECT_EQ(sprite.scene, &scene);
        EXPECT_EQ(sprite.layer, 3);
        ASSERT_NE(sprite.material, nullptr);
        EXPECT_EQ(sprite.material->renderMode(), 5);
        EXPECT_EQ(sprite.material->featureFlags(), 2u);
        EXPECT_EQ(sprite.material->shaderKey, String(SceneSprite::kQuadShaderName, sprite.material->shaderDefines()));
        EXPECT_EQ(sprite.material->texture(0), String(SceneSprite::kTargetTexturePath));
        ASSERT_NE(sprite.identityPart, nullptr);
        EXPECT_FLOAT_EQ(sprite.identityPart->matrix.m[0], 1.0f);
        EXPECT_EQ(sprite.identityPart->colourKind(), 0);
        ASSERT_NE(sprite.drawState, nullptr);
        ASSERT_NE(sprite.vertexBuffer, nullptr);
        EXPECT_EQ(sprite.vertexBuffer->length(), sprite.vertexLayout.stride * 0xFFFF);
        EXPECT_FALSE(sprite.offscreen);
        EXPECT_TRUE(sprite.targetDirty);
        sprite.offscreen = true;
        sprite.targetDirty = false;
        sprite.reset();
        EXPECT_FALSE(sprite.offscreen);
        EXPECT_TRUE(sprite.targetDirty);
        EXPECT_EQ(sprite.material, nullptr);
        EXPECT_EQ(sprite.vertexBuffer, nullptr);
    }
    EXPECT_EQ(scene.getSprite(), nullptr);
    device->shutdown();
}

// The quad over the view rectangle: positions in clip space (y up, negated for devices that keep rows top
// first), texture coordinates the rectangle's fractions with v flipped (the target's first row is its
// bottom). Corners top-left, top-right, bottom-left, bottom-right.
TEST(SceneSprite, DisplayQuadVerticesFollowTheViewRectangle) {
    struct Case {
        std::array<float, 4> rect;
        bool negateY;
        std::array<float, 16> want;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, false, {-1, 1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 0, 1, -1, 1, 0}},
        {{0, 0, 1, 1}, true, {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0}},
        {{0.25f, 0.5f, 0.75f, 1}, false, {-0.5f, 0, 0.25f, 0.5f, 0.5f, 0, 0.75f, 0.5f, -0.5f, -1, 0.25f, 0, 0.5f, -1, 0.75f, 0}},
    };
    for (const Case& c : cases) {
        const std::array<float, 16> got = SceneSprite::displayQuadVertices(c.rect, c.negateY);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << "value " << i;
    }
}

// A scene sprite in offscreen mode on Mesa: its layers (red over the upper half, blue over the lower) go
// into the offscreen target of the pass size, and the target reaches the frame through the quad over the
// view rectangle, upright. Drawn again without a new mark, the target is kept (the layers do not run) and
// still shown; a view rectangle over the left half leaves the right half of the frame as it was.
TEST(SceneSprite, OffscreenModeShowsTheTargetThroughTheQuadUpright) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    Scene scene;
    SceneSprite sprite(scene, 0, device);
    sprite.offscreen = true;
    sprite.offscreenPass = std::make_unique<SceneOffscreenPass>(device, 64);
    ASSERT_NE(sprite.offscreenPass->target.framebuffer(), nullptr);
    EXPECT_EQ(sprite.offscreenPass->target.width, 64);
    const OffscreenFormats formats = OffscreenTarget::chooseFormats(*device, true, true, false, false, false, 0);
    RenderPipelineDesc layerDesc = test::colorPipelineDesc(*device);
    layerDesc.colorAttachments[0].pixelFormat = formats.color;
    layerDesc.depthFormat = formats.depthStencil;
    auto layerPipeline = device->createRenderPipeline(layerDesc);
    ASSERT_NE(layerPipeline, nullptr);
    std::vector<float> halves;
    // Red and blue: the target keeps its colours as drawn, neither flipped nor with the two swapped.
    test::appendQuad(halves, -1, 0, 1, 1, {1, 0, 0, 1});
    test::appendQuad(halves, -1, -1, 1, 0, {0, 0, 1, 1});
    auto layerVertices = test::vertexBuffer(*device, halves);
    int layerRuns = 0;
    const auto drawLayers = [&](ql3dRenderEncoder& encoder) {
        ++layerRuns;
        encoder.setPipelineState(layerPipeline);
        encoder.setVertexBuffer(layerVertices, 0, 0);
        encoder.draw(4, 0, 12, 1);
    };
    const auto frame = [&] {
        return test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& screen) {
            return sprite.drawOffscreen(screen, nullptr, Matrix4::identity(), Matrix4::identity(), drawLayers);
        });
    };
    // The read-back frame's rows run top first.
    const auto [draws, image] = frame();
    EXPECT_EQ(draws, 1u);
    EXPECT_EQ(layerRuns, 1);
    EXPECT_FALSE(sprite.targetDirty);
    EXPECT_EQ(sprite.target, sprite.offscreenPass->target.framebuffer());
    ASSERT_NE(sprite.quadMesh, nullptr);
    test::expectPixel(image, 16, 3, {255, 0, 0, 255});
    test::expectPixel(image, 16, kSide - 4, {0, 0, 255, 255});
    const auto [again, kept] = frame();
    EXPECT_EQ(again, 1u);
    EXPECT_EQ(layerRuns, 1);
    test::expectPixel(kept, 4, 3, {255, 0, 0, 255});
    sprite.viewRect = {0.0f, 0.0f, 0.5f, 1.0f};
    sprite.quadMesh.reset();
    sprite.targetDirty = true;
    const auto [left, half] = frame();
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(layerRuns, 2);
    test::expectPixel(half, 8, 3, {255, 0, 0, 255});
    test::expectPixel(half, 8, kSide - 4, {0, 0, 255, 255});
    test::expectPixel(half, 24, 3, {0, 0, 0, 255});
    layerPipeline.reset();
    layerVertices.reset();
    sprite.reset();
    device->shutdown();
}

} // namespace
} // namespace ql
