#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "core/MappedBuffer.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/TextureSlot.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {
namespace {

// A cube at a scene node collected into a draw list and drawn on Mesa: it covers the middle of the frame
// and none of its corners; moved off to the side it is culled and the frame stays clear.
TEST(SceneDrawImage, ACubeThroughTheSceneCollection) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    auto cube = test::sceneTestCube(device);
    ASSERT_NE(cube, nullptr);
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    Scene scene;
    ModelView view;
    view.drawList.addMesh(cube, nullptr, nullptr);
    view.drawList.parts[0].materials = {&material};
    view.node.scene = &scene;
    view.node.view = &view;
    view.node.localBounds = {-1, -1, -1, 1, 1, 1};
    view.node.cullIndex = -2;
    view.node.setPosition(0, 0, -5);
    view.node.onAddedToScene();
    scene.updateTransforms();
    ViewDrawState pass;
    pass.viewProjection = Matrix4::perspective(60, 1, 1, 50);
    DrawList list(device);
    DrawPassDesc passDesc;
    passDesc.cullFaces = false;
    passDesc.depthTest = false;
    auto frame = [&]() {
        return test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            collectVisible(scene, list, pass, ColorTransform{});
            list.sort();
            return list.flush(encoder, passDesc);
        });
    };
    const auto [draws, image] = frame();
    EXPECT_EQ(draws, 1u);
    test::expectPixel(image, 16, 16, {255, 255, 255, 255});
    test::expectPixel(image, 1, 1, {0, 0, 0, 255});
    test::expectPixel(image, 30, 30, {0, 0, 0, 255});
    view.node.setPosition(40, 0, -5);
    scene.updateTransforms();
    const auto [asideDraws, aside] = frame();
    EXPECT_EQ(asideDraws, 0u);
    test::expectPixel(aside, 16, 16, {0, 0, 0, 255});
    view.node.onRemovedFromScene();
    device->shutdown();
}

// Two views drawn straight through a holder's list under a matrix that moves them right: the pixels of the
// moved place are covered, the unmoved place stays clear, and both views keep their view-projections.
TEST(SceneDrawImage, ViewsDrawnDirectlyUnderAMatrix) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    auto cube = test::sceneTestCube(device);
    ASSERT_NE(cube, nullptr);
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    ModelView left, right;
    ViewDrawState leftState, rightState;
    const Matrix4 projection = Matrix4::fromScale({0.2f, 0.2f, 0.2f});
    for (auto [view, state, x] : {std::tuple{&left, &leftState, -3.0f}, std::tuple{&right, &rightState, 0.0f}}) {
        view->drawList.addMesh(cube, nullptr, nullptr);
        view->drawList.parts[0].materials = {&material};
        view->node.setPosition(x, 0, 0);
        view->node.updateTransform(true);
        state->viewProjection = projection;
    }
    DirectViewDraw holder(device);
    holder.cullFaces = false;
    const GroupView views[] = {{&left, &leftState}, {&right, &rightState}};
    bool queued = false;
    const auto [draws, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
        encoder.setViewport(0, 0, kSide, kSide, 0, 1);
        queued = drawViewsDirect(holder, encoder, views, 2, Matrix4::fromTranslation(0.6f, 0, 0));
        return 2u;
    });
    (void)draws;
    EXPECT_TRUE(queued);
    // The left cube lands at x 0 (-0.6 + 0.6), the right one at 0.6 of clip space.
    test::expectPixel(image, 16, 16, {255, 255, 255, 255});
    test::expectPixel(image, 26, 16, {255, 255, 255, 255});
    test::expectPixel(image, 6, 16, {0, 0, 0, 255});
    for (const ViewDrawState* state : {&leftState, &rightState}) {
        EXPECT_EQ(std::memcmp(state->viewProjection.m, projection.m, sizeof projection.m), 0);
    }
    EXPECT_TRUE(holder.list.items().empty() && holder.list.secondItems().empty());
    EXPECT_EQ(holder.list.passState().depthCompare, 3u);
    device->shutdown();
}

// Two faint models (alpha 128) overlapping over the whole frame, one red and one green, through a list
// whose blended half goes by material, as the world's does: the far one is drawn first and the near one
// blends over it, whichever material is near and whichever is queued first. Back to front the near colour
// keeps half its strength (128) and the far one a quarter (64); the other way round it would be swapped.
TEST(SceneDrawImage, TheNearerOfTwoFaintModelsBlendsOverTheFarther) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 16;
    MappedBuffer white = MappedBuffer::createAnonymous(16);
    std::memset(white.data(), 255, 16);
    ModelMaterial material;
    material.setFlags(0x2);
    material.colour1 = 0xFFFFFFFFu;
    material.setRenderMode(4);
    material.textureHolders[0].texture = makeTextureWithPixels(device, white, 4, 1, 16, PixelFormat::kRgba8, 2, 0, 1, 1, 1, 1);
    // Made red first: the material order puts the red model's draws before the green one's.
    ModelMaterialBinding red(device), green(device);
    for (ModelMaterialBinding* binding : {&red, &green}) {
        binding->setDrawColoured(true);
        ASSERT_TRUE(binding->build(kModelMaterialProgram, material));
        ASSERT_TRUE(binding->isOpaque() && binding->takesDrawAlpha());
    }
    struct Vertex {
        float x, y, z;
        uint16_t u, v;
        uint8_t colour[4], second[4];
    };
    const Vertex square[4] = {{-1, -1, 0, 0x2000, 0, {255, 255, 255, 255}, {}},
                              {1, -1, 0, 0xE000, 0, {255, 255, 255, 255}, {}},
                              {-1, 1, 0, 0x2000, 0xFFFF, {255, 255, 255, 255}, {}},
                              {1, 1, 0, 0xE000, 0xFFFF, {255, 255, 255, 255}, {}}};
    const uint32_t indices[6] = {0, 1, 3, 0, 3, 2};
    std::shared_ptr<Mesh> meshes[2];
    ModelMaterialBinding* bindings[2] = {&red, &green};
    for (int i = 0; i < 2; ++i) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof square);
        std::memcpy(bytes->data(), square, sizeof square);
        meshes[i] = Mesh::createEmpty(device);
        ASSERT_TRUE(meshes[i] != nullptr && meshes[i]->setVertexStreams(4, bytes, batchVertexLayout(), nullptr, {}, true));
        ASSERT_TRUE(meshes[i]->setIndices(6, true, indices, {{0, 6, bindings[i]}}));
    }
    const struct {
        const char* name;
        int nearModel; // 0 red, 1 green
        int queuedFirst;
    } cases[] = {
        {"red near, queued first", 0, 0},
        {"red near, queued last", 0, 1},
        {"green near, queued first", 1, 1},
        {"green near, queued last", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartState parts[2];
        for (int i = 0; i < 2; ++i) {
            // Clip depth -0.5 near, 0.5 far; the model's own channel only.
            parts[i].matrix = Matrix4::fromTranslation(0, 0, i == c.nearModel ? -0.5f : 0.5f);
            parts[i].colour.multiplyRed = i == 0 ? 255 : 0;
            parts[i].colour.multiplyGreen = i == 1 ? 255 : 0;
            parts[i].colour.multiplyBlue = 0;
            parts[i].colour.multiplyAlpha = 128;
        }
        ViewDrawState pass;
        DrawList list(device);
        list.setFirstSortMode(kSortByState);
        list.setSecondSortMode(kSortByState);
        for (int i : {c.queuedFirst, 1 - c.queuedFirst}) {
            ASSERT_TRUE(submitPart(list, *meshes[i], nullptr, pass, parts[i], nullptr, false, 0, false, nullptr));
        }
        ASSERT_EQ(list.secondItems().size(), 2u);
        const auto [draws, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            list.sort();
            DrawPassDesc passDesc;
            passDesc.cullFaces = false;
            return list.flush(encoder, passDesc);
        });
        EXPECT_EQ(draws, 2u);
        const uint8_t* pixel = &image.pixels[(8u * kSide + 8u) * 4u];
        EXPECT_NEAR(pixel[c.nearModel], 128, 3);
        EXPECT_NEAR(pixel[1 - c.nearModel], 64, 3);
        EXPECT_EQ(pixel[2], 0);
    }
    material.textureHolders[0].texture.reset();
    device->shutdown();
}

} // namespace
} // namespace ql
