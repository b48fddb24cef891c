#include "views3d/LayerTarget.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/Quaternion.h"
#include "render/BatchRenderer.h"
#include "render/Mesh.h"
#include "render/ObjectAtlas.h"
#include "render/device/null/NullContext.h"
#include "scene3d/Camera.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneSprite.h"
#include "ui/DrawContext.h"
#include "ui/Scene3DView.h"
#include "views3d/ModelCards.h"
#include "views3d/Scene3DLayer.h"

using namespace ql;

namespace {

struct RectCase {
    const char* what;
    bool fit, clip, keepInside, fixed;
    int32_t margin;
    ProjectedBounds bounds;
    LayerRect fixedRect;
    float X, Y, W, H;
    bool result;
    LayerRect expected;
    bool limited;
};

ProjectedBounds box(float x0, float y0, float x1, float y1) {
    ProjectedBounds b;
    b.extend(x0, y0);
    b.extend(x1, y1);
    return b;
}

} // namespace

// The covered rectangle on a 400 x 300 screen: fitted to content with its margin and whole screen pixels,
// cut to the layer and to the screen, limited to 4096 pixels a side, or empty.
TEST(LayerTarget, RectangleFitsContentLayerAndScreen) {
    const RectCase cases[] = {
        {"content with a margin, snapped to whole pixels", true, true, true, false, 2, box(-0.5f, -0.5f, 0.5f, 0.5f), {},
         10.25f, 20.0f, 100.0f, 100.0f, true, {22.75f, 23.0f, 55.0f, 54.0f}, false},
        {"content reaching past the layer's right edge is cut to it", true, false, true, false, 0,
         box(0.5f, -1.0f, 1.5f, 1.0f), {}, 0.0f, 0.0f, 100.0f, 100.0f, true, {75.0f, 0.0f, 25.0f, 100.0f}, false},
        {"the same content kept whole without keepInsideLayer", true, false, false, false, 0,
         box(0.5f, -1.0f, 1.5f, 1.0f), {}, 0.0f, 0.0f, 100.0f, 100.0f, true, {75.0f, 0.0f, 50.0f, 100.0f}, false},
        {"no visible part: nothing", true, true, true, false, 0, ProjectedBounds{}, {}, 0.0f, 0.0f, 100.0f, 100.0f,
         false, {}, false},
        {"a layer half off the left edge starts at the screen's edge", false, true, true, false, 0, {}, {}, -50.0f,
         10.0f, 200.0f, 100.0f, true, {50.0f, 0.0f, 150.0f, 100.0f}, false},
        {"a layer right of the screen", false, true, true, false, 0, {}, {}, 500.0f, 10.0f, 100.0f, 100.0f, false, {},
         false},
        {"a layer above the screen", false, true, true, false, 0, {}, {}, 10.0f, 300.0f, 100.0f, 100.0f, false, {},
         false},
        {"5000 pixels wide: centred and limited", false, false, true, true, 0, {}, {0.0f, 0.0f, 5000.0f, 300.0f}, 0.0f,
         0.0f, 5000.0f, 300.0f, true, {452.0f, 0.0f, 4096.0f, 300.0f}, true},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        LayerTarget target;
        target.fitToContent = c.fit;
        target.clipToScreen = c.clip;
        target.keepInsideLayer = c.keepInside;
        target.useFixedRect = c.fixed;
        target.fixedRect = c.fixedRect;
        target.margin = c.margin;
        target.wasLimited = !c.limited;
        EXPECT_EQ(target.computeRectFromBounds(c.bounds, c.X, c.Y, c.W, c.H, 400, 300), c.result);
        if (!c.result) continue;
        EXPECT_FLOAT_EQ(target.rect.x, c.expected.x);
        EXPECT_FLOAT_EQ(target.rect.y, c.expected.y);
        EXPECT_FLOAT_EQ(target.rect.width, c.expected.width);
        EXPECT_FLOAT_EQ(target.rect.height, c.expected.height);
        EXPECT_EQ(target.wasLimited, c.limited);
    }
}

// A model view's parts projected through its draw state give the content bounds of the fitted rectangle;
// a hidden part adds nothing.
TEST(LayerTarget, ContentBoundsComeFromTheVisiblePartsAsProjected) {
    auto device = std::make_shared<NullContext>();
    auto mesh = Mesh::createEmpty(device);
    ASSERT_NE(mesh, nullptr);
    mesh->setBounds(Box3{-1, -1, -1, 1, 1, 1});
    ModelView view;
    view.node.view = &view;
    DrawListPart part;
    part.mesh = mesh;
    view.drawList.parts.push_back(part);
    view.drawList.parts.push_back(part);
    view.drawList.parts[1].matrix = Matrix4::fromTranslation(5, 0, 0);
    view.drawList.parts[1].visible = false;
    ViewDrawState state;
    state.viewProjection = Matrix4::fromUniformScale(0.25f); // the unit box covers a quarter of each half
    LayerTarget target;
    target.clipToScreen = false;
    const GroupView group{&view, &state};
    ASSERT_TRUE(target.computeRect(&group, 1, 0.0f, 0.0f, 200.0f, 100.0f, 400, 300));
    EXPECT_FLOAT_EQ(target.rect.x, 75.0f);
    EXPECT_FLOAT_EQ(target.rect.y, 37.0f);
    EXPECT_FLOAT_EQ(target.rect.width, 50.0f);
    EXPECT_FLOAT_EQ(target.rect.height, 26.0f);
}

namespace {

// Cards whose targets cover w x h pixels, all visible unless told.
struct PackFixture {
    CardBatch batch;
    std::vector<std::unique_ptr<BackdropQuad>> cards;
    void add(float w, float h, int32_t pixelSize, bool second = false, bool visible = true) {
        cards.push_back(std::make_unique<BackdropQuad>(nullptr, String("card"), batch));
        BackdropQuad& card = *cards.back();
        card.setPixelSize(pixelSize);
        card.target->rect = {0.0f, 0.0f, w, h};
        card.node->setVisible(visible);
        batch.addCard(card, false, false);
        batch.findEntry(card)->secondPicture = second;
    }
};

} // namespace

// Pictures on shelves: a picture wider than the atlas does not fit; a new shelf starts one padding further
// in; a second picture follows its first by the same rules; hidden cards take no place.
TEST(CardBatchPacking, ShelvesFollowTheCardRules) {
    {
        PackFixture f;
        f.add(200.0f, 10.0f, 0);
        EXPECT_EQ(f.batch.packCards(150), 0x7FFFFFFF);
    }
    {
        PackFixture f;
        f.add(100.0f, 100.0f, 0);
        f.add(30.0f, 10.0f, 0, false, false); // hidden
        f.add(100.0f, 100.0f, 0);
        EXPECT_EQ(f.batch.packCards(150), 204);
        const auto& e = f.batch.entries();
        EXPECT_EQ(e[0].x, 1);
        EXPECT_EQ(e[0].y, 1);
        EXPECT_EQ(e[2].x, 2);
        EXPECT_EQ(e[2].y, 103);
    }
    {
        PackFixture f;
        f.add(40.0f, 20.0f, 2, true); // pad 3: 46 x 26 a picture
        f.add(40.0f, 30.0f, 2);
        EXPECT_EQ(f.batch.packCards(100), 26 + 36);
        const auto& e = f.batch.entries();
        EXPECT_EQ(e[0].x, 3);
        EXPECT_EQ(e[0].x2, 49);
        EXPECT_EQ(e[0].y2, 3);
        EXPECT_EQ(e[1].x, 6); // a new shelf: 2 pads in
        EXPECT_EQ(e[1].y, 29);
    }
}

namespace {

// A card following one node at `at`, its rectangle the whole of a 200 x 100 viewport or a part of it.
struct FitFixture {
    CardBatch batch;
    ModelView model;
    BackdropQuad card{nullptr, String("card"), batch};
    Camera camera{200.0f, 100.0f};
    explicit FitFixture(const Vector3& at) {
        model.node.view = &model;
        model.node.setPosition(at.x, at.y, at.z);
        model.node.updateTransform(true);
        card.follow(model.node);
        card.target->rect = {0.0f, 0.0f, 200.0f, 100.0f};
    }
    void look(const Vector3& eye, const Vector3& centre, const Vector3& up, bool projective) {
        camera.view = Matrix4::lookAt(eye, centre, up);
        camera.inverseView = camera.view.inverted();
        camera.projection = projective ? Matrix4::perspective(60.0f, 2.0f, 1.0f, 100.0f)
                                        : Matrix4::orthographic(-20, 20, -10, 10, 1, 100);
    }
    Vector3 corner(int i) const {
        return {card.quadParams[static_cast<size_t>(3 * i)], card.quadParams[static_cast<size_t>(3 * i + 1)],
                card.quadParams[static_cast<size_t>(3 * i + 2)]};
    }
};

Vector4 project(const Camera& camera, const Vector3& p) {
    Vector4 v = (camera.projection * camera.view).transformVector4Copy({p.x, p.y, p.z, 1.0f});
    return {v.x / v.w, v.y / v.w, v.z / v.w, 1.0f};
}

} // namespace

// The whole viewport's rectangle: the corners project to the viewport's corners, counter-clockwise from
// the origin, at the model's depth, on the plane through it that faces the camera.
TEST(BackdropQuadFit, CornersCoverTheRectangleAtTheModelsDepth) {
    FitFixture f({0.0f, 0.0f, 0.0f});
    f.look({0.0f, -10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    ASSERT_TRUE(f.card.fit(f.camera, 512, 256, 10, 20, 70, 20, false, false));
    const float expected[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float depth = project(f.camera, {0, 0, 0}).z;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vector3 c = f.corner(i);
        const Vector4 ndc = project(f.camera, c);
        EXPECT_NEAR(ndc.x, expected[i][0], 1e-4f);
        EXPECT_NEAR(ndc.y, expected[i][1], 1e-4f);
        EXPECT_NEAR(ndc.z, depth, 1e-4f);
        EXPECT_NEAR(c.y, 0.0f, 1e-4f); // on the vertical plane through the model
    }
    EXPECT_NEAR(f.card.quadBounds.minY, 0.0f, 1e-4f);
    EXPECT_NEAR(f.card.quadBounds.maxX, f.corner(1).x, 1e-4f);
    // Viewport size, offsets of the rectangle origin from both atlas positions, reciprocal atlas size.
    const float tail[8] = {200, 100, -10, -20, -70, -20, 1.0f / 512, 1.0f / 256};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(f.card.quadParams[static_cast<size_t>(12 + i)], tail[i]) << i;
    // Devices whose texture rows run from the top: both offsets' y become H - y - atlasHeight.
    ASSERT_TRUE(f.card.fit(f.camera, 512, 256, 10, 20, 70, 30, false, true));
    EXPECT_FLOAT_EQ(f.card.quadParams[15], 100.0f + 20.0f - 256.0f);
    EXPECT_FLOAT_EQ(f.card.quadParams[17], 100.0f + 30.0f - 256.0f);
}

// A camera looking straight down meets no vertical plane: a projective camera's corners stay at the eye,
// an orthographic one's at the points at the model's depth. The centre takes both offsets.
TEST(BackdropQuadFit, RaysThatMissThePlaneKeepTheirStart) {
    FitFixture f({1.0f, 2.0f, 0.0f});
    f.card.centerOffset = {0.5f, -0.5f};
    f.card.centerHeightOffset = 3.0f;
    f.look({1.0f, 2.0f, 10.0f}, {1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true);
    ASSERT_TRUE(f.card.fit(f.camera, 64, 64, 0, 0, 0, 0, false, false));
    for (int i = 0; i < 4; ++i) {
        const Vector3 c = f.corner(i);
        EXPECT_NEAR(c.x, 1.0f, 1e-4f);
        EXPECT_NEAR(c.y, 2.0f, 1e-4f);
        EXPECT_NEAR(c.z, 10.0f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(f.card.quadCentre.x, 1.5f);
    EXPECT_FLOAT_EQ(f.card.quadCentre.y, 1.5f);
    EXPECT_FLOAT_EQ(f.card.quadCentre.z, 3.0f);
    f.look({1.0f, 2.0f, 10.0f}, {1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false);
    ASSERT_TRUE(f.card.fit(f.camera, 64, 64, 0, 0, 0, 0, false, false));
    EXPECT_NEAR(f.corner(0).x, 1.0f - 20.0f, 1e-3f);
    EXPECT_NEAR(f.corner(0).y, 2.0f - 10.0f, 1e-3f);
    EXPECT_NEAR(f.corner(2).x, 1.0f + 20.0f, 1e-3f);
    EXPECT_NEAR(f.corner(2).z, 0.0f, 1e-3f);
}

// The crop matrix maps the rectangle's corners of the viewport onto the whole of it.
TEST(BackdropQuadFit, CropMapsTheRectangleOntoTheViewport) {
    const float W = 200, H = 100, ox = 30, oy = 10, sx = 50, sy = 40;
    const Matrix4 crop = BackdropQuad::cropMatrix(W, H, ox, oy, sx, sy);
    const float corners[2][2] = {{ox, oy}, {ox + sx, oy + sy}};
    for (int i = 0; i < 2; ++i) {
        const Vector4 v = crop.transformVector4Copy({2 * corners[i][0] / W - 1, 2 * corners[i][1] / H - 1, 0.5f, 1});
        EXPECT_NEAR(v.x, i == 0 ? -1.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(v.y, i == 0 ? -1.0f : 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(v.z, 0.5f);
    }
}

// The target quad: corners in order, texture coordinates through both camera matrices, and both triangles
// facing the same way whether or not the device flips y (winding and flip together); a rectangle of no
// width still gives its quad.
TEST(SceneSpriteTargetQuad, CornersCoordinatesAndWinding) {
    const Matrix4 first = Matrix4::fromUniformScale(0.5f);
    const Matrix4 second = Matrix4::fromTranslation(0.0f, 0.0f, -1.0f);
    float facing = 0.0f;
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        TargetQuadVertex v[4];
        uint16_t idx[6];
        targetQuadGeometry({-1.0f, 1.0f, 1.0f, -1.0f}, first, second, flipped, v, idx);
        const float ySign = flipped ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(v[0].position[0], -1.0f);
        EXPECT_FLOAT_EQ(v[0].position[1], ySign);
        EXPECT_FLOAT_EQ(v[2].position[1], -ySign);
        EXPECT_FLOAT_EQ(v[0].normal[2], 1.0f);
        EXPECT_FLOAT_EQ(v[0].uv[0], 0.25f); // (-0.5 + 1) / 2
        EXPECT_FLOAT_EQ(v[0].uv[1], flipped ? 0.25f : 0.75f);
        for (int t = 0; t < 2; ++t) {
            const TargetQuadVertex& a = v[idx[3 * t]];
            const TargetQuadVertex& b = v[idx[3 * t + 1]];
            const TargetQuadVertex& c = v[idx[3 * t + 2]];
            const float cross = (b.position[0] - a.position[0]) * (c.position[1] - a.position[1]) -
                                (b.position[1] - a.position[1]) * (c.position[0] - a.position[0]);
            if (facing == 0.0f) facing = cross;
            EXPECT_NE(cross, 0.0f) << "triangle " << t;
            EXPECT_GT(cross * facing, 0.0f) << "triangle " << t;
        }
    }
    auto device = std::make_shared<NullContext>();
    Scene scene;
    SceneSprite sprite(scene, 0, device);
    sprite.quadRect = {3.0f, 1.0f, 3.0f, -1.0f};
    sprite.ready = true;
    ASSERT_TRUE(sprite.buildTargetQuad());
    ASSERT_NE(sprite.targetQuad, nullptr);
    EXPECT_EQ(sprite.targetQuad->vertexCount(), 4u);
    EXPECT_EQ(sprite.targetQuad->indexCount(), 6u);
}

// A layer whose rectangle lies wholly off a 400 x 300 screen draws nothing and renders nothing; so does a
// layer fitted to content whose only part is hidden.
TEST(Scene3DLayerDraw, NothingOffScreenOrWithoutVisibleParts) {
    auto device = std::make_shared<NullContext>();
    BatchRenderer renderer(device);
    DrawContext context;
    context.renderer = &renderer;
    context.viewport = {0, 0, 400, 300};
    auto mesh = Mesh::createEmpty(device);
    ASSERT_NE(mesh, nullptr);
    mesh->setBounds(Box3{-1, -1, -1, 1, 1, 1});
    struct Case {
        const char* what;
        float x, y;
        bool hidden;
    } cases[] = {
        {"left of the screen", -40.0f, 10.0f, false},  {"right of the screen", 400.0f, 10.0f, false},
        {"above the screen", 10.0f, -40.0f, false},    {"below the screen", 10.0f, 300.0f, false},
        {"no visible part", 10.0f, 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto content = std::make_shared<Scene3DModelView>();
        content->setMesh(mesh, {});
        content->drawList.parts[0].visible = !c.hidden;
        Scene3DView view(content);
        view.setCameraMatrices(Matrix4::fromTranslation(0, 0, -5), Matrix4::perspective(60, 1, 1, 50));
        Scene3DLayer layer(32, 32, nullptr, device);
        layer.bounds = {0, 0, 32, 32};
        Matrix2x3 at;
        at.tx = c.x;
        at.ty = c.y;
        layer.setMatrix(at);
        layer.addChild(&view);
        EXPECT_FALSE(layer.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.0f));
        EXPECT_EQ(layer.offscreenRenders, 0);
        EXPECT_EQ(layer.compositeQuads, 0);
        layer.removeChild(&view);
    }
}
