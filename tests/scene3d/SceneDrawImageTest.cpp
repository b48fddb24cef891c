#include <gtest/gtest.h>

#include <memory>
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

} // namespace
} // namespace ql
