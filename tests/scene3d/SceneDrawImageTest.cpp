#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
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

} // namespace
} // namespace ql
