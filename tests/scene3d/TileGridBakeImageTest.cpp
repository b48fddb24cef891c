#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "render/DrawList.h"
#include "render/OffscreenTarget.h"
#include "render/RenderToolkit.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/TileGridBake.h"

namespace ql {
namespace {

// A 2 x 1 grid baked from above into a 32 x 32 target on Mesa: the two cells' cubes (8 pixels wide, at
// pixel centres (8, 8) and (24, 8)) and the child hanging under the first at (8, 24) are lit; the cubes of
// the cell vector's second row lie past the grid's height and are left out although the target has room.
TEST(TileGridBakeImage, CellsInsideTheGridAndTheirSubtreesAreBaked) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto cube = test::sceneTestCube(device);
    ASSERT_NE(cube, nullptr);
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    {
        std::vector<std::unique_ptr<ModelView>> views;
        auto cubeAt = [&](float x, float y) {
            views.push_back(std::make_unique<ModelView>());
            ModelView& view = *views.back();
            view.drawList.addMesh(cube, nullptr, nullptr);
            view.drawList.parts[0].materials = {&material};
            view.node.view = &view;
            view.node.setUniformScale(4.0f);
            view.node.setPosition(x, y, 0.0f);
            view.node.updateTransform(true);
            return &view.node;
        };
        SceneNodeGrid grid;
        grid.width = 2;
        grid.height = 1;
        grid.cells = {cubeAt(8, 8), cubeAt(24, 8), cubeAt(8, 16), cubeAt(24, 24)};
        // A child of the first cell's node, placed at (8, 24) in the target through its parent.
        SceneNode* child = cubeAt(0, 0);
        child->setUniformScale(1.0f);
        grid.cells[0]->addChild(child);
        child->setPosition(0.0f, 4.0f, 0.0f); // 16 pixels up under the parent's scale of 4
        grid.cells[0]->updateTransform(true);

        OffscreenTarget target;
        target.wantsDepth = true;
        ASSERT_TRUE(target.ensureSize(*device, 32, 32));
        SceneBakeRenderer renderer(device);
        const int32_t draws = bakeTileGrid(renderer, grid, target, &material, true, 1, 2, 3);
        EXPECT_EQ(draws, 3);
        EXPECT_EQ(renderer.bakes, 1);
        EXPECT_EQ(renderer.passValues, (std::array<int32_t, 3>{1, 2, 3}));
        EXPECT_FLOAT_EQ(renderer.eye.z, 128.0f);
        test::RgbaImage image{32, 32, std::vector<uint8_t>(32 * 32 * 4)};
        ASSERT_TRUE(static_cast<GlFramebuffer*>(target.framebuffer().get())
                        ->readPixels(0, 0, 32, 32, image.pixels.data(), image.pixels.size(), 32 * 4));
        // The picture is read top row first: the bake's y = 8 is row 24 of the image.
        test::expectPixel(image, 8, 24, {255, 255, 255, 255});
        test::expectPixel(image, 24, 24, {255, 255, 255, 255});
        test::expectPixel(image, 8, 8, {255, 255, 255, 255}); // the child
        test::expectPixel(image, 24, 8, {0, 0, 0, 0});        // the second row's cube
        test::expectPixel(image, 16, 16, {0, 0, 0, 0});
        // A bake that cannot open its pass draws nothing and leaves the renderer closed.
        OffscreenTarget none;
        EXPECT_EQ(bakeTileGrid(renderer, grid, none, nullptr, false, 0, 0, 0), 0);
        EXPECT_EQ(renderer.bakes, 1);
        grid.cells[0]->removeAllChildren();
    }
    device->shutdown();
}

} // namespace
} // namespace ql
