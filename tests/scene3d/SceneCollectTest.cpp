#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "SceneTestCube.h"
#include "render/DrawList.h"
#include "render/device/null/NullContext.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneSprite.h"

namespace ql {
namespace {

// Views of unit boxes at scene nodes: in front of a camera at the origin looking down -z, or beside it.
struct SceneCollectFixture {
    std::shared_ptr<ql3dContext> device = createNullContext();
    test::SceneTestMaterial material;
    std::shared_ptr<Mesh> box = test::sceneTestBox(device, -1.0f, 1.0f, &material);
    ViewportScene scene{1, 1, 0};
    DrawList first{device};
    DrawList second{device};
    std::vector<std::unique_ptr<ModelView>> views;
    Matrix4 projection = Matrix4::perspective(60, 1, 1, 100);

    SceneCollectFixture() {
        scene.layerOf(0).drawList = &first;
        scene.layerOf(1).drawList = &second;
        scene.viewMatrix = Matrix4{};
        scene.projectionMatrix = projection;
    }
    SceneNode& add(float x, float z, int layer, bool indexed, bool visible = true) {
        views.push_back(std::make_unique<ModelView>());
        ModelView& view = *views.back();
        view.drawList.addMesh(box, nullptr, nullptr);
        view.drawList.parts[0].materials = {&material};
        view.node.scene = &scene;
        view.node.view = &view;
        view.node.localBounds = {-1, -1, -1, 1, 1, 1};
        view.node.setLayer(layer);
        view.node.cullIndex = indexed ? -2 : -1;
        view.node.setPosition(x, 0, z);
        view.node.setVisible(visible);
        view.node.onAddedToScene();
        return view.node;
    }
    ~SceneCollectFixture() {
        for (auto& view : views) view->node.onRemovedFromScene();
    }
};

// Which nodes a pass queues, in order: layer 0 before layer 1; an indexed node outside the frustum is
// dropped by the scene's test, one outside the index by the list's own; hidden nodes never.
TEST(SceneCollect, PassOrderAndCullingTable) {
    struct Case {
        const char* what;
        bool tree, listCulling, frustumCull, alternate;
        std::vector<int> drawn; // indices into the nodes below
    } cases[] = {
        {"flat, culling", false, true, true, false, {1, 0}},
        {"tree, culling", true, true, true, false, {1, 0}},
        {"flat, no frustum test: the indexed node aside is queued unculled", false, true, false, false, {1, 2, 0}},
        {"flat, no list culling: every visible node", false, false, false, false, {1, 2, 3, 0}},
        {"the alternate camera looks away", false, true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneCollectFixture f;
        std::vector<SceneNode*> nodes{&f.add(0, -5, 1, true),  // 0: ahead, layer 1
                                      &f.add(0, -8, 0, true),  // 1: ahead, layer 0
                                      &f.add(40, -5, 0, true), // 2: aside, indexed
                                      &f.add(40, -5, 0, false), // 3: aside, not indexed
                                      &f.add(0, -6, 0, true, false)}; // 4: hidden
        f.scene.treeTraversal = c.tree;
        f.scene.updateTransforms();
        if (c.alternate) {
            f.scene.useAlternateCamera = true;
            f.scene.alternateViewMatrix = Matrix4::fromTranslation(0, 0, 50); // everything behind it
            f.scene.alternateProjectionMatrix = f.projection;
        }
        std::vector<SceneNode*> drawn;
        ScenePass pass;
        pass.listCulling = c.listCulling;
        pass.frustumCull = c.frustumCull;
        pass.drawnNodes = &drawn;
        pass.passId = 3;
        pass.passMatrix = Matrix4::fromTranslation(1, 2, 3);
        EXPECT_EQ(f.scene.collectPass(pass), c.drawn.size());
        std::vector<SceneNode*> want;
        for (int i : c.drawn) want.push_back(nodes[static_cast<size_t>(i)]);
        EXPECT_EQ(drawn, want);
        EXPECT_EQ(f.scene.drawParams->passIndex, 3);
        EXPECT_FLOAT_EQ(f.scene.drawParams->shadowMatrix.m[13], 2.0f);
        // The lists keep their own culling switch.
        EXPECT_TRUE(f.first.cullEnabled);
        EXPECT_TRUE(f.second.cullEnabled);
    }
}

// A list of nodes into one draw list; overrides of the camera and parameters; the defaults of a matrix pass.
TEST(SceneCollect, ListsOverridesAndMatrixPasses) {
    SceneCollectFixture f;
    SceneNode& ahead = f.add(0, -5, 0, true);
    SceneNode& aside = f.add(40, -5, 0, true);
    f.scene.updateTransforms();
    DrawList own(f.device);
    SceneNode* list[] = {&aside, &ahead, nullptr};
    EXPECT_EQ(f.scene.collectList(ScenePass{}, list, 3, own), 1u);
    EXPECT_EQ(own.items().size(), 1u);
    // Overrides: a view turned round sees nothing.
    ViewDrawState params;
    const Matrix4 turned = Matrix4::rotationDegrees({0, 1, 0}, 180);
    ScenePass pass;
    pass.drawParamsOverride = &params;
    pass.viewOverride = &turned;
    pass.drawListOverride = &own;
    own.clear();
    EXPECT_EQ(f.scene.collectPass(pass), 0u);
    EXPECT_FLOAT_EQ(params.view.m[0], turned.m[0]);
    // A pass through a matrix: the defaults, with the scene's camera.
    std::vector<SceneNode*> drawn;
    EXPECT_EQ(f.scene.collectForMatrix(Matrix4::fromTranslation(0, 0, 1), 5, ColorTransform{}, &drawn), 1u);
    EXPECT_EQ(drawn, std::vector<SceneNode*>{&ahead});
    EXPECT_EQ(f.scene.drawParams->passIndex, 5);
    // A plain scene has no parameters of its own to fill.
    Scene plain;
    EXPECT_EQ(plain.collectPass(ScenePass{}), 0u);
}

// A pass's lights reach its draw parameters: the four matrices, the four values in the first words and the
// count (held to 0..4) in the fifth; a matrix pass lights through its matrix; reset clears them again.
TEST(SceneCollect, APassHandsItsLightsToTheDrawParameters) {
    struct Case {
        const char* what;
        int32_t count;
        int32_t expectedCount;
    } cases[] = {
        {"one light, the default", 1, 1},
        {"all four", 4, 4},
        {"more than four are four", 7, 4},
        {"a negative count is none", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneCollectFixture f;
        f.add(0, -5, 0, true);
        f.scene.updateTransforms();
        ScenePass pass;
        pass.lightCount = c.count;
        for (int i = 0; i < 4; ++i) {
            pass.lightMatrices[static_cast<size_t>(i)] = Matrix4::fromTranslation(static_cast<float>(i + 1), 0, 0);
            pass.lightValues[static_cast<size_t>(i)] = 10 * (i + 1);
        }
        EXPECT_EQ(f.scene.collectPass(pass), 1u);
        const ViewDrawState& params = *f.scene.drawParams;
        EXPECT_EQ(params.lightCount(), c.expectedCount);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(params.lightMatrices[i].m[12], static_cast<float>(i + 1));
            EXPECT_EQ(params.lightWords[i], 10 * static_cast<int32_t>(i + 1));
        }
        EXPECT_EQ(params.lightWords[5], 0);
        EXPECT_EQ(params.lightWords[6], 0);
    }
    SceneCollectFixture f;
    f.add(0, -5, 0, true);
    f.scene.updateTransforms();
    EXPECT_EQ(f.scene.collectForMatrix(Matrix4::fromTranslation(0, 0, 3), 2, ColorTransform{}, nullptr), 1u);
    ViewDrawState& params = *f.scene.drawParams;
    EXPECT_FLOAT_EQ(params.lightMatrices[0].m[14], 3.0f);
    EXPECT_EQ(params.lightCount(), 1);
    params.reset();
    EXPECT_FLOAT_EQ(params.lightMatrices[0].m[14], 0.0f);
    EXPECT_FLOAT_EQ(params.lightMatrices[0].m[0], 1.0f);
    EXPECT_EQ(params.lightCount(), 0);
    EXPECT_EQ(params.passIndex, -1);
}

// The shadow casters: drawn, visible nodes with views; indexed ones by their boxes when culling.
TEST(SceneCollect, ShadowCastersTable) {
    struct Case {
        const char* what;
        bool cull, tree;
        std::vector<int> drawn;
    } cases[] = {
        {"culling: the indexed node inside, then the one outside the index", true, false, {0, 2}},
        {"no culling: every drawn node", false, false, {0, 1, 2}},
        {"by trees: the list's own test drops the node aside", true, true, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneCollectFixture f;
        std::vector<SceneNode*> nodes{&f.add(0, -5, 0, true), &f.add(40, -5, 0, true), &f.add(0, -6, 0, false),
                                      &f.add(0, -7, 0, true)};
        nodes[3]->setDrawnRecursive(false); // casts no shadow
        f.scene.treeTraversal = c.tree;
        f.scene.updateTransforms();
        DrawList shadows(f.device);
        std::vector<SceneNode*> drawn;
        EXPECT_EQ(f.scene.collectCastersForCamera(f.projection, &drawn, shadows, nullptr, c.cull), c.drawn.size());
        std::vector<SceneNode*> want;
        for (int i : c.drawn) want.push_back(nodes[static_cast<size_t>(i)]);
        EXPECT_EQ(drawn, want);
        EXPECT_TRUE(shadows.cullEnabled);
        EXPECT_FLOAT_EQ(f.scene.shadowDrawParams->viewProjection.m[0], f.projection.m[0]);
    }
}

// Without a list of their own the casters go into the scene sprite's shadow list; a scene without a sprite
// queues nothing.
TEST(SceneCollect, CastersWithoutAListGoToTheSpritesShadowList) {
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = {(i & 1) ? 50.0f : -50.0f, (i & 2) ? 50.0f : -50.0f, (i & 4) ? 10.0f : -10.0f};
    const Vector3 light{0.0f, 0.0f, -1.0f};
    struct Case {
        const char* what;
        bool withSprite;
        bool fit; // the light fit, else the casters for a camera
        size_t queued;
    } cases[] = {
        {"the light fit with a sprite", true, true, 1},
        {"the casters for a camera with a sprite", true, false, 1},
        {"the light fit without a sprite", false, true, 0},
        {"the casters for a camera without a sprite", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneCollectFixture f;
        f.add(0, -5, 0, false);
        f.scene.updateTransforms();
        std::unique_ptr<SceneSprite> sprite = c.withSprite ? std::make_unique<SceneSprite>(f.scene, 0, f.device) : nullptr;
        Matrix4 result;
        const size_t queued = c.fit ? f.scene.fitShadowCamera(corners, light, result, nullptr, nullptr)
                                    : f.scene.collectCastersForCamera(f.projection, nullptr, nullptr, false);
        EXPECT_EQ(queued, c.queued);
        if (sprite != nullptr) {
            EXPECT_EQ(sprite->shadowList.items().size() + sprite->shadowList.secondItems().size(), c.queued);
            EXPECT_TRUE(sprite->mainList.items().empty());
        }
    }
}

// The light camera first covers the view's corners, then narrows to the casters it queued.
TEST(SceneCollect, ShadowCameraFitsTheCasters) {
    SceneCollectFixture f;
    SceneNode& caster = f.add(0, 0, 0, false);
    f.scene.updateTransforms();
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = {(i & 1) ? 50.0f : -50.0f, (i & 2) ? 50.0f : -50.0f, (i & 4) ? 10.0f : -10.0f};
    Vector3 light{0.3f, 0.2f, -1.0f};
    light.normalize();
    DrawList shadows(f.device);
    Matrix4 result;
    std::vector<SceneNode*> drawn;
    EXPECT_EQ(f.scene.fitShadowCamera(corners, light, result, &drawn, shadows, nullptr), 1u);
    EXPECT_EQ(drawn, std::vector<SceneNode*>{&caster});
    EXPECT_EQ(shadows.items().size(), 1u);
    // Every corner of the caster's box lands inside the map, and the box spans it.
    float widest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 p = result.transformPoint({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
        EXPECT_LE(std::fabs(p.x), 1.0001f);
        EXPECT_LE(std::fabs(p.y), 1.0001f);
        widest = std::max(widest, std::fabs(p.x));
    }
    EXPECT_NEAR(widest, 1.0f, 1e-3f);
    // Nothing to cast: the corners alone.
    SceneCollectFixture empty;
    Matrix4 wide;
    DrawList none(empty.device);
    EXPECT_EQ(empty.scene.fitShadowCamera(corners, light, wide, nullptr, none, nullptr), 0u);
    EXPECT_TRUE(std::isfinite(wide.m[0]));
    EXPECT_LT(std::fabs(wide.m[0]), std::fabs(result.m[0]));
}

// A part passes when its box reaches inside the four side planes and is big enough on screen.
TEST(SceneCollect, PartVisibleForCameraTable) {
    auto device = createNullContext();
    test::SceneTestMaterial material;
    auto box = test::sceneTestBox(device, -1.0f, 1.0f, &material);
    DrawList list(device);
    ViewDrawState params;
    params.viewProjection = Matrix4::perspective(60, 1, 1, 100);
    struct Case {
        const char* what;
        float x, y, z;
        float minimum;
        bool skinBox;
        bool visible;
    } cases[] = {
        {"ahead", 0, 0, -5, 0, false, true},
        {"wholly left of the view, however big", -400, 0, -5, 0, false, false},
        {"ahead but smaller than asked", 2, 1, -5, 1e9f, false, false},
        {"ahead and big enough", 2, 1, -5, 1e-6f, false, true},
        {"the skin's box in place of the mesh's", -400, 0, -5, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartState part;
        part.matrix = Matrix4::fromTranslation(c.x, c.y, c.z);
        const Box3 skin{395, -1, -1, 405, 1, 1};
        Matrix4 out;
        list.minProjectedSize = c.minimum;
        EXPECT_EQ(partVisibleForCamera(list, *box, c.skinBox ? &skin : nullptr, params, part, &out), c.visible);
        if (c.visible) {
            EXPECT_FLOAT_EQ(out.m[14], (params.viewProjection * part.matrix).m[14]);
        }
    }
}

} // namespace
} // namespace ql
