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
#include "SceneTestCube.h"
#include "ui/Stage.h"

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

// The touch pass of a scene sprite on a 100 x 100 stage: a box two units wide at the scene's centre, seen
// through a fifth-scale projection, covers the middle fifth of the usable screen (which the insets narrow);
// only the interactive node's view is reached, once, though a plain node stands at the same place. A
// hidden sprite reaches nothing, not even its 2D child under the point.
TEST(SceneSprite, InteractiveNodesBecomeTouchDrawablesOnTheUsableScreen) {
    auto device = createNullContext();
    test::SceneTestMaterial material;
    {
        Scene scene;
        scene.projectionMatrix = Matrix4::fromScale({0.2f, 0.2f, 0.2f});
        auto box = test::sceneTestBox(device, -1.0f, 1.0f, &material);
        ASSERT_NE(box, nullptr);
        ModelView touchable, plain;
        for (ModelView* view : {&plain, &touchable}) {
            view->drawList.addMesh(box, nullptr, nullptr);
            view->node.view = view;
            view->node.updateTransform(true);
            scene.nodes.push_back(&view->node);
        }
        touchable.node.setInteractive(true);
        SceneSprite sprite(scene, 0, device);
        sprite.setInteractive(true);
        Stage stage;
        stage.setViewport(100.0f, 100.0f);
        stage.root().addChild(&sprite);
        struct Case {
            float insetLeft, insetRight, x, y;
            size_t reached;
        };
        const Case cases[] = {
            {0, 0, 50, 50, 1}, {0, 0, 41, 59, 1}, {0, 0, 39, 50, 0}, {0, 0, 50, 61, 0},
            // 40 pixels of insets leave 60 columns: the box spans 24 to 36.
            {20, 20, 30, 50, 1}, {20, 20, 50, 50, 0},
        };
        for (const Case& c : cases) {
            stage.setInsets(c.insetLeft, 0.0f, c.insetRight, 0.0f);
            stage.collectTouchTargets(c.x, c.y);
            ASSERT_EQ(stage.touchDrawables().size(), c.reached) << c.x << ", " << c.y << " insets " << c.insetLeft;
            if (c.reached == 1) { EXPECT_EQ(stage.touchDrawables()[0], &touchable); }
        }
        stage.setInsets(0.0f, 0.0f, 0.0f, 0.0f);
        Sprite child;
        child.setInteractive(true);
        child.setHitRect({0, 0, 100, 100});
        sprite.addChild(&child);
        // The stage's probe point is back at (0, 0) after a pass: inside the child's hit rectangle.
        EXPECT_TRUE(sprite.collectTouchTargets(stage, Matrix2x3{}));
        stage.touchTargets().clear();
        sprite.setVisible(false);
        EXPECT_FALSE(sprite.collectTouchTargets(stage, Matrix2x3{}));
        EXPECT_TRUE(stage.touchTargets().empty());
        EXPECT_TRUE(stage.touchDrawables().empty());
        sprite.removeChild(&child);
        stage.root().removeChild(&sprite);
        // The views were listed by hand, not attached: they go before the scene, so it must not read them.
        scene.nodes.clear();
    }
    device->shutdown();
}

// Offscreen mode: its own target made on first use at the asked size, the change mark set by a change only;
// the custom camera needs both matrices; resetRender lets the scene and the modes go but keeps the target.
TEST(SceneSprite, OffscreenModeCustomCameraAndResetRender) {
    auto device = createNullContext();
    {
        Scene scene;
        SceneSprite sprite(scene, 0, device);
        sprite.offscreenChanged = false;
        sprite.setOffscreen(true, 40, 20);
        EXPECT_TRUE(sprite.offscreen);
        EXPECT_TRUE(sprite.offscreenChanged);
        ASSERT_NE(sprite.offscreenTarget, nullptr);
        EXPECT_EQ(sprite.offscreenTarget->width, 40);
        EXPECT_EQ(sprite.offscreenTarget->height, 20);
        EXPECT_EQ(sprite.renderTarget(), sprite.offscreenTarget.get());
        OffscreenTarget* made = sprite.offscreenTarget.get();
        sprite.offscreenChanged = false;
        sprite.setOffscreen(true, 64, 64);
        EXPECT_FALSE(sprite.offscreenChanged);
        EXPECT_EQ(sprite.offscreenTarget.get(), made);
        EXPECT_EQ(sprite.offscreenTarget->width, 64);
        sprite.setOffscreen(false, 64, 64);
        EXPECT_TRUE(sprite.offscreenChanged);
        EXPECT_FALSE(sprite.offscreen);

        const Matrix4 projection = Matrix4::fromScale({2.0f, 2.0f, 1.0f});
        const Matrix4 view = Matrix4::fromTranslation(0.0f, 0.0f, -3.0f);
        sprite.setCustomCamera(&projection, &view, 1, 2, 30, 40);
        EXPECT_TRUE(sprite.customCamera);
        EXPECT_FLOAT_EQ(sprite.customMatrices[0].m[0], 2.0f);
        EXPECT_FLOAT_EQ(sprite.customMatrices[1].m[14], -3.0f);
        EXPECT_EQ(sprite.customViewport, (std::array<float, 4>{1, 2, 30, 40}));
        sprite.setCustomCamera(&projection, nullptr, 1, 2, 30, 40);
        EXPECT_FALSE(sprite.customCamera);

        sprite.setOffscreen(true, 64, 64);
        sprite.setCustomCamera(&projection, &view, 1, 2, 30, 40);
        sprite.offscreenChanged = false;
        sprite.resetRender();
        EXPECT_EQ(sprite.scene, nullptr);
        EXPECT_EQ(scene.getSprite(), nullptr);
        EXPECT_FALSE(sprite.offscreen);
        EXPECT_TRUE(sprite.offscreenChanged);
        EXPECT_FALSE(sprite.customCamera);
        EXPECT_EQ(sprite.customViewport, (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_EQ(sprite.target, nullptr);
        EXPECT_EQ(sprite.offscreenTarget.get(), made);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
