#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LogCapture.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"
#include "scene3d/ScenePasses.h"

namespace ql {
namespace {

// A camera looking straight down -z at the ground z = 0: world (x, y) shows at pixel (x + 100, 50 - y) of
// a 200 x 100 screen.
std::unique_ptr<Camera> scenePassesTestCamera() {
    auto camera = std::make_unique<Camera>(200.0f, 100.0f);
    camera->projection = Matrix4::orthographic(-100, 100, -50, 50, -10, 10);
    camera->inverseProjection = camera->projection.inverted();
    camera->view = Matrix4::fromTranslation(0, 0, -5);
    camera->inverseView = camera->view.inverted();
    camera->updateFrustum();
    return camera;
}

// Construction: the overlay layer sprites but the scene's own, the three default passes, one sprite layer.
TEST(ScenePasses, ConstructionTable) {
    struct Case {
        const char* what;
        bool viewport;
        int32_t layers, index, kind;
    } cases[] = {{"viewport scene", true, 3, 1, 0}, {"release-queue scene", false, 3, 1, 1}, {"no scene layer", false, 2, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Scene> scene = c.viewport ? getSceneFactory().createViewportScene(4, c.layers, c.index)
                                                  : getSceneFactory().createSceneWithReleaseQueue(4, c.layers, c.index);
        EXPECT_EQ(scene->kind, c.kind);
        ASSERT_EQ(scene->overlayLayers.size(), static_cast<size_t>(c.layers));
        EXPECT_EQ(scene->layerValues.size(), static_cast<size_t>(c.layers));
        for (int32_t i = 0; i < c.layers; ++i) {
            if (i != c.index) {
                EXPECT_NE(scene->overlayLayers[static_cast<size_t>(i)], nullptr) << i;
            } else if (c.viewport) {
                EXPECT_EQ(scene->overlayLayers[static_cast<size_t>(i)], static_cast<ViewportScene*>(scene.get())->sprite.get());
            } else {
                EXPECT_EQ(scene->overlayLayers[static_cast<size_t>(i)], nullptr);
            }
        }
        ASSERT_EQ(scene->passes.size(), 3u);
        EXPECT_TRUE(scene->passes[1].flagB);
        EXPECT_EQ(scene->passes[2].kind, 1);
        EXPECT_EQ(scene->passes[2].target, -1);
        EXPECT_TRUE(scene->passesFinalized);
        EXPECT_EQ(scene->maxSpriteLayer, 0);
        ASSERT_NE(scene->spriteScene, nullptr);
        EXPECT_EQ(scene->spriteScene->layers.size(), 1u);
        if (c.viewport) {
            EXPECT_EQ(static_cast<ViewportScene*>(scene.get())->appliedPasses.size(), 3u);
        } else {
            EXPECT_NE(static_cast<SceneWithReleaseQueue*>(scene.get())->releaseQueue, nullptr);
        }
    }
}

// A pass added after finalizing is reported, appended, and takes effect at the next finalize.
TEST(ScenePasses, LatePassesAreReportedAndKept) {
    ViewportScene scene(1, 1, 0);
    const std::array<std::array<int32_t, 4>, 2> extra{{{1, 2, 3, 4}, {5, 6, 7, 8}}};
    EXPECT_EQ(test::errorsDuring([&] { scene.addPassA(7, false, 2, 3, &extra, 0.0f, 0.5f); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { scene.addSpriteLayerPass(4, false, true, 7, nullptr, 0.5f, 1.0f); }), 1);
    ASSERT_EQ(scene.passes.size(), 5u);
    EXPECT_TRUE(scene.passes[3].hasExtra);
    EXPECT_EQ(scene.passes[3].extra[1][3], 8);
    EXPECT_TRUE(scene.passes[3].flagA);
    EXPECT_EQ(scene.maxSpriteLayer, 0);
    scene.finalizePasses();
    EXPECT_EQ(scene.maxSpriteLayer, 4);
    EXPECT_EQ(scene.spriteScene->layers.size(), 5u);
    bool layerSeven = false;
    for (const auto& layer : scene.layers) layerSeven = layerSeven || layer->id == 7;
    EXPECT_TRUE(layerSeven);
    EXPECT_EQ(scene.appliedPasses.size(), 5u);
    scene.clearPasses();
    EXPECT_TRUE(scene.passes.empty());
    EXPECT_FALSE(scene.passesFinalized);
    EXPECT_EQ(test::errorsDuring([&] { scene.addPass(0, true, false, 1, 0, nullptr, 0, 1); }), 0);
}

// The matrices come from the camera with the ground the usable screen spans; the sprite scene's block
// follows them.
TEST(ScenePasses, CameraMatricesAndSpriteUniforms) {
    ViewportScene scene(1, 1, 0);
    EXPECT_EQ(test::errorsDuring([&] { scene.updateCameraMatrices(); }), 1);
    auto camera = scenePassesTestCamera();
    scene.camera = camera.get();
    struct Case {
        float width, height, scale;
        std::array<float, 4> insets;
        float ground;
    } cases[] = {{200, 100, 1, {0, 0, 0, 0}, 200}, {200, 100, 2, {40, 0, 40, 0}, 160}, {200, 100, 0, {1, 0, 1, 0}, 180}};
    for (const Case& c : cases) {
        scene.screen = {c.width, c.height, c.scale, c.insets};
        scene.updateCameraMatrices();
        EXPECT_NEAR(scene.visibleGroundWidth, c.ground, 1e-3f) << c.scale;
    }
    EXPECT_FLOAT_EQ(scene.viewMatrix.m[14], -5.0f);
    scene.viewMatrix = Matrix4::lookAt({0, -10, 10}, {0, 0, 0}, {0, 0, 1});
    scene.updateSpriteSceneUniforms();
    const SpriteSceneUniforms& u = scene.spriteScene->uniforms;
    const float* v = scene.viewMatrix.m;
    EXPECT_FLOAT_EQ(u.billboardRight.x, v[0]);
    EXPECT_FLOAT_EQ(u.billboardRight.z, v[8]);
    EXPECT_FLOAT_EQ(u.billboardDown.y, -v[5]);
    EXPECT_FLOAT_EQ(u.billboardDown.z, -v[9]);
    EXPECT_FLOAT_EQ(u.viewProjection.m[0], (scene.projectionMatrix * scene.viewMatrix).m[0]);
    EXPECT_FLOAT_EQ(u.fadeStart, -1.0f);
}

// The scene's conversions forward to its camera; without one, or off the ground, they say so.
TEST(ScenePasses, ScreenAndGroundConversionsGoThroughTheCamera) {
    ViewportScene scene(1, 1, 0);
    auto camera = scenePassesTestCamera();
    struct Case {
        const char* what;
        bool withCamera;
        float px, py;        // a pixel
        bool onGround;       // whether it has a ground point at height 0
        float gx, gy;        // that point (0, 0 when it has none)
        int errors;          // reported by the returning form
    };
    const Case cases[] = {
        {"the screen's centre", true, 100, 50, true, 0, 0, 0},
        {"a corner", true, 0, 100, true, -100, -50, 0},
        {"no camera", false, 100, 50, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        scene.camera = c.withCamera ? camera.get() : nullptr;
        float x = 7.0f, y = 7.0f;
        EXPECT_EQ(scene.screenToGroundInto(x, y, c.px, c.py, 0.0f), c.onGround) << c.what;
        EXPECT_FLOAT_EQ(x, c.onGround ? c.gx : 7.0f) << c.what << ": storage untouched on failure";
        EXPECT_FLOAT_EQ(y, c.onGround ? c.gy : 7.0f) << c.what;
        std::array<float, 2> point{};
        EXPECT_EQ(test::errorsDuring([&] { point = scene.screenToGround(c.px, c.py, 0.0f); }), c.errors) << c.what;
        EXPECT_NEAR(point[0], c.gx, 1e-3f) << c.what;
        EXPECT_NEAR(point[1], c.gy, 1e-3f) << c.what;
        // Back to the screen: the same pixel, or nothing without a camera.
        float sx = 7.0f, sy = 7.0f;
        EXPECT_EQ(scene.worldToScreenInto(sx, sy, c.gx, c.gy, 0.0f), c.withCamera) << c.what;
        const std::array<float, 2> pixel = scene.worldToScreen(c.gx, c.gy, 0.0f);
        EXPECT_NEAR(pixel[0], c.withCamera ? c.px : 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR(pixel[1], c.withCamera ? c.py : 0.0f, 1e-3f) << c.what;
    }
    // A ray that never meets the ground (a camera looking along it) has no point: reported, (0, 0).
    Camera level(200.0f, 100.0f);
    level.projection = Matrix4::orthographic(-100, 100, -50, 50, -10, 10);
    level.inverseProjection = level.projection.inverted();
    level.view = Matrix4::lookAt({0, -5, 1}, {0, 0, 1}, {0, 0, 1});
    level.inverseView = level.view.inverted();
    scene.camera = &level;
    float x = 7.0f, y = 7.0f;
    EXPECT_FALSE(scene.screenToGroundInto(x, y, 100, 50, 0.0f));
    EXPECT_EQ(x, 7.0f);
    std::array<float, 2> point{1, 1};
    EXPECT_EQ(test::errorsDuring([&] { point = scene.screenToGround(100, 50, 0.0f); }), 1);
    EXPECT_EQ(point, (std::array<float, 2>{0.0f, 0.0f}));
}

// Overlays over their nodes: placed at the node's pixel, or pulled toward the screen centre along their
// direction until their bounds touch the usable edge; scaled to the ground unless their mode keeps it.
TEST(ScenePasses, OverlayPlacementTable) {
    ViewportScene scene(1, 1, 0);
    auto camera = scenePassesTestCamera();
    scene.camera = camera.get();
    scene.screen = {200, 100, 1, {0, 0, 0, 0}};
    scene.updateCameraMatrices();
    struct Case {
        const char* what;
        float wx, wy;
        bool clamp;
        uint8_t scaleMode;
        float x, y;  // where the sprite lands
        float scale; // its scale after
    } cases[] = {
        {"placed at its pixel", 20, 10, false, 0, 120, 40, 100.0f / 45.0f / 200.0f},
        {"inside: clamping moves nothing", 20, 10, true, 0, 120, 40, 100.0f / 45.0f / 200.0f},
        // Pixel (200, 50) is 100 right of the centre; bounds reach 10 further: pulled to 90.
        {"10 past the right edge", 100, 0, true, 1, 190, 50, 1.0f},
        // Pixel (195, 31) pulled back along its direction to x 190.
        {"past the right edge, upward", 95, 19, true, 1, 190, 50 - 19 * 90.0f / 95.0f, 1.0f},
        {"scale mode 1 keeps the scale", 0, 0, false, 1, 100, 50, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneNode node;
        node.setPosition(c.wx, c.wy, 0);
        node.updateTransform(true);
        auto owned = std::make_unique<Sprite>();
        Sprite& label = *owned;
        label.setPosition(7, 7);
        node.setOverlayObject(std::move(owned));
        ASSERT_NE(node.overlaySprite, nullptr);
        SceneOverlaySprite& sprite = *node.overlaySprite;
        sprite.clamp = c.clamp;
        sprite.hasOwnBounds = true;
        sprite.ownBounds = {-10, -10, 10, 10};
        node.overlayScaleMode = c.scaleMode;
        scene.overlayNodes = {&node};
        scene.placeOverlays();
        EXPECT_NEAR(sprite.getMatrix().tx, c.x, 1e-3f);
        EXPECT_NEAR(sprite.getMatrix().ty, c.y, 1e-3f);
        EXPECT_NEAR(sprite.getMatrix().a, c.scale, 1e-5f);
        EXPECT_FLOAT_EQ(label.getMatrix().tx, 0.0f);
        if (c.clamp) {
            EXPECT_NEAR(sprite.clampOffsetX, c.x - (c.wx + 100.0f), 1e-3f);
        }
    }
    scene.overlayNodes.clear();
    // A sprite with nothing in it is left where it is.
    SceneNode empty;
    empty.overlaySprite = std::make_unique<SceneOverlaySprite>();
    empty.overlaySprite->setPosition(3, 4);
    scene.placeOverlay(empty);
    EXPECT_FLOAT_EQ(empty.overlaySprite->getMatrix().tx, 3.0f);
}

// A node's overlay follows it into and out of its scene's overlay layer, mirrors its flags, and goes when
// it is left empty.
TEST(ScenePasses, OverlayLifecycle) {
    ViewportScene scene(1, 2, 0);
    SceneNode node(&scene);
    node.overlayLayer = 1;
    node.setInteractive(true);
    auto first = std::make_unique<Sprite>();
    Sprite* firstSeen = first.get();
    node.setOverlayObject(std::move(first));
    ASSERT_NE(node.overlaySprite, nullptr);
    EXPECT_TRUE(node.overlaySprite->isInteractive());
    EXPECT_TRUE(firstSeen->isInteractive());
    EXPECT_EQ(node.overlaySprite->node, &node);
    EXPECT_EQ(scene.overlayLayers[1]->getNumChildren(), 0); // not attached yet
    node.onAddedToScene();
    EXPECT_EQ(scene.overlayLayers[1]->getNumChildren(), 1);
    ASSERT_EQ(scene.overlayNodes.size(), 1u);
    // A new object takes the old one's place.
    auto second = std::make_unique<Sprite>();
    Sprite* secondSeen = second.get();
    node.setOverlayObject(std::move(second));
    EXPECT_EQ(node.overlaySprite->getNumChildren(), 1);
    EXPECT_EQ(node.overlaySprite->getChildAt(0), secondSeen);
    node.setVisible(false);
    EXPECT_FALSE(node.overlaySprite->isVisible());
    node.onRemovedFromScene();
    EXPECT_EQ(scene.overlayLayers[1]->getNumChildren(), 0);
    EXPECT_TRUE(scene.overlayNodes.empty());
    node.scene = &scene;
    node.onAddedToScene();
    EXPECT_EQ(scene.overlayLayers[1]->getNumChildren(), 1);
    node.setOverlayObject(nullptr);
    EXPECT_EQ(node.overlaySprite, nullptr);
    EXPECT_EQ(scene.overlayLayers[1]->getNumChildren(), 0);
    EXPECT_TRUE(scene.overlayNodes.empty());
    node.onRemovedFromScene();
}

// World uniform scales under a parent, part matrices at the render matrix, and replaced model views.
TEST(ScenePasses, NodeScaleAndPartMatrices) {
    struct Case {
        float parentScale, s, local;
    } cases[] = {{1, 2, 2}, {2, 2, 1}, {4, 1, 0.25f}};
    for (const Case& c : cases) {
        SceneNode parent;
        parent.setUniformScale(c.parentScale);
        parent.updateTransform(true);
        SceneNode child;
        parent.addChild(&child);
        child.updateTransform(true);
        child.setWorldUniformScale(c.s);
        EXPECT_NEAR(child.scale.x, c.local, 1e-5f) << c.parentScale;
        EXPECT_NEAR(child.scale.z, c.local, 1e-5f) << c.parentScale;
        child.removeFromParent();
    }
    ModelView view;
    view.drawList.addMesh(nullptr, nullptr, nullptr);
    view.drawList.parts[0].matrix = Matrix4::fromTranslation(1, 0, 0);
    view.uniformScale = 2.0f;
    SceneNode node;
    node.setModelView(&view);
    EXPECT_EQ(node.view, &view);
    node.setRenderMatrix(Matrix4::fromTranslation(0, 5, 0));
    ASSERT_EQ(view.partStates.size(), 1u);
    // render x scale x part: the part's offset doubles, the node's does not.
    EXPECT_FLOAT_EQ(view.partStates[0].matrix.m[12], 2.0f);
    EXPECT_FLOAT_EQ(view.partStates[0].matrix.m[13], 5.0f);
    node.setVisible(false);
    EXPECT_FALSE(view.active);
    node.setModelView(nullptr);
    EXPECT_EQ(node.view, nullptr);
}

// Quick detaching empties every list at once; the factory slots delete what they held.
TEST(ScenePasses, DetachAllAndFactories) {
    ViewportScene scene(1, 1, 0);
    SceneNode a(&scene), b(&scene);
    scene.nodes = {&a, &b};
    scene.overlayNodes = {&a};
    scene.rootNodes = {&a, &b};
    scene.layers[0]->layerNodes = {&a, &b};
    scene.detachAll(true);
    EXPECT_TRUE(scene.nodes.empty());
    EXPECT_TRUE(scene.overlayNodes.empty());
    EXPECT_TRUE(scene.rootNodes.empty());
    EXPECT_TRUE(scene.layers[0]->layerNodes.empty());
    EXPECT_FALSE(a.isAttached());

    struct CountingSceneFactory : SceneFactory {
        explicit CountingSceneFactory(int* gone) : gone_(gone) {}
        ~CountingSceneFactory() override { ++*gone_; }
        int* gone_;
    };
    int gone = 0;
    setSceneFactory(std::make_unique<CountingSceneFactory>(&gone));
    setSceneFactory(nullptr);
    EXPECT_EQ(gone, 1);
    EXPECT_NE(getSceneFactory().createViewportScene(1, 1, 0), nullptr);
    EXPECT_EQ(getSecondarySceneFactory(), nullptr);
    setSecondarySceneFactory(std::make_unique<CountingSceneFactory>(&gone));
    EXPECT_NE(getSecondarySceneFactory(), nullptr);
    setSecondarySceneFactory(nullptr);
    EXPECT_EQ(gone, 2);

    SceneReleaseQueue queue;
    auto held = std::make_shared<int>(5);
    queue.push(held);
    queue.push(std::make_shared<int>(6));
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(held.use_count(), 2);
}

} // namespace
} // namespace ql
